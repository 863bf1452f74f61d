#include "cli_terminal.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

// The settings found; the ending and stop handlers give them back (vidreset_if_changed).
struct termios Savevid;
// The shell's key-by-key mode; the stop and resumption handlers set it again (vidresume).
struct termios newvid;

namespace {

// 1 once vidsave has read Savevid: before, no handler gives back or sets the shell's mode.
volatile sig_atomic_t shellSettingsSaved = 0;
// 1 while newvid is set or due; the ending and stop handlers give Savevid back, vidresume sets newvid.
volatile sig_atomic_t keyByKeyModeSet = 0;
// VMIN of newvid, with which vidresume builds it anew on settings taken again in the foreground.
cc_t keyByKeyVmin = 1;
// VTIME of newvid, with which vidresume builds it anew on settings taken again in the foreground.
cc_t keyByKeyVtime = 0;
// The settings a reader found; the ending and stop handlers give them back while it reads.
struct termios readerFoundSettings;
// A reader's own mode; the stop and resumption handlers set it again while it reads (vidresume).
struct termios readerOwnMode;
// The local flags a reader's mode clears, with which vidresume builds it anew on settings taken again.
tcflag_t readerLocalFlagsOff = 0;
// 1 while a reader's own mode is set or due: every handler keeps to the reader's settings, not the shell's.
volatile sig_atomic_t readerModeSet = 0;
// 1 while Savevid and newvid rest on a read in the background: vidresume takes them again; none is given back.
volatile sig_atomic_t shellSettingsFoundInBackground = 0;
// 1 while a reader's settings rest on a read in the background: vidresume takes them again; none is given back.
volatile sig_atomic_t readerSettingsFoundInBackground = 0;
// Times settings were taken again, in a handler or not: writeOwnMode then makes a change a stop held anew.
volatile sig_atomic_t settingsTakenAgainCount = 0;
// Whether restoreAtExit is registered with atexit; only vidsetup reads it, no handler.
bool restoreAtExitRegistered = false;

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
    if ((!shellSettingsFoundInBackground && !readerSettingsFoundInBackground) || inBackground() ||
        tcgetattr(STDIN_FILENO, &now) != 0) {
        return;
    }
    // What the terminal holds now is the mode the calling shell gives its job: the program has
    // set none of its own on it. A reader reads over the shell's mode where that is to be set.
    const bool shellTaken = shellSettingsFoundInBackground;
    if (shellTaken) {
        if (shellSettingsSaved) {
            Savevid = now;
        }
        newvid = keyByKey(now, ICANON | ECHO, keyByKeyVmin, keyByKeyVtime);
        shellSettingsFoundInBackground = 0;
    }
    if (readerModeSet && (readerSettingsFoundInBackground || shellTaken)) {
        readerFoundSettings = shellSettingsSaved && keyByKeyModeSet ? newvid : now;
        readerOwnMode = keyByKey(readerFoundSettings, readerLocalFlagsOff, 1, 0);
    }
    readerSettingsFoundInBackground = 0;
    settingsTakenAgainCount = settingsTakenAgainCount + 1;
}

// Sets one of the program's own modes (newvid or readerOwnMode, which the settings found taken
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
        const sig_atomic_t taken = settingsTakenAgainCount;
        const int result = tcsetattr(STDIN_FILENO, TCSANOW, &mode);
        // A handled signal (the idle alarm) may end the wait; the mode is still to be set. The
        // mode held by a stop is made as it was given: again, once it has been built anew.
        if ((result == 0 || errno != EINTR) && taken == settingsTakenAgainCount) {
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

// Holds SIGCONT for its scope: a resumption between giving the settings found back and
// unmarking the shell's mode would set the mode again, and leave it set after the program.
class ResumptionHeld {
public:
    ResumptionHeld()
    {
        sigset_t resumption;
        sigemptyset(&resumption);
        sigaddset(&resumption, SIGCONT);
        sigprocmask(SIG_BLOCK, &resumption, &before_);
    }
    ~ResumptionHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    ResumptionHeld(const ResumptionHeld&) = delete;
    ResumptionHeld& operator=(const ResumptionHeld&) = delete;

private:
    sigset_t before_;
};

void restoreAtExit()
{
    ResumptionHeld held;
    vidreset_if_changed();
    keyByKeyModeSet = 0;
}

}  // namespace

void vidsave()
{
    bool background = false;
    shellSettingsSaved = readInForeground(Savevid, background);
    shellSettingsFoundInBackground = shellSettingsSaved && background;
}

void vidsetup(int vmin, int vtime)
{
    struct termios found;
    bool background = false;
    if (!readInForeground(found, background)) {
        return;
    }
    if (background) {
        shellSettingsFoundInBackground = 1;
    }
    keyByKeyVmin = cc_t(vmin);
    keyByKeyVtime = cc_t(vtime);
    newvid = keyByKey(found, ICANON | ECHO, keyByKeyVmin, keyByKeyVtime);
    // Written before it is marked, and marked before the change, so that an ending signal
    // arriving meanwhile still restores and a resumption sets the whole mode.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (shellSettingsSaved) {
        if (!restoreAtExitRegistered) {
            restoreAtExitRegistered = atexit(restoreAtExit) == 0;
        }
        keyByKeyModeSet = 1;
    }
    // Not set in the background where the kernel would not hold it: the mode is set on the
    // first resumption in the foreground.
    if (!writeOwnMode(newvid) && shellSettingsSaved && !inBackground()) {
        keyByKeyModeSet = 0;
    }
}

void vidreset()
{
    if (!shellSettingsSaved) {
        return;
    }
    ResumptionHeld held;
    giveBack(Savevid, shellSettingsFoundInBackground);
    keyByKeyModeSet = 0;
}

void vidreset_if_changed()
{
    if (shellSettingsSaved && keyByKeyModeSet) {
        giveBack(Savevid, shellSettingsFoundInBackground);
    } else if (readerModeSet) {
        giveBack(readerFoundSettings, readerSettingsFoundInBackground);
    }
}

bool vidset_reading(tcflag_t localFlagsOff, struct termios& found)
{
    bool background = false;
    if (!readInForeground(found, background)) {
        return false;
    }
    readerSettingsFoundInBackground = background;
    readerFoundSettings = found;
    readerLocalFlagsOff = localFlagsOff;
    readerOwnMode = keyByKey(found, localFlagsOff, 1, 0);
    // Both written before they are marked, and marked before the change, so that a stop or a
    // resumption meanwhile keeps to them.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    readerModeSet = 1;
    writeOwnMode(readerOwnMode);
    return true;
}

void vidreset_reading()
{
    // Unmarked before the change: a resumption meanwhile writes the mode found again.
    readerModeSet = 0;
    giveBack(readerFoundSettings, readerSettingsFoundInBackground);
}

void vidresume()
{
    if (readerModeSet) {
        writeOwnMode(readerOwnMode);
    } else if (shellSettingsSaved && keyByKeyModeSet) {
        writeOwnMode(newvid);
    }
}

void vidflush()
{
    if (!inBackground() || !backgroundChangeMadeAtOnce()) {
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
}
