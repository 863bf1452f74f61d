#include "EndingSignals.h"

#include <unistd.h>

#include <csignal>

#include "RegisteredSecret.h"
#include "TemporaryFile.h"
#include "cli_terminal.h"

namespace {

const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Only what is safe in a signal handler.
void undoAndReraise(int signal) {
    // A core dump, SIGQUIT's, must not hold a password being typed or waiting to be typed again.
    RegisteredSecret::wipeAll();
    vidreset_if_changed();
    const char* pending = TemporaryFile::pendingName();
    if (pending[0] != '\0') {
        unlink(pending);
    }
    // SA_RESETHAND has put the default action back; the signal, held until this handler
    // returns, then takes it.
    raise(signal);
}

}  // namespace

void handleEndingSignals() {
    struct sigaction action {};
    action.sa_handler = undoAndReraise;
    action.sa_flags = SA_RESETHAND;
    // One ending signal undoes at a time, and no stop or resumption sets the program's terminal
    // mode again meanwhile.
    sigemptyset(&action.sa_mask);
    for (const int signal : ENDING_SIGNALS) {
        sigaddset(&action.sa_mask, signal);
    }
    sigaddset(&action.sa_mask, SIGTSTP);
    sigaddset(&action.sa_mask, SIGCONT);
    for (const int signal : ENDING_SIGNALS) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
}
