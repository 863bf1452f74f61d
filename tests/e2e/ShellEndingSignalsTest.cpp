// The built program at its shell's prompt, ended by signals that end a run: the
// terminal comes back as it was, and the run still ends by that signal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <string>

#include "ShellPty.h"
#include "support/NoCoreDumps.h"
#include "support/NoIgnoredSignals.h"

namespace {

// Those a user sends, those that dump a core, and two that end a run without one.
const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGBUS,  SIGFPE,
                              SIGILL, SIGSEGV, SIGSYS, SIGXCPU, SIGTRAP, SIGUSR1, SIGPIPE};

class ShellEndingSignals : public ::testing::TestWithParam<int> {
protected:
    NoCoreDumps noCore;  // the default action of most of them dumps one
};

TEST_P(ShellEndingSignals, RestoreTheTerminalAndEndTheRunByTheSignal) {
    const int ending = GetParam();
    NoIgnoredSignals asFromAShell;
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
