#include "cli_terminal.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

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

void vidflush()
{
    if (!inBackground() || !backgroundChangeMadeAtOnce()) {
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
}
