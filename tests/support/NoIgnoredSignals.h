#ifndef TESTS_SUPPORT_NOIGNOREDSIGNALS_H
#define TESTS_SUPPORT_NOIGNOREDSIGNALS_H

// While one lives, no signal is ignored in this process, so that a program started meanwhile
// starts with every signal's default action, as from a shell: an ignored signal stays ignored
// through fork and exec, and a test run before (TaviRun's, for a child that never reads its
// input) may have left SIGPIPE so.

#include <csignal>
#include <vector>

class NoIgnoredSignals {
public:
    NoIgnoredSignals() {
        for (int signal = 1; signal <= SIGRTMAX; ++signal) {
            struct sigaction action {};
            if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
                ignored_.push_back(signal);
                ::signal(signal, SIG_DFL);
            }
        }
    }
    ~NoIgnoredSignals() {
        for (const int signal : ignored_) {
            ::signal(signal, SIG_IGN);
        }
    }
    NoIgnoredSignals(const NoIgnoredSignals&) = delete;
    NoIgnoredSignals& operator=(const NoIgnoredSignals&) = delete;

private:
    std::vector<int> ignored_;
};

#endif
