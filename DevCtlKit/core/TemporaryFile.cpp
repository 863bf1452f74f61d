#include "TemporaryFile.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
const int SIGNAL_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];

// The handler's view of the file, changed only while the ending signals are held back, so that
// it never sees half a name nor removes a file that has taken its final name.
char pendingName[PATH_MAX];
struct sigaction previousActions[SIGNAL_COUNT];
bool guarded[SIGNAL_COUNT];
bool inUse = false;

sigset_t endingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : ENDING_SIGNALS) {
        sigaddset(&signals, signal);
    }
    return signals;
}

class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        const sigset_t ending = endingSignals();
        sigprocmask(SIG_BLOCK, &ending, &m_previous);
    }
    ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

// Only what is safe in a signal handler: the name was written out beforehand.
void removeAndReraise(int signal) {
    const int savedErrno = errno;
    if (pendingName[0] != '\0') {
        unlink(pendingName);
        pendingName[0] = '\0';
    }
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        if (ENDING_SIGNALS[i] == signal) {
            sigaction(signal, &previousActions[i], nullptr);
        }
    }
    // Held back until this handler returns; then the previous action takes it.
    raise(signal);
    errno = savedErrno;
}

bool isIgnored(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

bool isOurs(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == removeAndReraise;
}

void guardEndingSignals() {
    struct sigaction action {};
    action.sa_handler = removeAndReraise;
    action.sa_mask = endingSignals();
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction current {};
        guarded[i] = sigaction(ENDING_SIGNALS[i], nullptr, &current) == 0 && !isIgnored(current) &&
                     sigaction(ENDING_SIGNALS[i], &action, &previousActions[i]) == 0;
    }
}

void releaseEndingSignals() {
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction current {};
        // A handler that has run has put the previous action back already.
        if (guarded[i] && sigaction(ENDING_SIGNALS[i], nullptr, &current) == 0 && isOurs(current)) {
            sigaction(ENDING_SIGNALS[i], &previousActions[i], nullptr);
        }
        guarded[i] = false;
    }
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& pattern) {
    // A name that does not fit could not be made either.
    if (inUse || pattern.size() >= sizeof pendingName) {
        return;
    }
    EndingSignalsHeld held;
    pendingName[pattern.copy(pendingName, pattern.size())] = '\0';
    guardEndingSignals();
    m_descriptor = mkostemp(pendingName, O_CLOEXEC);
    inUse = true;
    m_pending = true;
    if (m_descriptor < 0) {
        release();
    }
}

TemporaryFile::~TemporaryFile() {
    if (!m_pending) {
        return;
    }
    EndingSignalsHeld held;
    if (pendingName[0] != '\0') {
        unlink(pendingName);
    }
    release();
}

bool TemporaryFile::renameTo(const std::string& target) {
    if (!m_pending) {
        return false;
    }
    EndingSignalsHeld held;
    // A name a signal has removed is gone: the rename fails.
    if (pendingName[0] == '\0' || rename(pendingName, target.c_str()) != 0) {
        return false;
    }
    release();
    return true;
}

void TemporaryFile::release() {
    pendingName[0] = '\0';
    releaseEndingSignals();
    inUse = false;
    m_pending = false;
}
