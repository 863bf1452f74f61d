#ifndef CLISHELL_H
#define CLISHELL_H

// The interactive shell engine: a command tree with unique-prefix matching, help, history,
// "|" output filters, a key-by-key line editor, a secret-line reader for prompts, raw terminal
// mode and an idle timeout.
// It knows nothing of the program it serves: commands reach it only as callbacks.

#include "cli_command_tree.h"
#include "cli_dispatch.h"
#include "cli_help.h"
#include "cli_history.h"
#include "cli_idle_timer.h"
#include "cli_input.h"
#include "cli_loop.h"
#include "cli_output.h"
#include "cli_secret_line.h"
#include "cli_shell.h"
#include "cli_terminal.h"
#include "cli_types.h"

#endif
