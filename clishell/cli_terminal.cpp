#include "cli_terminal.h"

#include <poll.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <atomic>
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

volatile sig_atomic_t saved = 0;
volatile sig_atomic_t rawState = NOT_RAW;
cc_t rawMin = 1;
cc_t rawTime = 0;
struct termios readerFound;
struct termios readerMode;
tcflag_t readerFlagsOff = 0;
volatile sig_atomic_t reading = 0;
// The settings found were read while the program was in the background, where it could not
// wait for the terminal: they are the calling shell's own, not the ones it gives its jobs, and
// are read again once the program runs in the foreground. The shell's (Savevid and newvid), and
// a reader's.
volatile sig_atomic_t shellFoundInBackground = 0;
volatile sig_atomic_t readerFoundInBackground = 0;
// Counts the times they were taken again, so that a change of mode that a stop held while they
// were (the kernel restarts it with the mode it was given) is made again with the new one.
volatile sig_atomic_t foundTakenAgain = 0;
bool inputEnded = false;
UnfinishedLine unfinishedLine = NO_UNFINISHED_LINE;
bool exitHookRegistered = false;

// Whether the terminal on standard input has a foreground process group that is not this
// program's: a job of a job-control shell that runs in the background, or is stopped. Not so
// on a terminal that is not the controlling one (no job control applies there).
bool inBackground()
{
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground > 0 && foreground != getpgrp();
}

