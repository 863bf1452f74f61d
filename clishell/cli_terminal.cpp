#include "cli_terminal.h"

#include <poll.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli_idle_timer.h"

struct termios Savevid;
struct termios newvid;

namespace {

enum RawState { NOT_RAW, RAW };

const int RESTORING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int SIGNAL_COUNT = sizeof RESTORING_SIGNALS / sizeof RESTORING_SIGNALS[0];

volatile sig_atomic_t saved = 0;
volatile sig_atomic_t rawState = NOT_RAW;
bool inputEnded = false;
UnfinishedLine unfinishedLine = NO_UNFINISHED_LINE;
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

// Whether stdin's buffer holds no byte, so that the next getchar reads from descriptor 0.
// With glibc this is the very test its own inline getc makes; a push-back area (from ungetc)
// counts as not empty. Elsewhere the buffer is taken as not empty.
bool inputBufferEmpty()
{
#ifdef __GLIBC__
    return stdin->_IO_read_ptr >= stdin->_IO_read_end && stdin->_IO_save_base == nullptr;
#else
    return false;
#endif
}

// Waits until a key can be read, unless the idle alarm ends the shell first; answers loopOK.
// SIGALRM stays blocked from the test of loopOK until ppoll waits with it unblocked, so an
// alarm cannot land in between and leave the wait to the next key.
bool awaitKey()
{
    if (!loopOK || !inputBufferEmpty()) {
        return loopOK;
    }
    sigset_t alarmOnly;
    sigset_t previous;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    if (sigprocmask(SIG_BLOCK, &alarmOnly, &previous) != 0) {
        return loopOK;
    }
    while (loopOK) {
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        // Ready, hung up or in error: getchar reads the key or reports the end.
        if (ppoll(&input, 1, nullptr, &previous) >= 0 || errno != EINTR) {
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return loopOK;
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
    if (inputEnded) {
        return EOF;
    }
    for (;;) {
        if (!awaitKey()) {
            return EOF;
        }
        const int key = getchar();
        if (key != EOF || !loopOK || !ferror(stdin) || errno != EINTR) {
            return loopOK ? key : EOF;
        }
        clearerr(stdin);
    }
}

void cli_end_input()
{
    inputEnded = true;
}

bool cli_input_ended()
{
    return inputEnded || !loopOK || feof(stdin);
}

void cli_drop_typed_ahead()
{
    if (!isatty(STDIN_FILENO)) {
        return;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
#ifdef __GLIBC__
    if (stdin->_IO_read_ptr != nullptr && stdin->_IO_read_end > stdin->_IO_read_ptr) {
        explicit_bzero(stdin->_IO_read_ptr, size_t(stdin->_IO_read_end - stdin->_IO_read_ptr));
    }
#endif
    __fpurge(stdin);
}

void cli_note_unfinished_line(UnfinishedLine line)
{
    unfinishedLine = line;
}

UnfinishedLine cli_unfinished_line()
{
    return unfinishedLine;
}

void cli_wipe_stdio_buffers()
{
#ifdef __GLIBC__
    // Only what stdio is done with: bytes before the read pointer were handed out, and a
    // flushed output buffer holds nothing pending.
    if (stdin->_IO_read_base != nullptr && stdin->_IO_read_ptr > stdin->_IO_read_base) {
        explicit_bzero(stdin->_IO_read_base, size_t(stdin->_IO_read_ptr - stdin->_IO_read_base));
    }
    if (fflush(stdout) == 0 && stdout->_IO_buf_base != nullptr &&
        stdout->_IO_write_ptr == stdout->_IO_write_base) {
        explicit_bzero(stdout->_IO_buf_base, size_t(stdout->_IO_buf_end - stdout->_IO_buf_base));
    }
#endif
}
