#ifndef CLI_LOOP_H
#define CLI_LOOP_H

#include "cli_types.h"

// Runs the shell on standard input and output until "quit", Ctrl-D on an empty line, a
// command answering CLI_QUIT, end of input, IDLE_SECONDS without a key, or a standard output
// that can no longer be written. Answers 0, or -1 for that output, with the reason (an errno,
// 0 when not known) in cli->output_errno.
int cli_loop(cli_def* cli);

#endif
