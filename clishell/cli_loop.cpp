#include "cli_loop.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "LineEditor.h"
#include "RegisteredSecret.h"
#include "cli_characters.h"
#include "cli_dispatch.h"
#include "cli_history.h"
#include "cli_idle_timer.h"
#include "cli_input.h"
#include "cli_output.h"
#include "cli_shell.h"

namespace {

// Empties a copy of a typed line, which may have carried a secret.
void wipe(std::string& text)
{
    explicit_bzero(&text[0], text.size());
    text.clear();
}

// Flushes standard output; answers false once a write to it has failed, now or before, and
// keeps the first reason known for the caller.
bool flushOutput(cli_def* cli)
{
    if (fflush(stdout) != 0 && cli->output_errno == 0) {
        cli->output_errno = errno;
    }
    return ferror(stdout) == 0;
}

// A line that lost characters past the editor's length is not what was typed, so it is not
// used, and the program says so. Keys at a terminal are seen: the person there types again.
// A script is not: what it goes on to do may rest on that line, so it is read no further.
void refuseOverlongLine(cli_def* cli)
{
    flushOutput(cli);
    if (cli->overlong_line_report) {
        cli->overlong_line_report(LineEditor::MAX_LINE);
    }
    if (!isatty(STDIN_FILENO)) {
        cli_note_unfinished_line(OVERLONG_LINE);
        cli_end_input();
    }
}

enum LineRead { LINE_READ, LINE_REFUSED, NO_LINE };

// Reads keys into the editor until the line ends; answers NO_LINE when the shell is to end
// instead (end of input, the idle timeout, or an output that can no longer be written), and
// LINE_REFUSED for a line that lost characters. An input that ends inside the line notes
// `unfinished`.
LineRead readLine(cli_def* cli, LineEditor& editor, UnfinishedLine unfinished)
{
    // loopOK is tested after every key, so that a timeout during a key's work is not missed.
    while (loopOK) {
        cli_arm_idle_timer();
        if (cli->showprompt) {
            editor.redraw();
            cli->showprompt = false;
        }
        if (!flushOutput(cli)) {
            return NO_LINE;
        }
        const int key = cli_read_key();
        if (key == EOF) {
            // The line is not run (a terminal that closed mid-line must not run half a
            // command), but an input that ends inside a line has not ended in order.
            if (loopOK && !editor.empty()) {
                cli_note_unfinished_line(unfinished);
            }
            return NO_LINE;
        }
        if (editor.handleKey(key)) {
            if (!editor.lostCharacters()) {
                return LINE_READ;
            }
            refuseOverlongLine(cli);
            return LINE_REFUSED;
        }
    }
    return NO_LINE;
}

// Runs a finished line; the history keeps it unless it asked for help, is "history" or its
// command asked to leave it out.
int runLine(cli_def* cli, const std::string& line)
{
    const bool keep = line.back() != '?' && strcasecmp(line.c_str(), "history") != 0;
    cli->omit_line_from_history = false;
    const int result = cli_run_command(cli, line.c_str());
    if (keep && !cli->omit_line_from_history) {
        cli_add_history(cli, line.c_str());
    }
    return result;
}

}  // namespace

AnswerLineEnd cli_read_answer_line(cli_def* cli, const char* prompt, std::string& line)
{
    wipe(line);
    if (cli_input_ended()) {
        return ANSWER_INPUT_ENDED;
    }
    LineEditor editor(cli, cli_input_is_utf8(), prompt);
    editor.begin("");
    fputs(prompt, stdout);
    switch (readLine(cli, editor, UNFINISHED_ANSWER_LINE)) {
        case LINE_READ:
            break;
        case LINE_REFUSED:
            return ANSWER_REFUSED;
        case NO_LINE:
            return ANSWER_INPUT_ENDED;
    }
    if (editor.endedInput()) {
        cli_end_input();
        return ANSWER_INPUT_ENDED;
    }
    line = editor.line();
    return ANSWER_ENTERED;
}

int cli_loop(cli_def* cli)
{
    loopOK = 1;
    cli->client = stdout;
    cli->output_errno = 0;
    if (!cli->banner.empty()) {
        cli_error(cli, "%s", cli->banner.c_str());
    }
    cli_set_privilege(cli, PRIVILEGE_UNPRIVILEGED);
    cli_set_configmode(cli, MODE_EXEC, nullptr);

    LineEditor editor(cli, cli_input_is_utf8());
    std::string offered;  // what a help request leaves to edit on the next line
    while (loopOK) {
        editor.begin(offered);
        wipe(offered);
        cli->showprompt = true;
        const LineRead read = readLine(cli, editor, UNFINISHED_COMMAND_LINE);
        if (read == NO_LINE) {
            break;
        }
        if (read == LINE_REFUSED) {
            continue;
        }
        std::string line = editor.line();
        bool quit = false;
        {
            // The line may carry a secret: held while its command runs, wiped once it has returned.
            const RegisteredSecret lineHeld(&line[0], line.size());
            quit = strcasecmp(line.c_str(), "quit") == 0 || (!line.empty() && runLine(cli, line) == CLI_QUIT);
            if (editor.askedForHelp()) {
                offered = line.substr(0, line.size() - 1);
            }
        }
        // Before the wipe, which flushes too, so that a failed write's reason is kept.
        const bool written = flushOutput(cli);
        cli_wipe_stdio_buffers();
        if (quit || !written) {
            break;
        }
    }
    wipe(offered);
    const bool written = flushOutput(cli);
    cli_wipe_stdio_buffers();

    cli_disarm_idle_timer();
    cli->history.clear();
    cli->client = nullptr;
    return written ? 0 : -1;
}
