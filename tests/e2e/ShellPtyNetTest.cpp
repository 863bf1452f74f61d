#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "E2ESupport.h"
#include "ShellPty.h"
#include "ReceiverSecrets.h"
#include "SimulatedK62Receiver.h"
#include "StartedK62Receiver.h"
#include "support/CaseNames.h"
#include "support/HandledSignalStop.h"
#include "support/MemoryScan.h"
#include "support/OwnNetwork.h"
#include "support/ScratchFolder.h"
#include "support/SecretsEnvironment.h"
#include "support/TestNamespace.h"

namespace {

const char PASSWORD[] = "secret";
const char SHELL_PROMPT[] = "TAVI> ";
// A local search listens in two phases, each until some seconds after the last news.
const int LIST_WAIT_MS = 40000;
const int STATUS_INTERVAL_MS = 400;

bool exitedWith(int status, int code) {
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// The shell on a terminal of its own, without a receiver.
class ShellPtyNet : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& arguments = {},
               ShellPty::Session session = ShellPty::Session::LEADER) {
        shell.reset(new ShellPty(arguments, -1, "", 0, session));
        ASSERT_TRUE(shell->started());
    }

    // Waits for text after position `from`; answers the position after it.
    size_t expectOutput(const std::string& text, size_t from = 0, int timeoutMs = 10000) {
        size_t after = shell->waitFor(text, from, timeoutMs);
        if (after == std::string::npos) {
            ADD_FAILURE() << "waited for \"" << text << "\" in:\n" << shell->output();
            // The steps after this one then fail at once instead of each waiting in vain.
            shell->stop();
            return shell->output().size();
        }
        return after;
    }

    void expectEndedAndTerminalRestored() {
        int status = shell->waitForExit();
        EXPECT_TRUE(exitedWith(status, 0)) << "wait status " << status << ", output:\n" << shell->output();
        EXPECT_TRUE(sameTerminalSettings(shell->settingsBefore(), shell->settingsNow()));
    }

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
    expectOutput(onTerminal("quit\r\n"), at);
    expectEndedAndTerminalRestored();
}

TEST_F(ShellPtyNet, TheIdleTimeoutEndsTheShellWithoutRunningTheUnfinishedLine) {
    start();
    size_t at = expectOutput(SHELL_PROMPT);
    shell->type("show version");
    at = expectOutput("show version", at);
    shell->signalWhenWaiting(SIGALRM);
    expectOutput(onTerminal("\nNo activity for 600 seconds.  Exiting.\n"), at);
    expectEndedAndTerminalRestored();
    EXPECT_EQ(shell->output().find("TAVI Version"), std::string::npos);
}

