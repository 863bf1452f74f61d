#include "cli_terminal.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cli_idle_timer.h"

struct termios Savevid;
struct termios newvid;

namespace {

enum RawState { NOT_RAW, RAW, LEFT_FOR_PROMPT };

const int RESTORING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int SIGNAL_COUNT = sizeof RESTORING_SIGNALS / sizeof RESTORING_SIGNALS[0];

volatile sig_atomic_t saved = 0;
volatile sig_atomic_t rawState = NOT_RAW;
bool restoreHandlerInstalled[SIGNAL_COUNT];
bool exitHookRegistered = false;

void writeSettings(const struct termios& settings)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

void restoreAndReraise(int signal)
{
    const int savedErrno = errno;
    if (saved && rawState != NOT_RAW) {
        writeSettings(Savevid);
    }
    // SA_RESETHAND has put the default action back and SA_NODEFER lets it act at once.
    raise(signal);
    errno = savedErrno;
}

void restoreAtExit()
{
    if (saved && rawState != NOT_RAW) {
        writeSettings(Savevid);
        rawState = NOT_RAW;
    }
}

void installRestoreHandlers()
{
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction current {};
        if (restoreHandlerInstalled[i] || sigaction(RESTORING_SIGNALS[i], nullptr, &current) != 0 ||
            current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = restoreAndReraise;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        restoreHandlerInstalled[i] = sigaction(RESTORING_SIGNALS[i], &action, nullptr) == 0;
    }
    if (!exitHookRegistered) {
        exitHookRegistered = atexit(restoreAtExit) == 0;
    }
}

void removeRestoreHandlers()
{
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction current {};
        // A handler that has fired has already reset itself to the default action.
        if (restoreHandlerInstalled[i] && sigaction(RESTORING_SIGNALS[i], nullptr, &current) == 0 &&
            current.sa_handler == restoreAndReraise) {
            signal(RESTORING_SIGNALS[i], SIG_DFL);
        }
        restoreHandlerInstalled[i] = false;
    }
}

}  // namespace

void vidsave()
{
    saved = tcgetattr(STDIN_FILENO, &Savevid) == 0;
}

void vidsetup(int vmin, int vtime)
{
    if (tcgetattr(STDIN_FILENO, &newvid) != 0) {
        return;
    }
    newvid.c_lflag &= ~tcflag_t(ICANON | ECHO);
    newvid.c_cc[VMIN] = cc_t(vmin);
    newvid.c_cc[VTIME] = cc_t(vtime);
    // Guarded before the change, so that a signal arriving meanwhile still restores.
    if (saved) {
        installRestoreHandlers();
        rawState = RAW;
    }
    if (tcsetattr(STDIN_FILENO, TCSANOW, &newvid) != 0 && saved) {
        rawState = NOT_RAW;
        removeRestoreHandlers();
    }
}

void vidreset()
{
    if (!saved) {
        return;
    }
    writeSettings(Savevid);
    rawState = NOT_RAW;
    removeRestoreHandlers();
}

int cli_read_key()
{
    for (;;) {
        const int key = getchar();
        if (key != EOF || !loopOK || !ferror(stdin) || errno != EINTR) {
            return loopOK ? key : EOF;
        }
        clearerr(stdin);
    }
}

void cli_leave_raw_mode()
{
    if (rawState == RAW) {
        writeSettings(Savevid);
        rawState = LEFT_FOR_PROMPT;
    }
}

void cli_reenter_raw_mode()
{
    if (rawState == LEFT_FOR_PROMPT) {
        writeSettings(newvid);
        rawState = RAW;
    }
}
