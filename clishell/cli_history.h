#ifndef CLI_HISTORY_H
#define CLI_HISTORY_H

#include "cli_types.h"

// Stores a copy of a line as the newest; with MAX_HISTORY lines stored, the oldest goes.
int cli_add_history(cli_def* cli, const char* line);
// Built-in "history": lists the stored lines from slot 0 with three-digit slot numbers.
int cli_int_history(cli_def* cli, char* command, char** argv, int argc);
// A command calls this while it runs to keep its line out of the history (a line that
// carries a secret, for example).
void cli_omit_from_history(cli_def* cli);

// Browsing, from a position that starts at 0 for every new line. Back moves one line older
// (from before the oldest, to the newest); forward one newer (from after the newest, to the
// oldest). Each answers the line now shown, or null when the history is empty; the
// position never leaves the stored slots when a line is answered.
const std::string* cli_history_back(cli_def* cli, int& position);
const std::string* cli_history_forward(cli_def* cli, int& position);

#endif
