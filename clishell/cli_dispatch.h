#ifndef CLI_DISPATCH_H
#define CLI_DISPATCH_H

#include "cli_types.h"

// Splits a line into at most max_words - 1 words, each newly allocated (release each with
// free()), and ends the list with a null entry. Words end at blanks and, unquoted, at "|",
// which is a word of its own; '...' and "..." quote. Answers the number of words.
// REQUIRES: words has room for max_words entries.
int cli_parse_line(const char* line, char* words[], int max_words);
// Splits and dispatches one typed line; answers CLI_QUIT when the command asked to end the
// shell, CLI_OK otherwise (errors are reported on the shell's output).
int cli_run_command(cli_def* cli, const char* line);
// Matches words[start_word] against the sibling list `nodes`, descends, sets up the output
// filters that start after each position of `filters` (a list ended by 0) and calls the
// command's callback. Answers the callback's result, or CLI_ERROR.
int cli_find_command(cli_def* cli, cli_command* nodes, int num_words, char** words,
                     int start_word, int* filters);

#endif
