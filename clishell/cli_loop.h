#ifndef CLI_LOOP_H
#define CLI_LOOP_H

#include <string>

#include "cli_types.h"

// Runs the shell on standard input and output until "quit", Ctrl-D on an empty line, a
// command answering CLI_QUIT, end of input, IDLE_SECONDS without a key, or a standard output
// that can no longer be written. Answers 0, or -1 for that output, with the reason (an errno,
// 0 when not known) in cli->output_errno.
int cli_loop(cli_def* cli);

// How the reading of an answer line ended.
enum AnswerLineEnd {
    ANSWER_ENTERED,      // the line ended with Enter
    ANSWER_REFUSED,      // it was longer than the line editor keeps (said by the program's report)
    ANSWER_INPUT_ENDED,  // end of input, the idle timeout, an output that can no longer be
                         // written, or Ctrl-D on an empty line
};

// Prints `prompt` and reads the answer to a command's question: one line from standard input,
// edited and echoed as the shell's own lines are, "?" a character like any other. After
// ANSWER_INPUT_ENDED and, from input that is not a terminal, ANSWER_REFUSED the shell reads no
// further key; an end of input inside the line is noted (cli_unfinished_line). Keeps the line
// in `line`, empty unless ANSWER_ENTERED.
AnswerLineEnd cli_read_answer_line(cli_def* cli, const char* prompt, std::string& line);

#endif
