#ifndef CLI_DISPATCH_H
#define CLI_DISPATCH_H

#include <cstddef>

#include "cli_types.h"

// The bytes cli_parse_line may write of the words of `line`.
size_t cli_words_size(const char* line);
// Splits a line into at most max_words - 1 words, written one after another into `text`, each
// ended by a null byte, and ends the list with a null entry. Words end at blanks and, unquoted,
// at "|", which is a word of its own; '...' and "..." quote. Answers the number of words.
// REQUIRES: words has room for max_words entries, text for cli_words_size(line) bytes.
int cli_parse_line(const char* line, char* words[], int max_words, char* text);
// Splits and dispatches one typed line; answers CLI_QUIT when the command asked to end the
// shell, CLI_OK otherwise (errors are reported on the shell's output).
int cli_run_command(cli_def* cli, const char* line);
// Matches words[start_word] against the sibling list `nodes`, descends, sets up the output
// filters that start after each position of `filters` (a list ended by 0) and calls the
// command's callback. Answers the callback's result, or CLI_ERROR.
int cli_find_command(cli_def* cli, cli_command* nodes, int num_words, char** words,
                     int start_word, int* filters);

#endif
