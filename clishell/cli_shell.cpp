/*
 * Creates and releases the shell record and holds the setters and built-in commands that change
 * it. cli_init registers the built-ins on a fresh record and gives it its starting state, and
 * cli_done takes both down again. Privilege and mode live in the record, and a change of either
 * also alters a prompt text, so the quit and configure commands go through the setters instead of
 * writing the fields.
 */
#include "cli_shell.h"

#include <new>

#include "cli_command_tree.h"
#include "cli_help.h"
#include "cli_history.h"
#include "cli_idle_timer.h"
#include "cli_input.h"
#include "cli_output.h"

namespace {

int setText(std::string& field, const char* text)
{
    field = text ? text : "";
    return CLI_OK;
}

void registerBuiltIns(cli_def* cli)
{
    cli_register_command(cli, nullptr, "help", cli_int_help, PRIVILEGE_UNPRIVILEGED, MODE_ANY,
                         "Show available commands");
    cli_register_command(cli, nullptr, "quit", cli_int_quit, PRIVILEGE_UNPRIVILEGED, MODE_ANY,
                         "Disconnect");
    cli_register_command(cli, nullptr, "history", cli_int_history, PRIVILEGE_UNPRIVILEGED,
                         MODE_ANY, "Show a list of previously run commands");
    // It has no callback, being only the parent for "terminal", so its node is kept for the next
    // call.
    cli_command* configure = cli_register_command(cli, nullptr, "configure", nullptr,
                                                  PRIVILEGE_PRIVILEGED, MODE_EXEC,
                                                  "Enter configuration mode");
    cli_register_command(cli, configure, "terminal", cli_int_configure_terminal,
                         PRIVILEGE_PRIVILEGED, MODE_EXEC, "Configure from the terminal");
}

}  // namespace

cli_def* cli_init()
{
    cli_def* cli = new (std::nothrow) cli_def;
    if (!cli) {
        return nullptr;
    }
    cli_install_idle_timer();
    cli_note_unfinished_line(NO_UNFINISHED_LINE);
    registerBuiltIns(cli);
    // Set directly: a new record already has privilege 0, so cli_set_privilege below sees no
    // change and leaves the prompt character alone.
    cli->promptchar = "> ";
    cli_set_privilege(cli, PRIVILEGE_UNPRIVILEGED);
    cli_set_configmode(cli, MODE_EXEC, nullptr);
    return cli;
}

int cli_done(cli_def* cli)
{
    if (!cli) {
        return CLI_OK;
    }
    cli_free_commands(cli);
    delete cli;
    cli_remove_idle_timer();
    return CLI_OK;
}

int cli_set_banner(cli_def* cli, const char* banner)
{
    return setText(cli->banner, banner);
}

int cli_set_hostname(cli_def* cli, const char* hostname)
{
    return setText(cli->hostname, hostname);
}

int cli_set_promptchar(cli_def* cli, const char* promptchar)
{
    return setText(cli->promptchar, promptchar);
}

int cli_set_modestring(cli_def* cli, const char* modestring)
{
    return setText(cli->modestring, modestring);
}

int cli_set_help_notes(cli_def* cli, const char* notes)
{
    return setText(cli->help_notes, notes);
}

int cli_set_overlong_line_report(cli_def* cli, cli_overlong_line_report report)
{
    cli->overlong_line_report = report;
    return CLI_OK;
}

int cli_set_privilege(cli_def* cli, int privilege)
{
    const int old = cli->privilege;
    cli->privilege = privilege;
    // A prompt character set through cli_set_promptchar lasts until the privilege really changes:
    // 0 to 15 replaces it with "# ", 15 to 15 keeps it.
    if (privilege != old) {
        cli->promptchar = privilege == PRIVILEGE_PRIVILEGED ? "# " : "> ";
    }
    return old;
}

int cli_set_configmode(cli_def* cli, int mode, const char* modestring)
{
    const int old = cli->mode;
    cli->mode = mode;
    // When the mode stays the same, `modestring` is ignored and the old text remains.
    if (mode != old) {
        cli_set_modestring(cli, mode == MODE_EXEC ? nullptr : modestring);
    }
    return old;
}

int cli_int_help(cli_def* cli, char*, char**, int)
{
    cli_error(cli, "\nCommands available:");
    cli_show_help(cli, cli->commands);
    if (!cli->help_notes.empty()) {
        // Passed as an argument, so that a percent sign in the notes is not read as a format.
        cli_error(cli, "%s", cli->help_notes.c_str());
    }
    return CLI_OK;
}

int cli_int_quit(cli_def* cli, char*, char**, int)
{
    // Reset before the shell ends, so that a record used again starts unprivileged in mode 0.
    cli_set_privilege(cli, PRIVILEGE_UNPRIVILEGED);
    cli_set_configmode(cli, MODE_EXEC, nullptr);
    return CLI_QUIT;
}

int cli_int_configure_terminal(cli_def* cli, char*, char**, int)
{
    cli_set_configmode(cli, MODE_CONFIG, "(config)");
    return CLI_OK;
}
