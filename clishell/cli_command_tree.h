#ifndef CLI_COMMAND_TREE_H
#define CLI_COMMAND_TREE_H

#include "cli_types.h"

// Appends a node (with copies of word and help) as the last child of `parent`, or as the
// last top-level node when `parent` is null, and recomputes the unique prefixes from
// `parent` (or the first top-level node) on. Answers the node, or null when `command` is
// null or memory runs out (nothing registered then).
cli_command* cli_register_command(cli_def* cli, cli_command* parent, const char* command,
                                  cli_callback callback, int privilege, int mode,
                                  const char* help);
// Removes and releases the top-level node whose word equals `command` exactly; answers
// CLI_OK, or CLI_ERROR when there is none.
int cli_unregister_command(cli_def* cli, const char* command);
// Recomputes `unique_len` for `start` and the siblings after it, each compared (with case)
// only with the nodes from `start` on, and all their children lists in full.
int cli_build_shortest(cli_def* cli, cli_command* start);
// Full name of a node, its words from the top down joined by one blank ("show version").
// The text stays valid until the next call.
char* cli_command_name(cli_def* cli, cli_command* command);
// Keeps a node out of the help listing (it can still be typed and is still offered by "?").
void cli_hide_from_help(cli_command* command);
// Releases every node of the tree.
void cli_free_commands(cli_def* cli);

#endif
