#ifndef CLI_OUTPUT_H
#define CLI_OUTPUT_H

#include "cli_types.h"

// The engine's own lines: the formatted text is split at every newline and each piece is
// printed on `client` followed by "\r\n" (a text ending in a newline thus ends with an empty
// line). Nothing is printed without a client. Output filters do not apply.
void cli_error(cli_def* cli, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same for a command's own lines, each passed through the active output filters first.
void cli_print(cli_def* cli, const char* format, ...) __attribute__((format(printf, 2, 3)));

#endif
