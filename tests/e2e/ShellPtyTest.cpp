/*
 * Drives the interactive shell through a terminal by typing keys and matching what the terminal
 * shows. The first fixture starts the shell and holds the waiting and exit checks; the two built
 * on it add a simulated K62 receiver, one to log into directly and one to find by broadcast. Tests
 * thread a position through expectOutput, so that a text is looked for behind the one before it
 * and an old prompt can't satisfy a new wait. SetUp readies the receiver first and the test then
 * calls start(), because the shell's arguments may need the receiver's address.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "PrivateNetwork.h"
#include "ShellPty.h"
#include "SimulatedK62Receiver.h"

namespace {

const char PASSWORD[] = "secret";
// The prompt while logged out. It can't match a logged-in prompt, which has the receiver's address
// between "TAVI" and ">".
const char SHELL_PROMPT[] = "TAVI> ";
// A local search listens in two phases, each until some seconds after the last news.
const int LIST_WAIT_MS = 40000;
// Far shorter than the wait above: 40000 / 400 leaves room for about 100 statuses before a listing
// counts as missing.
const int STATUS_INTERVAL_MS = 400;

// A text as the terminal shows it: its output processing turns each newline into "\r\n".
std::string onTerminal(const std::string& text) {
    // A "\r" already in the text stays, so "quit\r\n" becomes "quit\r\r\n".
    std::string shown;
    for (char c : text) {
        shown += c == '\n' ? "\r\n" : std::string(1, c);
    }
    return shown;
}

bool exitedWith(int status, int code) {
    // The -1 is ruled out first because the macros would decode it like a real status. WEXITSTATUS
    // means something only after WIFEXITED, so a shell killed by a signal matches no code.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// The shell on a terminal of its own, without a receiver.
class ShellPtyNet : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& arguments = {}) {
        shell.reset(new ShellPty(arguments));
        ASSERT_TRUE(shell->started());
    }

    // Waits for text after position `from`; answers the position after it.
    size_t expectOutput(const std::string& text, size_t from = 0, int timeoutMs = 10000) {
        size_t after = shell->waitFor(text, from, timeoutMs);
        if (after == std::string::npos) {
            // A non-fatal failure, since gtest's fatal assertions can't be used in a function that
            // returns a value.
            ADD_FAILURE() << "waited for \"" << text << "\" in:\n" << shell->output();
            // The steps after this one then fail at once instead of each waiting in vain.
            shell->stop();
            // The end of the output is still a valid position, so a caller may go on to use it in
            // substr(); npos would make that throw.
            return shell->output().size();
        }
        return after;
    }

    void expectEndedAndTerminalRestored() {
        // Waiting comes first: the settings are compared once the shell has ended and had its
        // chance to put them back.
        int status = shell->waitForExit();
        EXPECT_TRUE(exitedWith(status, 0)) << "wait status " << status << ", output:\n" << shell->output();
        EXPECT_TRUE(sameTerminalSettings(shell->settingsBefore(), shell->settingsNow()));
    }

    // Empty until start(), which has to run before the other helpers.
    std::unique_ptr<ShellPty> shell;
};

TEST_F(ShellPtyNet, ExitEndsTheShellAndTheTerminalIsAsBefore) {
    start();
    size_t at = expectOutput("TAVI Utility");
    at = expectOutput(SHELL_PROMPT, at);
    shell->type("exit ?\n");
    at = expectOutput("Exit TAVI command line interface.", at);
    expectOutput(SHELL_PROMPT, at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

TEST_F(ShellPtyNet, CtrlDOnAnEmptyLineEndsTheShell) {
    start();
    size_t at = expectOutput(SHELL_PROMPT);
    shell->type("\x04");
    // The shell writes "\r\n" itself and the terminal adds a further "\r", so "quit\r\r\n" is
    // expected.
    expectOutput(onTerminal("quit\r\n"), at);
    expectEndedAndTerminalRestored();
}

TEST_F(ShellPtyNet, TheIdleTimeoutEndsTheShellWithoutRunningTheUnfinishedLine) {
    start();
    size_t at = expectOutput(SHELL_PROMPT);
    shell->type("show version");
    at = expectOutput("show version", at);
    // The signal takes the place of sitting out the 600 seconds. The line typed above has no
    // newline, so it is still unfinished when the signal arrives.
    shell->signalWhenWaiting(SIGALRM);
    expectOutput(onTerminal("\nNo activity for 600 seconds.  Exiting.\n"), at);
    expectEndedAndTerminalRestored();
    // The capital V tells the command's own output from the echo of the typed "show version".
    EXPECT_EQ(shell->output().find("TAVI Version"), std::string::npos);
}

TEST_F(ShellPtyNet, ALineCarryingANewPasswordIsNeverKeptInTheHistory) {
    start();
    size_t at = expectOutput(SHELL_PROMPT);
    shell->type("show version\n");
    at = expectOutput("TAVI Version 1.9.10", at);
    at = expectOutput(SHELL_PROMPT, at);
    shell->type("set password n3wSecret\n");
    at = expectOutput("Not logged in", at);
    at = expectOutput(SHELL_PROMPT, at);

    shell->type("history\n");
    at = expectOutput("Command history:", at);
    // Cuts the listing out from its heading to the next prompt, which leaves out the earlier echo
    // of the password line.
    size_t listed = at;
    at = expectOutput(SHELL_PROMPT, at);
    std::string history = shell->output().substr(listed, at - listed);
    EXPECT_NE(history.find("  0. show version"), std::string::npos) << history;
    EXPECT_EQ(history.find("n3wSecret"), std::string::npos) << history;
    // Entry 0 is the sole one: the password line leaves no numbered gap behind either.
    EXPECT_EQ(history.find("  1."), std::string::npos) << history;

    // Up offers the line before it.
    shell->type("\x1b[A");
    expectOutput("show version", at);
    // Searched from `at`, because the password was echoed before that when its line was typed.
    EXPECT_EQ(shell->output().find("n3wSecret", at), std::string::npos);
    // Ctrl-U clears the recalled line first. The literal is split because "e" is a hex digit and
    // would otherwise be read as part of the escape.
    shell->type("\x15" "exit\n");
    expectEndedAndTerminalRestored();
}

// The shell against a simulated K62 receiver.
class ShellPtyLoginNet : public ShellPtyNet {
protected:
    void SetUp() override {
        KTabSimConfig config;
        config.model = KTabSimModel::byName("K62");
        config.password = PASSWORD;
        sim.reset(new SimulatedK62Receiver(config));
        ASSERT_TRUE(sim->start()) << sim->error();
        if (!factoryBuilds(*sim)) {
            GTEST_SKIP() << "the K62 model is not in the factory's table yet";
        }
    }

    std::string loggedInPrompt() const { return "TAVI " + sim->address() + "> "; }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

TEST_F(ShellPtyLoginNet, APromptedPasswordLogsInThenASettingAndADisplayRun) {
    start({sim->address()});
    size_t at = expectOutput("Password: ");
    // Typed with the terminal's own line editing: the DEL erases the x.
    shell->type("secrex\x7ft\n");
    at = expectOutput(loggedInPrompt(), at);
    EXPECT_EQ(shell->output().find("Invalid password"), std::string::npos);
    EXPECT_EQ(shell->output().find(PASSWORD), std::string::npos) << "the password is never echoed";

    shell->type("symbolrate 12.5\n");
    at = expectOutput("Symbol rate set.", at);
    // The receiver holds the rate in thousandths of the typed unit: 12.5 becomes 12500.
    EXPECT_EQ(sim->snapshot().rf.symbolRate, 12500);
    at = expectOutput(loggedInPrompt(), at);

    shell->type("sh d\n");
    at = expectOutput("Device Type:", at);
    at = expectOutput(loggedInPrompt(), at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

TEST_F(ShellPtyLoginNet, AFailedPasswordEntryCountsDownTheAttemptsLeft) {
    start();
    size_t at = expectOutput(SHELL_PROMPT);
    shell->type("li " + sim->address() + "\n");
    at = expectOutput("Password: ", at);
    // End of input at the prompt is a failed entry like any wrong one.
    shell->type("\x04");
    at = expectOutput("Invalid password. 2 attempts left", at);
    at = expectOutput("Password: ", at);
    shell->type(std::string(PASSWORD) + "\n");
    at = expectOutput(loggedInPrompt(), at);
    shell->type("logout\n");
    // The leading newline ties the logged-out prompt to the start of a line, as "\r\nTAVI> ".
    expectOutput(onTerminal(std::string("\n") + SHELL_PROMPT), at);
    shell->type("\x04");
    expectEndedAndTerminalRestored();
}

TEST_F(ShellPtyLoginNet, SetPasswordWithoutAWordPromptsTwiceForTheNewOne) {
    start({"-ip", sim->address(), "-pw", PASSWORD});
    size_t at = expectOutput(loggedInPrompt());
    shell->type("set password\n");
    at = expectOutput("New password: ", at);
    // The DEL takes back one "s", so "n3wpas" becomes "n3wpa" and then "n3wpass", equal to the
    // second entry. Without the erasing the two entries would differ.
    shell->type("n3wpas\x7fss\n");
    at = expectOutput("Re-enter new password: ", at);
    shell->type("n3wpass\n");
    at = expectOutput("Password changed successfully.", at);
    EXPECT_EQ(sim->snapshot().password, "n3wpass");
    // The second entry is typed without a correction, so an echo would show the word whole.
    EXPECT_EQ(shell->output().find("n3wpass"), std::string::npos) << "the password is never echoed";
    expectOutput(loggedInPrompt(), at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

TEST_F(ShellPtyLoginNet, TheLoginSwitchesLogInBeforeTheShellStarts) {
    start({"-ip", sim->address(), "-pw", PASSWORD});
    expectOutput(loggedInPrompt());
    shell->type("\x04");
    expectEndedAndTerminalRestored();
}

TEST_F(ShellPtyLoginNet, LoginSwitchesThatFailEndTheProgramWithoutTheShell) {
    start({"-ip", sim->address(), "-pw", "wrong"});
    expectOutput("Login unsuccessful.");
    int status = shell->waitForExit();
    EXPECT_TRUE(exitedWith(status, 1)) << "wait status " << status;
    // The shell prints this banner when it starts, so its absence shows that the login was tried
    // before.
    EXPECT_EQ(shell->output().find("TAVI Utility"), std::string::npos);
    EXPECT_TRUE(sameTerminalSettings(shell->settingsBefore(), shell->settingsNow()));
}

// The shell's receiver list, inside a network of this test's own.
class ShellPtyListBroadcastNet : public ShellPtyNet {
protected:
    void SetUp() override {
        if (!insideTestNamespace()) {
            GTEST_SKIP() << "broadcasts run only inside the test network namespace";
        }
        // Done before the simulator and the shell are created, so that both are inside this
        // network.
        ASSERT_TRUE(enterPrivateNetwork());
        KTabSimConfig config;
        config.model = KTabSimModel::byName("K62");
        config.password = PASSWORD;
        config.listenBroadcastDiscovery = true;
        sim.reset(new SimulatedK62Receiver(config));
        ASSERT_TRUE(sim->start()) << sim->error();
        if (!factoryBuilds(*sim)) {
            GTEST_SKIP() << "the K62 model is not in the factory's table yet";
        }
        sim->startPeriodicStatus("255.255.255.255", 6516, STATUS_INTERVAL_MS);
    }

    // Lists the receivers and answers the choice with the keys; answers the position after it.
    size_t listAndChoose(const std::string& keys) {
        size_t at = expectOutput(SHELL_PROMPT);
        shell->type("list\n");
        // Only the start of the MAC is matched; the rest is left open.
        at = expectOutput(onTerminal("\n1. K62\tIP address: " + sim->address() + "\tMAC: 02-47-19-"), at, LIST_WAIT_MS);
        at = expectOutput(onTerminal("\nSelect receiver by number to connect to or 0 to exit: "), at);
        shell->type(keys);
        // This position lies before the echo of the keys, so callers can match that echo too.
        return at;
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

TEST_F(ShellPtyListBroadcastNet, AReceiverChosenFromTheListIsLoggedInto) {
    start();
    size_t at = listAndChoose("1\n");
    at = expectOutput(onTerminal("1\n"), at);
    at = expectOutput("Password: ", at);
    shell->type(std::string(PASSWORD) + "\n");
    expectOutput("TAVI " + sim->address() + "> ", at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

TEST_F(ShellPtyListBroadcastNet, AChoiceOutsideTheListOrNoneLogsIntoNone) {
    start();
    size_t at = listAndChoose("3\n");
    // The echo "3\r\n" is followed by the shell's own "\r\n", shown as "\r\r\n", and then by the
    // logged-out prompt.
    at = expectOutput(onTerminal("3\n\r\n") + SHELL_PROMPT, at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
    EXPECT_EQ(shell->output().find("Password: "), std::string::npos);
}

}  // namespace
