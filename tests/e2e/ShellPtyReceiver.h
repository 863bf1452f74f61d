#ifndef TESTS_E2E_SHELLPTYRECEIVER_H
#define TESTS_E2E_SHELLPTYRECEIVER_H

// tavi on a terminal of its own (ShellPty) against a simulated K62 receiver, and the secrets a
// test looks for in its memory, which the test holds backwards only (support/MemoryScan.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "ShellPty.h"
#include "StartedK62Receiver.h"
#include "SimulatedK62Receiver.h"
#include "support/NoIgnoredSignals.h"

inline std::string reversed(std::string text) {
    std::reverse(text.begin(), text.end());
    return text;
}

// The bytes a text of hex digits gives, backwards: a key as a scan looks for it.
inline std::string bytesBackwards(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return reversed(bytes);
}

class ShellPtyReceiverTest : public ::testing::Test {
protected:
    void startReceiver(const std::string& password) {
        ASSERT_NO_FATAL_FAILURE(startK62Receiver(sim, password));
    }

    void start(const std::vector<std::string>& arguments) {
        NoIgnoredSignals asFromAShell;
        shell.reset(new ShellPty(arguments));
        ASSERT_TRUE(shell->started());
    }

    // Waits for text after position `from`; answers the position after it.
    size_t expectOutput(const std::string& text, size_t from = 0, int timeoutMs = 10000) {
        const size_t after = shell->waitFor(text, from, timeoutMs);
        if (after == std::string::npos) {
            ADD_FAILURE() << "waited for \"" << text << "\" in:\n" << shell->output();
            // The steps after this one then fail at once instead of each waiting in vain.
            shell->stop();
            return shell->output().size();
        }
        return after;
    }

    std::string loggedInPrompt() const { return "TAVI " + sim->address() + "> "; }

    std::unique_ptr<SimulatedK62Receiver> sim;
    std::unique_ptr<ShellPty> shell;
};

#endif