// At a terminal the bell rings for each character past what the shell keeps, and the line is
// refused at Enter; the person there types again, so the shell goes on.
TEST_F(ShellPtyNet, ALineLongerThanTheShellKeepsIsRefusedAndTheShellGoesOn) {
    start();
    size_t at = expectOutput(SHELL_PROMPT);
    // 4,096 characters, of which the 4,095 kept would still select "show version".
    shell->type(std::string(4084, ' ') + "show version");
    at = expectOutput("show versio\a", at);
    shell->type("\n");
    at = expectOutput(onTerminal("\r\ntavi: a line of input is longer than 4095 bytes; it was not run.\n"), at);
    at = expectOutput(SHELL_PROMPT, at);
    EXPECT_EQ(shell->output().find("TAVI Version"), std::string::npos);
    shell->type("show version\n");
    at = expectOutput("TAVI Version", at);
    expectOutput(SHELL_PROMPT, at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

// On a UTF-8 terminal the erase key takes back a whole character, as the terminal shows it:
// what runs is what the screen shows.
TEST_F(ShellPtyNet, OnAUtf8TerminalEraseTakesBackTheWholeCharacter) {
    shell.reset(new ShellPty({}, -1, "", IUTF8));
    ASSERT_TRUE(shell->started());
    size_t at = expectOutput(SHELL_PROMPT);
    shell->type("show devic\xc3\xa9\x7f" "e\n");
    at = expectOutput("show devic\xc3\xa9\b \be" + onTerminal("\r\n\nError: Not logged in to any device."), at);
    at = expectOutput(SHELL_PROMPT, at);
    // The screen shows "show dice": three erases took the euro sign, the "v" and the "e".
    shell->type("show dev\xe2\x82\xac\x7f\x7f\x7fice\n");
    at = expectOutput("show dev\xe2\x82\xac\b \b\b \b\b \bice" + onTerminal("\r\nInvalid argument \"dice\"\r\n"), at);
    at = expectOutput(SHELL_PROMPT, at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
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
    size_t listed = at;
    at = expectOutput(SHELL_PROMPT, at);
    std::string history = shell->output().substr(listed, at - listed);
    EXPECT_NE(history.find("  0. show version"), std::string::npos) << history;
    EXPECT_EQ(history.find("n3wSecret"), std::string::npos) << history;
    EXPECT_EQ(history.find("  1."), std::string::npos) << history;

    // Up offers the line before it.
    shell->type("\x1b[A");
    expectOutput("show version", at);
    EXPECT_EQ(shell->output().find("n3wSecret", at), std::string::npos);
    shell->type("\x15" "exit\n");
    expectEndedAndTerminalRestored();
}

// How tavi is started to reach a password prompt: with no arguments (the shell's "login"
// prompts), with the receiver's address (its login prompts at once), or logged in by -ip and -pw.
enum class StartedWith { NOTHING, THE_ADDRESS, THE_LOGIN_SWITCHES };

// The shell against a simulated K62 receiver.
class ShellPtyLoginNet : public ShellPtyNet {
protected:
    void SetUp() override { startReceiver(PASSWORD); }

    void startReceiver(const std::string& password) {
        ASSERT_NO_FATAL_FAILURE(startK62Receiver(sim, password));
    }

    std::string loggedInPrompt() const { return "TAVI " + sim->address() + "> "; }

    // Starts tavi as `with` says and types `command` at its shell's prompt ("login" is given the
    // receiver's address); none when the start itself prompts. Answers the position after the
    // shell's prompt, or 0.
    size_t startWith(StartedWith with, const char* command, ShellPty::Session session = ShellPty::Session::LEADER) {
        switch (with) {
            case StartedWith::NOTHING: start({}, session); break;
            case StartedWith::THE_ADDRESS: start({sim->address()}, session); break;
            case StartedWith::THE_LOGIN_SWITCHES: start({"-ip", sim->address(), "-pw", PASSWORD}, session); break;
        }
        if (command == nullptr) {
            return 0;
        }
        const size_t at = expectOutput(with == StartedWith::THE_LOGIN_SWITCHES ? loggedInPrompt() : SHELL_PROMPT);
        const bool login = std::string(command) == "login";
        shell->type(std::string(command) + (login ? " " + sim->address() : "") + "\n");
        return at;
    }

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
    // An empty entry is a password like any wrong one.
    shell->type("\n");
    at = expectOutput("Invalid password. 2 attempts left", at);
    at = expectOutput("Password: ", at);
    shell->type(std::string(PASSWORD) + "\n");
    at = expectOutput(loggedInPrompt(), at);
    shell->type("logout\n");
    expectOutput(onTerminal(std::string("\n") + SHELL_PROMPT), at);
    shell->type("\x04");
    expectEndedAndTerminalRestored();
}

// Keys typed while a wrong password is being checked are neither shown nor taken as the
// next entry: echo stays off through the login, and the next prompt starts afresh.
TEST_F(ShellPtyLoginNet, KeysTypedDuringThePasswordCheckAreNeitherShownNorKept) {
    start({sim->address()});
    size_t at = expectOutput("Password: ");
    shell->type("wrong\n");
    ASSERT_TRUE(sim->waitForReceived(ktabport::PID, 1, 10000));
    shell->type("ahead");
    at = expectOutput("Invalid password. 2 attempts left", at);
    at = expectOutput("Password: ", at);
    shell->type(std::string(PASSWORD) + "\n");
    at = expectOutput(loggedInPrompt(), at);
    EXPECT_EQ(shell->output().find("ahead"), std::string::npos) << shell->output();
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

// The UDP sockets of this process connected to the receiver's address.
size_t socketsConnectedTo(const std::string& address) {
    in_addr peer{};
    inet_pton(AF_INET, address.c_str(), &peer);
    char hex[16];
    snprintf(hex, sizeof hex, "%08X:", peer.s_addr);
    std::ifstream table("/proc/net/udp");
    std::string line;
    size_t count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote;
        fields >> slot >> local >> remote;
        count += remote.rfind(hex, 0) == 0 ? 1 : 0;
    }
    return count;
}

// A refused login leaves its receiver object for the next login, but no open socket.
TEST_F(ShellPtyLoginNet, ARefusedLoginHoldsNoSockets) {
    start({sim->address()});
    size_t at = 0;
    for (int left = 2; left >= 0; --left) {
        at = expectOutput("Password: ", at);
        shell->type("wrong\n");
        at = expectOutput("Invalid password. " + std::to_string(left) + " attempts left", at);
    }
    at = expectOutput(SHELL_PROMPT, at);
    EXPECT_EQ(socketsConnectedTo(sim->address()), 0u);

    shell->type("login " + sim->address() + "\n");
    at = expectOutput("Password: ", at);
    shell->type(std::string(PASSWORD) + "\n");
    at = expectOutput(loggedInPrompt(), at);
    EXPECT_GT(socketsConnectedTo(sim->address()), 0u) << "a login in force holds its link";
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

TEST_F(ShellPtyLoginNet, SetPasswordWithoutAWordPromptsTwiceForTheNewOne) {
    start({"-ip", sim->address(), "-pw", PASSWORD});
    size_t at = expectOutput(loggedInPrompt());
    shell->type("set password\n");
    at = expectOutput("New password: ", at);
    shell->type("n3wpas\x7fss\n");
    at = expectOutput("Re-enter new password: ", at);
    shell->type("n3wpass\n");
    at = expectOutput("Password changed successfully.", at);
    EXPECT_EQ(sim->snapshot().password, "n3wpass");
    EXPECT_EQ(shell->output().find("n3wpass"), std::string::npos) << "the password is never echoed";
    expectOutput(loggedInPrompt(), at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

// A key at a password prompt that enters nothing: Ctrl-C abandons the command and the shell
// goes on, Ctrl-D ends the input and so the shell. Neither is tried as a password.

struct Entry {
    const char* prompt;
    const char* keys;
};

struct AbandonedPromptCase {
    const char* name;
    StartedWith start;
    const char* command;  // typed at the shell prompt; none when the start prompts
    std::vector<Entry> before;
    const char* prompt;
    const char* key;
    uint16_t port;  // where an entry would go
};

void PrintTo(const AbandonedPromptCase& c, std::ostream* os) {
    *os << c.name;
}

const char CTRL_C[] = "\x03";
const char CTRL_D[] = "\x04";

const AbandonedPromptCase ABANDONED_PROMPTS[] = {
    {"LoginCtrlC", StartedWith::NOTHING, "login", {}, "Password: ", CTRL_C, ktabport::PID},
    {"LoginCtrlD", StartedWith::NOTHING, "login", {}, "Password: ", CTRL_D, ktabport::PID},
    {"LoginAfterAWrongEntryCtrlC", StartedWith::NOTHING, "login", {{"Password: ", "wrong\n"}}, "Password: ", CTRL_C,
     ktabport::PID},
    {"LoginAfterAWrongEntryCtrlD", StartedWith::NOTHING, "login", {{"Password: ", "wrong\n"}}, "Password: ", CTRL_D,
     ktabport::PID},
    {"CommandLineLoginCtrlC", StartedWith::THE_ADDRESS, nullptr, {}, "Password: ", CTRL_C, ktabport::PID},
    {"CommandLineLoginCtrlD", StartedWith::THE_ADDRESS, nullptr, {}, "Password: ", CTRL_D, ktabport::PID},
    {"NewPasswordCtrlC", StartedWith::THE_LOGIN_SWITCHES, "set password", {}, "New password: ", CTRL_C,
     ktabport::SET_PASSWORD},
    {"NewPasswordCtrlD", StartedWith::THE_LOGIN_SWITCHES, "set password", {}, "New password: ", CTRL_D,
     ktabport::SET_PASSWORD},
    {"ReenteredPasswordCtrlC", StartedWith::THE_LOGIN_SWITCHES, "set password", {{"New password: ", "n3wpass\n"}},
     "Re-enter new password: ", CTRL_C, ktabport::SET_PASSWORD},
    {"ReenteredPasswordCtrlD", StartedWith::THE_LOGIN_SWITCHES, "set password", {{"New password: ", "n3wpass\n"}},
     "Re-enter new password: ", CTRL_D, ktabport::SET_PASSWORD},
};

class ShellPtyAbandonedPromptNet : public ShellPtyLoginNet,
                                   public ::testing::WithParamInterface<AbandonedPromptCase> {};

TEST_P(ShellPtyAbandonedPromptNet, NothingIsTriedAndTheShellGoesOnOrEnds) {
    const AbandonedPromptCase& c = GetParam();
    const bool loggedInFirst = c.start == StartedWith::THE_LOGIN_SWITCHES;
    const std::string shellPrompt = loggedInFirst ? loggedInPrompt() : SHELL_PROMPT;
    size_t at = startWith(c.start, c.command);
    for (const Entry& entry : c.before) {
        at = expectOutput(entry.prompt, at);
        shell->type(entry.keys);
    }
    const size_t keyAt = at = expectOutput(c.prompt, at);
    const size_t sentBefore = sim->received(c.port).size();

    shell->type(c.key);
    if (std::string(c.key) == CTRL_D) {
        expectEndedAndTerminalRestored();
    } else {
        // The shell's prompt again, and the login state a refused login leaves.
        at = expectOutput(shellPrompt, at);
        shell->type("show device\n");
        at = expectOutput(loggedInFirst ? "Device Type:" : "Error: Not logged in to any device.", at);
        at = expectOutput(shellPrompt, at);
        shell->type("exit\n");
        expectEndedAndTerminalRestored();
    }
    EXPECT_EQ(sim->received(c.port).size(), sentBefore) << "no entry is sent for the key";
    EXPECT_EQ(sim->snapshot().password, PASSWORD);
    const std::string& out = shell->output();
    EXPECT_EQ(out.find("Invalid password", keyAt), std::string::npos) << out;
    if (c.port == ktabport::SET_PASSWORD) {
        EXPECT_NE(out.find("Error changing password.", keyAt), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, ShellPtyAbandonedPromptNet, ::testing::ValuesIn(ABANDONED_PROMPTS), caseNameField);

// No copy of a refused password stays in tavi (standard input's buffer, the credentials it
// was tried with, a copy made for the model's login): looked for through /proc/<pid>/mem as
// soon as tavi waits for a key again, at the next prompt, and at the shell's prompt.
TEST_F(ShellPtyLoginNet, NoCopyOfARefusedPasswordStaysInTavi) {
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    const char WRONG_BACKWARDS[] = "wP-gn0Rw";  // all 8 characters a receiver keeps
    const size_t length = sizeof WRONG_BACKWARDS - 1;
    std::string wrong(WRONG_BACKWARDS);
    std::reverse(wrong.begin(), wrong.end());
    start({sim->address()});
    size_t at = expectOutput("Password: ");
    shell->type(wrong + "\n");
    at = expectOutput("Invalid password. 2 attempts left", at);
    at = expectOutput("Password: ", at);
    const std::string pid = std::to_string(shell->pid());
    shell->signalWhenWaiting(0);  // no signal: only the wait until tavi waits for a key
    const SecretCopy atTheNextPrompt = findReversedInMemory(pid, WRONG_BACKWARDS, length);
    EXPECT_FALSE(atTheNextPrompt.found) << atTheNextPrompt << ", at the next prompt";
    shell->type(CTRL_C);
    expectOutput(SHELL_PROMPT, at);
    shell->signalWhenWaiting(0);
    const SecretCopy atTheShellsPrompt = findReversedInMemory(pid, WRONG_BACKWARDS, length);
    EXPECT_FALSE(atTheShellsPrompt.found) << atTheShellsPrompt << ", at the shell's prompt";
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

std::string reversed(std::string text) {
    std::reverse(text.begin(), text.end());
    return text;
}

// A -pw text twice as long as the 8 characters a receiver keeps of a password, backwards: the
// bytes after the receiver object's copy cannot complete it by chance.
const char LONG_LOGIN_PASSWORD_BACKWARDS[] = "C3bAwX2pZ7qKr5Hd";

class ShellPtyLongPasswordNet : public ShellPtyLoginNet {
protected:
    void SetUp() override { startReceiver(reversed(LONG_LOGIN_PASSWORD_BACKWARDS).substr(0, 8)); }
};

// Once the login of the login switches has been tried, tavi holds the -pw text nowhere: not in
// its arguments, nor in the parsed record, nor in a copy made for the login. The receiver
// object keeps its first 8 characters, with which it signs.
TEST_F(ShellPtyLongPasswordNet, NoCopyOfTheLoginSwitchPasswordStaysAfterTheLogin) {
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    const std::string password = reversed(LONG_LOGIN_PASSWORD_BACKWARDS);
    start({"-ip", sim->address(), "-pw", password});
    expectOutput(loggedInPrompt());
    const std::string pid = std::to_string(shell->pid());
    shell->signalWhenWaiting(0);  // no signal: only the wait until tavi waits for a key
    EXPECT_EQ(findReversedInMemory(pid, LONG_LOGIN_PASSWORD_BACKWARDS, password.size()).description(), "none");
    EXPECT_TRUE(findReversedInMemory(pid, LONG_LOGIN_PASSWORD_BACKWARDS + password.size() - 8, 8).found)
        << "the receiver object's copy";
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

// What a scan of tavi finds soon (a few seconds at most): the keys typed reach its memory a
// moment after they are typed.
bool heldSoon(const std::string& pid, const std::string& backwards) {
    for (int tries = 0; tries < 200; ++tries) {
        if (findReversedInMemory(pid, backwards.data(), backwards.size()).found) {
            return true;
        }
        usleep(10000);
    }
    return false;
}

// The transport key a password change travels under, set for the run, and its 16 bytes
// backwards. Not the built-in one, which tavi's own image holds.
const char TRANSPORT_KEY_HEX[] = "8a1c4e7f2b9d3065f1e8a7c4d2b60937";

std::string transportKeyBackwards() {
    std::string bytes;
    for (size_t i = 0; i + 1 < sizeof TRANSPORT_KEY_HEX; i += 2) {
        bytes += char(std::stoi(std::string(TRANSPORT_KEY_HEX + i, 2), nullptr, 16));
    }
    return reversed(bytes);
}

// The entries, backwards: a part of one typed when the signal comes, and a first new password
// of all the 9 characters such an entry keeps.
const char TYPED_SO_FAR_BACKWARDS[] = "zK7qX2p";
const char FIRST_NEW_PASSWORD_BACKWARDS[] = "Bm2Rv4wX9";

// The password prompts, as reached: the login's (at the start, or by the shell's "login") and
// set password's two, the second with the first entered.
struct PasswordPromptCase {
    const char* name;
    StartedWith start;
    const char* command;         // typed at the shell prompt; none when the start prompts
    bool firstNewPasswordTyped;  // entered at "New password: " before the prompt
    const char* prompt;
    bool keyHeld;   // set password holds the transport key through its prompts
    uint16_t port;  // where an entry would go
};

void PrintTo(const PasswordPromptCase& c, std::ostream* os) {
    *os << c.name;
}

const PasswordPromptCase PASSWORD_PROMPTS[] = {
    {"CommandLineLogin", StartedWith::THE_ADDRESS, nullptr, false, "Password: ", false, ktabport::PID},
    {"Login", StartedWith::NOTHING, "login", false, "Password: ", false, ktabport::PID},
    {"NewPassword", StartedWith::THE_LOGIN_SWITCHES, "set password", false, "New password: ", true,
     ktabport::SET_PASSWORD},
    {"ReenteredPassword", StartedWith::THE_LOGIN_SWITCHES, "set password", true, "Re-enter new password: ", true,
     ktabport::SET_PASSWORD},
};

// The runs here end by SIGQUIT, whose core dump the test has no use for.
class ShellPtyNoCoreNet : public ShellPtyLoginNet {
protected:
    void SetUp() override {
        ShellPtyLoginNet::SetUp();
        ASSERT_EQ(getrlimit(RLIMIT_CORE, &coreLimit), 0);
        const struct rlimit noCore = {0, coreLimit.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);  // the program inherits it
    }
    void TearDown() override { setrlimit(RLIMIT_CORE, &coreLimit); }

    // Starts tavi and answers the position just after the prompt.
    size_t startAtPrompt(const PasswordPromptCase& c) {
        size_t at = startWith(c.start, c.command);
        if (c.firstNewPasswordTyped) {
            at = expectOutput("New password: ", at);
            shell->type(reversed(FIRST_NEW_PASSWORD_BACKWARDS) + "\n");
        }
        return expectOutput(c.prompt, at);
    }

    struct rlimit coreLimit {};
};

// The quit key at a password prompt ends tavi as at the shell's prompt: the line end after the
// prompt first, as Ctrl-C gives it, then by SIGQUIT, with the terminal as before, and nothing
// of the entry sent.
class ShellPtyQuitKeyAtPromptNet : public ShellPtyNoCoreNet,
                                   public ::testing::WithParamInterface<PasswordPromptCase> {};

TEST_P(ShellPtyQuitKeyAtPromptNet, EndsTaviAfterTheLineEnd) {
    const PasswordPromptCase& c = GetParam();
    const size_t at = startAtPrompt(c);
    const size_t sentBefore = sim->received(c.port).size();
    shell->type("sec\x1c" "ret\n");
    const int status = shell->waitForExit();
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT)
        << "wait status " << status << ", output:\n" << shell->output();
    EXPECT_EQ(shell->output().substr(at), onTerminal("\n"));
    EXPECT_TRUE(sameTerminalSettings(shell->settingsBefore(), shell->settingsNow()));
    EXPECT_EQ(sim->received(c.port).size(), sentBefore);
}

INSTANTIATE_TEST_SUITE_P(Prompts, ShellPtyQuitKeyAtPromptNet, ::testing::ValuesIn(PASSWORD_PROMPTS), caseNameField);

// An ending signal at a password prompt with part of an entry typed: once tavi's handler has
// run, and before the signal ends it, tavi's memory (what the signal's core dump holds) keeps
// nothing of the entry typed so far, nor a first new password waiting to be typed again, nor
// the transport key set password holds through its prompts.
class ShellPtySignalAtPromptNet : public ShellPtyNoCoreNet,
                                  public ::testing::WithParamInterface<std::tuple<PasswordPromptCase, int>> {
protected:
    void SetUp() override {
        ShellPtyNoCoreNet::SetUp();
        secrets.set(ReceiverSecrets::TRANSPORT_KEY_VARIABLE, TRANSPORT_KEY_HEX);
    }

    SecretsEnvironment secrets;
};

TEST_P(ShellPtySignalAtPromptNet, LeavesNothingOfTheEntryForACoreDump) {
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    const auto& [c, ending] = GetParam();
    startAtPrompt(c);
    shell->type(reversed(TYPED_SO_FAR_BACKWARDS));

    // Each is there before the signal, so the scans after it can tell.
    const std::string pid = std::to_string(shell->pid());
    std::vector<std::pair<const char*, std::string>> held = {{"the entry typed so far", TYPED_SO_FAR_BACKWARDS}};
    if (c.firstNewPasswordTyped) {
        held.emplace_back("the first new password", FIRST_NEW_PASSWORD_BACKWARDS);
    }
    if (c.keyHeld) {
        held.emplace_back("the transport key", transportKeyBackwards());
    }
    for (const auto& [what, backwards] : held) {
        ASSERT_TRUE(heldSoon(pid, backwards)) << what << " before the signal";
    }
    {
        HandledSignalStop stop(shell->pid(), ending);
        ASSERT_TRUE(stop.stopped()) << shell->output();
        for (const auto& [what, backwards] : held) {
            EXPECT_EQ(findReversedInMemory(pid, backwards.data(), backwards.size()).description(), "none") << what;
        }
    }
    const int status = shell->waitForExit();
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == ending)
        << "wait status " << status << ", output:\n" << shell->output();
    EXPECT_TRUE(sameTerminalSettings(shell->settingsBefore(), shell->settingsNow()));
}

INSTANTIATE_TEST_SUITE_P(Prompts, ShellPtySignalAtPromptNet,
                         ::testing::Combine(::testing::ValuesIn(PASSWORD_PROMPTS),
                                            ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + sigabbrev_np(std::get<1>(info.param));
                         });

// tavi stopped at a prompt and continued, as the foreground job of a job-control shell that
// sets its own terminal mode while the job is stopped and gives the terminal back on fg: once
// tavi runs again its own mode is set again, so that an entry at a password prompt is still
// not echoed and a line at the shell's prompt is shown once, by the shell's editor. A stop
// tavi can see (SIGTSTP) also puts the terminal back as tavi found it for the time it is stopped.
// The same under a real interactive bash, with bg before fg and a start in the background:
// ShellPtyJobControlNetTest.cpp.
struct StoppedPromptCase {
    const char* name;
    StartedWith start;
    const char* command;       // typed at the shell prompt; none when the start prompts
    const char* prompt;        // none: the shell's own prompt
    const char* typedBefore;   // before the stop
    const char* typedAfter;    // after the resumption, ending the entry with a line end
    std::vector<Entry> then;
    const char* done;          // once the entry has been taken; none: the shell's prompt
};

struct Stop {
    const char* name;
    int signal;
    const char* key;  // the terminal's suspend key raises it; else it is sent
};

const StoppedPromptCase STOPPED_PROMPTS[] = {
    {"CommandLineLogin", StartedWith::THE_ADDRESS, nullptr, "Password: ", "sec", "ret\n", {}, nullptr},
    {"NewPassword", StartedWith::THE_LOGIN_SWITCHES, "set password", "New password: ", "q9z", "k7m\n",
     {{"Re-enter new password: ", "q9zk7m\n"}}, "Password changed successfully."},
    {"ShellPrompt", StartedWith::THE_LOGIN_SWITCHES, nullptr, nullptr, "show ver", "sion\n", {}, "TAVI Version"},
};

const Stop STOPS[] = {
    {"KillTstp", SIGTSTP, nullptr},
    {"KillStop", SIGSTOP, nullptr},
    {"SuspendKey", SIGTSTP, "\x1a"},
};

// The suspend key stops only the shell's own line: at a password prompt it is no key at all.
std::vector<std::tuple<StoppedPromptCase, Stop>> stoppedPromptCases() {
    std::vector<std::tuple<StoppedPromptCase, Stop>> cases;
    for (const StoppedPromptCase& prompt : STOPPED_PROMPTS) {
        for (const Stop& stop : STOPS) {
            if (stop.key == nullptr || prompt.prompt == nullptr) {
                cases.emplace_back(prompt, stop);
            }
        }
    }
    return cases;
}

class ShellPtyStoppedPromptNet : public ShellPtyLoginNet,
                                 public ::testing::WithParamInterface<std::tuple<StoppedPromptCase, Stop>> {};

// How many times the text is in the output between two positions.
size_t shownBetween(const std::string& output, const std::string& text, size_t from, size_t to) {
    size_t count = 0;
    for (size_t at = output.find(text, from); at != std::string::npos && at + text.size() <= to;
         at = output.find(text, at + 1)) {
        ++count;
    }
    return count;
}

TEST_P(ShellPtyStoppedPromptNet, TheModeComesBackOnResumption) {
    const auto& [c, stop] = GetParam();
    size_t at = startWith(c.start, c.command, ShellPty::Session::FOREGROUND_JOB);
    const std::string prompt = c.prompt != nullptr ? c.prompt : loggedInPrompt();
    const size_t promptAt = at = expectOutput(prompt, at);
    shell->type(c.typedBefore);
    if (c.prompt == nullptr) {
        at = expectOutput(c.typedBefore, at);  // the editor's echo
    }
    shell->signalWhenWaiting(0);  // no signal: only the wait until tavi waits for a key
    const struct termios during = shell->settingsNow();
    ASSERT_FALSE(sameTerminalSettings(shell->settingsBefore(), during)) << "tavi's own mode";

    if (stop.key != nullptr) {
        shell->type(stop.key);
    } else {
        kill(shell->pid(), stop.signal);
    }
    ASSERT_TRUE(shell->waitUntilStopped()) << shell->output();
    if (stop.signal == SIGTSTP) {
        EXPECT_TRUE(sameTerminalSettings(shell->settingsBefore(), shell->settingsNow()))
            << "while stopped, the terminal as tavi found it";
    }
    ASSERT_TRUE(shell->setSettings(shell->settingsBefore()));  // the calling shell's own mode
    const size_t resumedAt = shell->output().size();
    kill(shell->pid(), SIGCONT);
    shell->signalWhenWaiting(0);
    for (int tries = 0; tries < 200 && !sameTerminalSettings(during, shell->settingsNow()); ++tries) {
        usleep(10000);
    }
    EXPECT_TRUE(sameTerminalSettings(during, shell->settingsNow())) << "tavi's mode again";

    shell->type(c.typedAfter);
    for (const Entry& entry : c.then) {
        at = expectOutput(entry.prompt, at);
        shell->type(entry.keys);
    }
    const std::string done = c.done != nullptr ? c.done : loggedInPrompt();
    const size_t doneAt = expectOutput(done, at) - done.size();
    const std::string typedAfter(c.typedAfter, strlen(c.typedAfter) - 1);
    const std::string& output = shell->output();
    if (c.prompt == nullptr) {
        EXPECT_EQ(shownBetween(output, typedAfter, resumedAt, doneAt), 1u) << output.substr(resumedAt);
    } else {
        EXPECT_EQ(output.find(c.typedBefore, promptAt), std::string::npos) << output.substr(promptAt);
        EXPECT_EQ(output.find(typedAfter, promptAt), std::string::npos) << output.substr(promptAt);
    }
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Stops, ShellPtyStoppedPromptNet, ::testing::ValuesIn(stoppedPromptCases()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// Once a new password has gone to the receiver, tavi holds neither the entry (the receiver
// object keeps its first 8 characters, with which it signs every later message) nor the key it
// travelled under.
TEST_F(ShellPtyLoginNet, NoCopyOfTheNewPasswordNorOfTheKeyStaysAfterTheChange) {
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    SecretsEnvironment secrets;
    secrets.set(ReceiverSecrets::TRANSPORT_KEY_VARIABLE, TRANSPORT_KEY_HEX);
    start({"-ip", sim->address(), "-pw", PASSWORD});
    size_t at = expectOutput(loggedInPrompt());
    shell->type("set password\n");
    const std::string entry = reversed(FIRST_NEW_PASSWORD_BACKWARDS);
    at = expectOutput("New password: ", at);
    shell->type(entry + "\n");
    at = expectOutput("Re-enter new password: ", at);
    shell->type(entry + "\n");
    at = expectOutput("Password changed successfully.", at);
    expectOutput(loggedInPrompt(), at);
    EXPECT_EQ(sim->snapshot().password, entry.substr(0, 8));

    const std::string pid = std::to_string(shell->pid());
    shell->signalWhenWaiting(0);  // no signal: only the wait until tavi waits for a key
    const std::string key = transportKeyBackwards();
    EXPECT_EQ(descriptionOf(copiesBesidesTheKeptPart(pid, FIRST_NEW_PASSWORD_BACKWARDS, entry.size(), 8)), "");
    const std::vector<SecretCopy> kept = copiesOfReversedInMemory(pid, FIRST_NEW_PASSWORD_BACKWARDS + 1, 8);
    EXPECT_EQ(kept.size(), 1u) << "the receiver object's copy alone:\n" << descriptionOf(kept);
    EXPECT_EQ(findReversedInMemory(pid, key.data(), key.size()).description(), "none");
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

// With standard error sent to a file, each password prompt still shows on the terminal, as
// getpass shows it, and so does the line end after the entry; nothing of it goes to the file.
struct RedirectedPromptCase {
    const char* name;
    StartedWith start;
    const char* command;  // typed at the shell prompt; none when the start prompts
    const char* prompt;
};

void PrintTo(const RedirectedPromptCase& c, std::ostream* os) {
    *os << c.name;
}

class ShellPtyRedirectedPromptNet : public ShellPtyLoginNet,
                                    public ::testing::WithParamInterface<RedirectedPromptCase> {
protected:
    ScratchFolder folder{"prompts"};
};

TEST_P(ShellPtyRedirectedPromptNet, ThePromptShowsOnTheTerminal) {
    const RedirectedPromptCase& c = GetParam();
    const std::string errors = folder.fileHolding("errors.log", "");
    ASSERT_FALSE(errors.empty());
    std::vector<std::string> arguments;
    if (c.start == StartedWith::THE_ADDRESS) {
        arguments = {sim->address()};
    } else if (c.start == StartedWith::THE_LOGIN_SWITCHES) {
        arguments = {"-ip", sim->address(), "-pw", PASSWORD};
    }
    shell.reset(new ShellPty(arguments, STDERR_FILENO, errors));
    ASSERT_TRUE(shell->started());
    const std::string shellPrompt = c.start == StartedWith::THE_LOGIN_SWITCHES ? loggedInPrompt() : SHELL_PROMPT;
    size_t at = 0;
    if (c.command != nullptr) {
        at = expectOutput(shellPrompt);
        shell->type(c.command + std::string(c.start == StartedWith::NOTHING ? " " + sim->address() : "") + "\n");
    }
    at = expectOutput(c.prompt, at);
    shell->type(CTRL_C);
    at = expectOutput(onTerminal("\n"), at);
    expectOutput(shellPrompt, at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
    EXPECT_EQ(readFile(errors), "");
}

INSTANTIATE_TEST_SUITE_P(Prompts, ShellPtyRedirectedPromptNet,
                         ::testing::ValuesIn(std::vector<RedirectedPromptCase>{
                             {"Login", StartedWith::NOTHING, "login", "Password: "},
                             {"CommandLineLogin", StartedWith::THE_ADDRESS, nullptr, "Password: "},
                             {"NewPassword", StartedWith::THE_LOGIN_SWITCHES, "set password", "New password: "},
                         }),
                         caseNameField);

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
    EXPECT_EQ(shell->output().find("TAVI Utility"), std::string::npos);
    EXPECT_TRUE(sameTerminalSettings(shell->settingsBefore(), shell->settingsNow()));
}

TEST_F(ShellPtyLoginNet, FiltersSelectTheLinesOfTheDisplays) {
    start({"-ip", sim->address(), "-pw", PASSWORD});
    size_t at = expectOutput(loggedInPrompt());
    const std::string mac = macOf(sim->tables().mac);
    const std::string deviceMac = std::string("\tMAC Address:\t") + mac + "\n";
    const std::string dsp = "\tDSP Firmware:\tVer. 4, Rev. 8\n";
    const std::string fpga = "\tFPGA Firmware:\tVer. 3, Rev. 1\n";
    const std::string lanMac = std::string("\tReceiver MAC Address:\t\t") + mac + "\n";
    const std::string ip = "\tReceiver IP:\t\t\t" + sim->address() + "\n";
    const std::string mask = "\tReceiver Subnet Mask:\t\t255.0.0.0\n";
    const std::string gateway = "\tDefault Gateway IP address:\t127.0.0.1\n";
    const std::string unicast = "\tUnicast Status Destination:\t0.0.0.0:0\n";
    const std::string broadcast = "\tBroadcast Status Port:\t\t6516\n";
    const std::string igmp = "\tIGMP:\t\t\t\tOFF \n";
    const std::string packets = "\tEthernet Packets out since boot: 0\n";
    // The count is the engine's own line, ended with "\r\n".
    const struct {
        const char* line;
        std::string shown;
    } cases[] = {
        {"show device | include MAC", deviceMac},
        {"show device | exclude Firmware", "\n\tDevice Type:\tK62\n" + deviceMac},
        {"show device | grep -v ^$", "\tDevice Type:\tK62\n" + deviceMac + dsp + fpga},
        {"show device | egrep \"(DSP|FPGA) Firm\"", dsp + fpga},
        {"show device | begin MAC", deviceMac + dsp + fpga},
        {"show device | between Type MAC", "\tDevice Type:\tK62\n" + deviceMac},
        {"show device | count", "4\r\n"},
        {"show lan | include Receiver", lanMac + ip + mask},
        {"show lan | exclude Receiver", "\n\tNetwork Interface Settings:\n\n" + gateway + unicast + broadcast + igmp +
                                            "\n" + packets},
        {"show lan | grep -i igmp", igmp},
        {"show lan | egrep \"Port|Gateway\"", gateway + broadcast},
        {"show lan | begin IGMP", igmp + "\n" + packets},
        {"show lan | between Mask Unicast", mask + gateway + unicast},
        {"show lan | count", "9\r\n"},
        {"show lan | include Receiver | count", "3\r\n"},
    };
    for (const auto& c : cases) {
        shell->type(std::string(c.line) + "\n");
        at = expectOutput(c.line + onTerminal("\r\n" + c.shown + "\r\n") + loggedInPrompt(), at);
    }
    // Without a filter the display is whole again.
    shell->type("show lan\n");
    at = expectOutput(onTerminal("\r\n\n\tNetwork Interface Settings:\n\n" + lanMac + ip), at);
    at = expectOutput(loggedInPrompt(), at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

// The shell's receiver list, inside a network of this test's own.
class ShellPtyListBroadcastNet : public ShellPtyNet {
protected:
    void SetUp() override {
        ENTER_OWN_NETWORK_TO_BROADCAST();
        KTabSimConfig config;
        config.model = KTabSimModel::byName("K62");
        config.password = PASSWORD;
        config.listenBroadcastDiscovery = true;
        sim.reset(new SimulatedK62Receiver(config));
        ASSERT_TRUE(sim->start()) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim));
        sim->startPeriodicStatus("255.255.255.255", 6516, STATUS_INTERVAL_MS);
    }

    // Lists the receivers and answers the choice with the keys; answers the position after it.
    size_t listAndChoose(const std::string& keys) {
        size_t at = expectOutput(SHELL_PROMPT);
        shell->type("list\n");
        at = expectOutput(onTerminal("\n1. K62\tIP address: " + sim->address() + "\tMAC: 02-47-19-"), at, LIST_WAIT_MS);
        at = expectOutput(onTerminal("\nSelect receiver by number to connect to or 0 to exit: "), at);
        shell->type(keys);
        return at;
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

// The choice is typed as a line is: echoed, the erase key taking back a character.
TEST_F(ShellPtyListBroadcastNet, AReceiverChosenFromTheListIsLoggedInto) {
    start();
    size_t at = listAndChoose("2\x7f" "1\n");
    at = expectOutput("2\b \b1" + onTerminal("\r\n"), at);
    at = expectOutput("Password: ", at);
    shell->type(std::string(PASSWORD) + "\n");
    expectOutput("TAVI " + sim->address() + "> ", at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
}

TEST_F(ShellPtyListBroadcastNet, AChoiceOutsideTheListIsRefusedAndLogsIntoNone) {
    start();
    size_t at = listAndChoose("3\n");
    at = expectOutput(onTerminal("3\r\n\nInvalid receiver number.  Must be a number from 0 to 1.\n\r\n") + SHELL_PROMPT,
                      at);
    shell->type("exit\n");
    expectEndedAndTerminalRestored();
    EXPECT_EQ(shell->output().find("Password: "), std::string::npos);
}

}  // namespace

namespace {

// The table commands typed at the shell of a receiver that keeps the lists.
class ShellPtyTablesNet : public ShellPtyNet {
protected:
    void SetUp() override {
        KTabSimConfig config;
        config.model = KTabSimModel::byName("K62M20");
        config.password = PASSWORD;
        sim.reset(new SimulatedK62Receiver(config));
        ASSERT_TRUE(sim->start()) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim));
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

TEST_F(ShellPtyTablesNet, MapPidShowMapAndAddCamRunAndTheQuestionMarkListsTheAddCommands) {
    start({"-ip", sim->address(), "-pw", PASSWORD});
    const std::string prompt = "TAVI " + sim->address() + "> ";
    size_t at = expectOutput(prompt);
    shell->type("ma p 239.1.1.1 1234 100 101\n");
    at = expectOutput(onTerminal("PID mapped successfully.\nPID mapped successfully.\n"), at);
    at = expectOutput(prompt, at);
    shell->type("show map\n");
    at = expectOutput(onTerminal("\n\t   Destination\t\t\t\tPIDs\n\n\t239.1.1.1:1234" + std::string(8, ' ') +
                                 " 100\t 101\t\n"),
                      at);
    at = expectOutput(prompt, at);
    shell->type("add cam 5 6\n");
    at = expectOutput(onTerminal("Program number added to CAM processing list.\n"
                                 "Program number added to CAM processing list.\n"),
                      at);
    at = expectOutput(prompt, at);
    EXPECT_EQ(sim->tables().caPrograms[0], 5);
    EXPECT_EQ(sim->tables().caPrograms[1], 6);
    EXPECT_EQ(sim->tables().pidRoutes[1].pidWord, 101);
    shell->type("add ?");
    at = expectOutput("Commands available:", at);
    // The whole tree comes first, a page at a time; any key shows the next page.
    // A listing that never ends its paging fails here, not at ctest's limit.
    int pages = 0;
    for (size_t more = shell->waitFor("-- More --", at, 2000); more != std::string::npos && pages < 50;
         more = shell->waitFor("-- More --", at, 2000), ++pages) {
        at = more;
        shell->type(" ");
    }
    ASSERT_LT(pages, 50) << shell->output();
    size_t pat = expectOutput("  pat ", at);
    size_t cam = expectOutput("  cam ", pat);
    size_t video = expectOutput("  video ", cam);
    expectOutput("  dprogram ", video);
    // Ctrl-U drops what the listing left on the line.
    shell->type("\x15" "exit\n");
    expectEndedAndTerminalRestored();
}

}  // namespace
