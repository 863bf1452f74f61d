#include "JobControlSignals.h"

#include <cerrno>
#include <csignal>

#include "cli_terminal.h"

namespace {

void setMode(int) {
    const int interrupted = errno;
    vidresume();
    errno = interrupted;
}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Only what is safe in a signal handler. The stop is SIGTSTP's own default action, taken once
// the signal is unblocked, so that a process group without a job-control shell to continue it
// is not stopped (the kernel drops the signal), as it would not be without this handler.
void stopWithTheTerminalBack(int) {
    const int interrupted = errno;
    vidreset_if_changed();
    install(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    // Continued (SIGCONT's handler has set the mode already, or the stop did not happen).
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    install(SIGTSTP, stopWithTheTerminalBack);
    vidresume();
    errno = interrupted;
}

}  // namespace

void handleJobControlSignals() {
    install(SIGCONT, setMode);
    struct sigaction current {};
    if (sigaction(SIGTSTP, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
        install(SIGTSTP, stopWithTheTerminalBack);
    }
}
