#ifndef CLI_LOOP_H
#define CLI_LOOP_H

#include "cli_types.h"

// Runs the shell on standard input and output until "quit", Ctrl-D on an empty line, a
// command answering CLI_QUIT, end of input or IDLE_SECONDS without a key; answers 0.
int cli_loop(cli_def* cli);

#endif
