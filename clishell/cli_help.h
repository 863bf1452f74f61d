#ifndef CLI_HELP_H
#define CLI_HELP_H

#include "cli_types.h"

// Lists every command of the subtree that the shell may run, with its help text wrapped at
// 80 columns; pauses with "-- More --" for a key from standard input after every 18
// counted entries (an entry with a help text above 40 characters counts twice).
int cli_show_help(cli_def* cli, cli_command* nodes);
// The "?" request: the whole tree's help listing, then the nodes of the current level whose
// word begins (case ignored) with the typed word less its final "?".
int cli_show_level_help(cli_def* cli, cli_command* nodes, const char* word);

#endif
