/*
 * Sends SIGALRM to a shell that is waiting at a password prompt and checks that it gives up there.
 * timeOutAtPrompt() starts the shell on a pseudo-terminal, brings it to the prompt and raises the
 * signal at once instead of waiting out the 600 seconds. expectEndedWithoutAnotherPrompt() then
 * waits for the exit and searches what was printed after that prompt. The helpers share shell and
 * promptAt, so they have to be called in that order.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "ShellPty.h"
#include "SimulatedK62Receiver.h"
#include "ktab/ConfigPorts.h"

namespace {

const char PASSWORD[] = "secret";
const char IDLE_MESSAGE[] = "No activity for 600 seconds.  Exiting.";

// The shell's idle alarm going off while a password prompt waits: nobody is there to answer,
// so no further prompt may follow (it would wait for ever, with no alarm left to end it).
class IdlePasswordPromptNet : public ::testing::Test {
protected:
    void SetUp() override {
        KTabSimConfig config;
        config.model = KTabSimModel::byName("K62");
        config.password = PASSWORD;
        sim.reset(new SimulatedK62Receiver(config));
        ASSERT_TRUE(sim->start()) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim));
    }

    // Starts the shell, types a command at its prompt (none: the start prompts), and lets the
    // alarm go off at the password prompt that shows.
    void timeOutAtPrompt(const std::vector<std::string>& arguments, const std::string& typed,
                         const std::string& prompt) {
        shell.reset(new ShellPty(arguments));
        ASSERT_TRUE(shell->started());
        if (!typed.empty()) {
            ASSERT_NE(shell->waitFor("> "), std::string::npos) << shell->output();
            shell->type(typed);
        }
        // The later searches look for the same prompt text from here on, so this position has to
        // lie past the prompt already shown.
        promptAt = shell->waitFor(prompt);
        ASSERT_NE(promptAt, std::string::npos) << shell->output();
        shell->signalWhenWaiting(SIGALRM);
    }

    void expectEndedWithoutAnotherPrompt(const std::string& prompt) {
        int status = shell->waitForExit();
        // The -1 is ruled out first because it is no wait status that the macros could take apart.
        EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "wait status " << status << ", output:\n" << shell->output();
        const std::string& out = shell->output();
        EXPECT_NE(out.find(IDLE_MESSAGE, promptAt), std::string::npos) << out;
        EXPECT_EQ(out.find(prompt, promptAt), std::string::npos) << out;
        EXPECT_EQ(out.find("attempts left", promptAt), std::string::npos) << out;
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
    std::unique_ptr<ShellPty> shell;
    size_t promptAt = 0;
};

TEST_F(IdlePasswordPromptNet, TheLoginStopsPromptingAndTheShellEnds) {
    // An ASSERT in a helper leaves only the helper; this wrapper ends the test too, before it uses
    // a shell that never reached its prompt.
    ASSERT_NO_FATAL_FAILURE(timeOutAtPrompt({}, "login " + sim->address() + "\n", "Password: "));
    expectEndedWithoutAnotherPrompt("Password: ");
    EXPECT_TRUE(sim->received(PID_CONFIG_PORT).empty()) << "no password may be tried for the user";
}

TEST_F(IdlePasswordPromptNet, TheFirstLoginOfTheCommandLineEndsTheRunWithoutTheShell) {
    ASSERT_NO_FATAL_FAILURE(timeOutAtPrompt({sim->address()}, "", "Password: "));
    expectEndedWithoutAnotherPrompt("Password: ");
    EXPECT_EQ(shell->output().find("TAVI Utility"), std::string::npos) << shell->output();
    // A password prompt that is cut short must still leave the terminal as it was.
    EXPECT_TRUE(sameTerminalSettings(shell->settingsBefore(), shell->settingsNow()));
    EXPECT_TRUE(sim->received(PID_CONFIG_PORT).empty());
}

TEST_F(IdlePasswordPromptNet, ThePasswordChangeAsksNoSecondTime) {
    ASSERT_NO_FATAL_FAILURE(
        timeOutAtPrompt({"-ip", sim->address(), "-pw", PASSWORD}, "set password\n", "New password: "));
    expectEndedWithoutAnotherPrompt("Re-enter new password: ");
    EXPECT_NE(shell->output().find("Error changing password.", promptAt), std::string::npos) << shell->output();
}

}  // namespace
