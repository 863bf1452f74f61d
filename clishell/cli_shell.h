#ifndef CLI_SHELL_H
#define CLI_SHELL_H

#include "cli_types.h"

// Installs the idle-timeout handler, creates a shell record with the built-in commands
// (help, quit, history and the privileged configure branch), privilege 0 and mode 0.
cli_def* cli_init();
// Releases the command tree and the shell record, and the idle-timeout handler.
int cli_done(cli_def* cli);

// Text setters keep their own copy; an empty or null text leaves none.
int cli_set_banner(cli_def* cli, const char* banner);
int cli_set_hostname(cli_def* cli, const char* hostname);
int cli_set_promptchar(cli_def* cli, const char* promptchar);
int cli_set_modestring(cli_def* cli, const char* modestring);
// Lines printed after the "help" listing, split at newlines like any engine line.
int cli_set_help_notes(cli_def* cli, const char* notes);
// What the program says of a line refused as too long (none: nothing is said).
int cli_set_overlong_line_report(cli_def* cli, cli_overlong_line_report report);
// Answers the old privilege; a change makes the prompt character "# " for 15, else "> ".
int cli_set_privilege(cli_def* cli, int privilege);
// Answers the old mode; a change to another mode shows `modestring`, to mode 0 none.
int cli_set_configmode(cli_def* cli, int mode, const char* modestring);

// Built-in commands.
int cli_int_help(cli_def* cli, char* command, char** argv, int argc);
int cli_int_quit(cli_def* cli, char* command, char** argv, int argc);
int cli_int_configure_terminal(cli_def* cli, char* command, char** argv, int argc);

#endif
