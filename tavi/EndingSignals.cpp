#include "EndingSignals.h"

#include <unistd.h>

#include <csignal>
#include <iterator>
#include <vector>

#include "RegisteredSecret.h"
#include "TemporaryFile.h"
#include "VectorRegisters.h"
#include "cli_terminal.h"

namespace {

// Every signal whose default action ends the process, but SIGKILL and SIGSTOP; the real-time
// signals, numbered at run time, follow them.
const int ENDING_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Room for the handler and the frame the kernel saves below it, the whole register file included.
const size_t ALTERNATE_STACK_SIZE = 64 * 1024;
alignas(64) unsigned char alternateStack[ALTERNATE_STACK_SIZE];

std::vector<int> endingSignals() {
    std::vector<int> signals(std::begin(ENDING_SIGNALS), std::end(ENDING_SIGNALS));
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        signals.push_back(signal);
    }
    return signals;
}

// Only what is safe in a signal handler.
void undoAndReraise(int signal, siginfo_t*, void* context) {
    // A core dump must not hold a password being typed or waiting to be typed again.
    RegisteredSecret::wipeAll();
    vidreset_if_changed();
    const char* pending = TemporaryFile::pendingName();
    if (pending[0] != '\0') {
        unlink(pending);
    }
    // Nor what the C library's string functions left of one in the vector registers: as the
    // signal came (the kernel saved them in this handler's frame, and gives them back as it
    // returns) and now.
    clearSavedVectorRegisters(context);
    clearVectorRegisters();
    // SA_RESETHAND has put the default action back; the signal, held until this handler
    // returns, then takes it.
    raise(signal);
}

}  // namespace

void handleEndingSignals() {
    // One set up already (a sanitizer's runtime sets up its own) serves as well.
    stack_t stack {};
    if (sigaltstack(nullptr, &stack) == 0 && (stack.ss_flags & SS_DISABLE) != 0) {
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof alternateStack;
        stack.ss_flags = 0;
        sigaltstack(&stack, nullptr);
    }

    const std::vector<int> signals = endingSignals();
    struct sigaction action {};
    action.sa_sigaction = undoAndReraise;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    // One ending signal undoes at a time, and no stop or resumption sets the program's terminal
    // mode again meanwhile.
    sigemptyset(&action.sa_mask);
    for (const int signal : signals) {
        sigaddset(&action.sa_mask, signal);
    }
    sigaddset(&action.sa_mask, SIGTSTP);
    sigaddset(&action.sa_mask, SIGCONT);
    for (const int signal : signals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
}
