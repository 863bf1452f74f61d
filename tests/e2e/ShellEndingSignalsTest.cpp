// The built program at its shell's prompt, ended by each of the signals that end a run: the
// terminal comes back as it was, and the run still ends by that signal.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <string>

#include "ShellPty.h"

namespace {

const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

class ShellEndingSignals : public ::testing::TestWithParam<int> {
protected:
    // SIGQUIT's default action dumps a core, which the test has no use for.
    void SetUp() override {
        ASSERT_EQ(getrlimit(RLIMIT_CORE, &coreLimit), 0);
        const struct rlimit noCore = {0, coreLimit.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    }
    void TearDown() override { setrlimit(RLIMIT_CORE, &coreLimit); }

    struct rlimit coreLimit {};
};

TEST_P(ShellEndingSignals, RestoreTheTerminalAndEndTheRunByTheSignal) {
    const int ending = GetParam();
    ShellPty shell({});
    ASSERT_TRUE(shell.started());
    ASSERT_NE(shell.waitFor("TAVI> "), std::string::npos) << shell.output();
    EXPECT_FALSE(sameTerminalSettings(shell.settingsBefore(), shell.settingsNow())) << "key-by-key mode";
    shell.signalWhenWaiting(ending);
    const int status = shell.waitForExit();
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == ending)
        << "wait status " << status << ", output:\n" << shell.output();
    EXPECT_TRUE(sameTerminalSettings(shell.settingsBefore(), shell.settingsNow()));
}

INSTANTIATE_TEST_SUITE_P(Signals, ShellEndingSignals, ::testing::ValuesIn(ENDING_SIGNALS),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