// Whether a change of the terminal's settings from the background would be made at once, over
// the mode of the job in the foreground: SIGTTOU ignored or blocked. Otherwise the kernel stops
// the process group by SIGTTOU and makes the change once it is continued in the foreground.
bool backgroundChangeMadeAtOnce()
{
    struct sigaction action {};
    sigset_t blocked;
    sigemptyset(&blocked);
    return (sigaction(SIGTTOU, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) ||
           (sigprocmask(SIG_BLOCK, nullptr, &blocked) == 0 && sigismember(&blocked, SIGTTOU) == 1);
}

// Waits until the program's process group is the terminal's foreground one, stopped meanwhile
// as a background job that touches its terminal is: from the background, tcdrain makes the
// kernel send SIGTTOU to the group, and restarts once the group is continued. False, at once,
// when it cannot wait so and is still in the background: tcdrain made at once (SIGTTOU ignored
// or blocked), or failed with EIO (an orphaned process group, which no shell continues).
bool awaitForeground()
{
    while (inBackground()) {
        const int drained = tcdrain(STDIN_FILENO);
        if (drained != 0 && errno != EINTR) {
            return false;
        }
        if (drained == 0 && inBackground()) {
            return false;
        }
    }
    return true;
}

// Reads the terminal's settings once the terminal is the program's, or as they are where it
// cannot wait for that, telling so in `background`.
bool readInForeground(struct termios& settings, bool& background)
{
    const bool foreground = awaitForeground();
    if (tcgetattr(STDIN_FILENO, &settings) != 0) {
        return false;
    }
    background = !foreground || inBackground();
    return true;
}

struct termios keyByKey(const struct termios& found, tcflag_t localFlagsOff, cc_t vmin, cc_t vtime)
{
    struct termios mode = found;
    mode.c_lflag &= ~localFlagsOff;
    mode.c_cc[VMIN] = vmin;
    mode.c_cc[VTIME] = vtime;
    return mode;
}

// Settings read in the background are read again once the program runs in the foreground,
// and the modes built on them built again. Async-signal-safe.
void takeFoundInTheForeground()
{
    struct termios now;
    if ((!shellFoundInBackground && !readerFoundInBackground) || inBackground() ||
        tcgetattr(STDIN_FILENO, &now) != 0) {
        return;
    }
    // What the terminal holds now is the mode the calling shell gives its job: the program has
    // set none of its own on it. A reader reads over the shell's mode where that is to be set.
    const bool shellTaken = shellFoundInBackground;
    if (shellTaken) {
        if (saved) {
            Savevid = now;
        }
        newvid = keyByKey(now, ICANON | ECHO, rawMin, rawTime);
        shellFoundInBackground = 0;
    }
    if (reading && (readerFoundInBackground || shellTaken)) {
        readerFound = saved && rawState != NOT_RAW ? newvid : now;
        readerMode = keyByKey(readerFound, readerFlagsOff, 1, 0);
    }
    readerFoundInBackground = 0;
    foundTakenAgain = foundTakenAgain + 1;
}

// Sets one of the program's own modes (newvid or readerMode, which the settings found taken
// again rebuild). From the background the kernel holds the change, the program stopped, until
// fg continues it; where it would make it at once, over the foreground job's mode, nothing is
// written. Async-signal-safe.
bool writeOwnMode(const struct termios& mode)
{
    for (;;) {
        takeFoundInTheForeground();
        if (inBackground() && backgroundChangeMadeAtOnce()) {
            return false;
        }
        const sig_atomic_t taken = foundTakenAgain;
        const int result = tcsetattr(STDIN_FILENO, TCSANOW, &mode);
        // A handled signal (the idle alarm) may end the wait; the mode is still to be set. The
        // mode held by a stop is made as it was given: again, once it has been built anew.
        if ((result == 0 || errno != EINTR) && taken == foundTakenAgain) {
            return result == 0;
        }
    }
}

// Gives back settings found in the foreground (none read in the background), on a terminal
// that is still the program's: in the background it holds the mode of the job in the
// foreground, which is not the program's to change (and a change would stop it).
// Async-signal-safe.
void giveBack(const struct termios& settings, bool foundInTheBackground)
{
    if (!foundInTheBackground && !inBackground()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    }
}

void restoreAtExit()
{
    vidreset_if_changed();
    rawState = NOT_RAW;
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
    if (pthread_sigmask(SIG_BLOCK, &alarmOnly, &previous) != 0) {
        return loopOK;
    }
    while (loopOK) {
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        // Ready, hung up or in error: getchar reads the key or reports the end.
        if (ppoll(&input, 1, nullptr, &previous) >= 0 || errno != EINTR) {
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return loopOK;
}

}  // namespace

void vidsave()
{
    bool background = false;
    saved = readInForeground(Savevid, background);
    shellFoundInBackground = saved && background;
}

void vidsetup(int vmin, int vtime)
{
    struct termios found;
    bool background = false;
    if (!readInForeground(found, background)) {
        return;
    }
    if (background) {
        shellFoundInBackground = 1;
    }
    rawMin = cc_t(vmin);
    rawTime = cc_t(vtime);
    newvid = keyByKey(found, ICANON | ECHO, rawMin, rawTime);
    // Marked before the change, so that an ending signal arriving meanwhile still restores.
    if (saved) {
        if (!exitHookRegistered) {
            exitHookRegistered = atexit(restoreAtExit) == 0;
        }
        rawState = RAW;
    }
    // Not set in the background where the kernel would not hold it: the mode is set on the
    // first resumption in the foreground.
    if (!writeOwnMode(newvid) && saved && !inBackground()) {
        rawState = NOT_RAW;
    }
}

void vidreset()
{
    if (!saved) {
        return;
    }
    giveBack(Savevid, shellFoundInBackground);
    rawState = NOT_RAW;
}

void vidreset_if_changed()
{
    if (saved && rawState != NOT_RAW) {
        giveBack(Savevid, shellFoundInBackground);
    } else if (reading) {
        giveBack(readerFound, readerFoundInBackground);
    }
}

bool vidset_reading(tcflag_t localFlagsOff, struct termios& found)
{
    bool background = false;
    if (!readInForeground(found, background)) {
        return false;
    }
    readerFoundInBackground = background;
    readerFound = found;
    readerFlagsOff = localFlagsOff;
    readerMode = keyByKey(found, localFlagsOff, 1, 0);
    // Both written before they are marked, and marked before the change, so that a stop or a
    // resumption meanwhile keeps to them.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    reading = 1;
    writeOwnMode(readerMode);
    return true;
}

void vidreset_reading()
{
    // Unmarked before the change: a resumption meanwhile writes the mode found again.
    reading = 0;
    giveBack(readerFound, readerFoundInBackground);
}

void vidresume()
{
    if (reading) {
        writeOwnMode(readerMode);
    } else if (saved && rawState != NOT_RAW) {
        writeOwnMode(newvid);
    }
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
    // From the background the keys are those typed for the job in the foreground: the kernel
    // holds the flush until fg, unless it would make it at once.
    if (!inBackground() || !backgroundChangeMadeAtOnce()) {
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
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
    // Only what stdio is done with: bytes before the read pointer were handed out, those after
    // the end of the last read are left of a longer read before it, and a flushed output buffer
    // holds nothing pending.
    if (stdin->_IO_read_base != nullptr && stdin->_IO_read_ptr > stdin->_IO_read_base) {
        explicit_bzero(stdin->_IO_read_base, size_t(stdin->_IO_read_ptr - stdin->_IO_read_base));
    }
    if (stdin->_IO_read_end >= stdin->_IO_buf_base && stdin->_IO_read_end < stdin->_IO_buf_end) {
        explicit_bzero(stdin->_IO_read_end, size_t(stdin->_IO_buf_end - stdin->_IO_read_end));
    }
    if (fflush(stdout) == 0 && stdout->_IO_buf_base != nullptr &&
        stdout->_IO_write_ptr == stdout->_IO_write_base) {
        explicit_bzero(stdout->_IO_buf_base, size_t(stdout->_IO_buf_end - stdout->_IO_buf_base));
    }
#endif
}
