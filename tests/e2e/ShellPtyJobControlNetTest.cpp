// tavi as a job of an interactive bash on a pseudo-terminal, run with bash's own job control as
// a user runs it: started in the background with "&", stopped by `kill -TSTP`, continued in the
// background by `bg` and brought back by `fg`. Whatever bash did meanwhile, tavi reads each key
// in its own mode, built on the mode bash gives a foreground job (so that Enter ends a line and
// no key typed is echoed), never sets it while bash holds the terminal, and gives back at its
// end the mode bash expects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "E2ESupport.h"
#include "ShellPty.h"
#include "SimulatedK62Receiver.h"
#include "StartedK62Receiver.h"
#include "support/CaseNames.h"
#include "support/NoIgnoredSignals.h"

namespace {

const char PASSWORD[] = "secret";
// What a terminal sends for the Enter key; the terminal's mode makes a line end of it, or not.
const char ENTER[] = "\r";
const char BASH_PROMPT[] = "bash$ ";
const int WAIT_MS = 10000;
// How long tavi has, once bash gives it the terminal, to read its next key in its own mode.
const int RESUMPTION_MS = 3000;

// The keys typed at a password prompt through the stops: none of these letters is in any text
// that bash or tavi writes on the way (job reports, prompts, messages), so that an echo of one
// would show.
const char ENTRY_KEYS[] = "QXZJWKMYBCEFGHLO";

// Where tavi reads its next key, and so the mode it reads in.
enum class Reader { SECRET_LINE, SHELL_LINE };

// tavi's mode over the one bash gives a foreground job: key by key without echo, and at a
// password prompt without the signal keys too (they are the reader's own keys there).
struct termios taviMode(const struct termios& found, Reader reader) {
    struct termios mode = found;
    mode.c_lflag &= ~tcflag_t(ICANON | ECHO | (reader == Reader::SECRET_LINE ? ISIG : 0));
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

// A K62 receiver, and an interactive bash on a terminal of its own, at its first prompt.
class ShellPtyJobControlNet : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startAll(PASSWORD)); }

    void startAll(const std::string& password) {
        ASSERT_NO_FATAL_FAILURE(startK62Receiver(sim, password));
        {
            NoIgnoredSignals asFromALogin;
            bash = ShellPty::interactiveBash();
        }
        ASSERT_TRUE(bash->started());
        ASSERT_TRUE(expect(BASH_PROMPT));
        bashOwnMode = bash->settingsNow();
        // Readline's: Enter comes as a carriage return, which tavi's readers do not end a line
        // with. tavi must not build on it.
        ASSERT_FALSE(bashOwnMode.c_iflag & ICRNL) << "bash at its prompt, in readline's mode";
        jobMode = bash->settingsBefore();
        ASSERT_TRUE(jobMode.c_iflag & ICRNL);
        givenToCommands = modeGivenToCommands();
    }

    void TearDown() override {
        if (bash) {
            bash->stop();
        }
    }

    // Waits for the text after what was seen so far, and moves past it.
    bool expect(const std::string& text, int timeoutMs = WAIT_MS) {
        const size_t after = bash->waitFor(text, at, timeoutMs);
        if (after == std::string::npos) {
            ADD_FAILURE() << "waited for \"" << text << "\" (" << bash->jobsDescribed() << ") in:\n"
                          << bash->output().substr(seenFrom);
            return false;
        }
        at = after;
        return true;
    }

    // Has bash wait for tavi, stopped in the background, and answers whether bash then holds it
    // stopped, as fg, which continues only a stopped job, needs. bash learns of a stop as SIGCHLD
    // comes, and may miss one that comes right after the continue of bg (any job that touches
    // its terminal as it is continued shows it under load): the kernel keeps the stop to report,
    // but bash at its prompt never asks for it, and `jobs` says Running on. `wait` asks for it,
    // and comes back at once for a job that is stopped.
    bool bashKnowsTaviStopped() {
        if (!atBash("wait " + std::to_string(tavi))) {
            return false;
        }
        const size_t from = at;
        if (!atBash("jobs")) {
            return false;
        }
        if (bash->output().find("Stopped", from) < at) {
            return true;
        }
        ADD_FAILURE() << "bash does not hold the job stopped (" << bash->jobsDescribed() << "):\n"
                      << bash->output().substr(seenFrom);
        return false;
    }

    // Types a command line at bash's prompt and waits for the prompt after it.
    bool atBash(const std::string& line) {
        bash->type(line + ENTER);
        return expect(line) && expect(BASH_PROMPT);
    }

    // Waits until the condition holds (timeoutMs at most), reading the terminal meanwhile.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = WAIT_MS) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            bash->readWritten();
            if (condition()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    char taviState() const { return bash->jobState(); }
    long long taviRead() const { return bash->jobBytesRead(); }
    // Types a key and waits until tavi has read it, so that no stop after it leaves the key to
    // bash.
    bool typeToTavi(const std::string& key) {
        const long long before = taviRead();
        bash->type(key);
        return before >= 0 && waitUntil([&] { return taviRead() >= before + static_cast<long long>(key.size()); });
    }
    bool taviHoldsTheTerminal() const { return bash->foregroundGroup() == tavi; }
    bool modeIs(const struct termios& mode) const { return sameTerminalSettings(bash->settingsNow(), mode); }

    // tavi waits for a key in the foreground, in its mode, with every key typed read.
    bool waitingForAKey(Reader reader, int timeoutMs = RESUMPTION_MS) {
        const struct termios mode = taviMode(jobMode, reader);
        return waitUntil(
            [&] { return taviState() == 'S' && taviHoldsTheTerminal() && modeIs(mode) && bash->typedNotRead() == 0; },
            timeoutMs);
    }

    // What `stty -g` says at bash's prompt: the mode bash gives the commands it runs.
    std::string modeGivenToCommands() {
        const size_t from = at;
        if (!atBash("stty -g")) {
            return "";
        }
        const std::string& out = bash->output();
        const size_t begin = out.find('\n', from);
        const size_t end = begin == std::string::npos ? begin : out.find('\r', begin + 1);
        return end == std::string::npos ? "" : out.substr(begin + 1, end - begin - 1);
    }

    // Starts tavi by the command line (ending in "&" for the background) and finds it.
    bool startTavi(const std::string& line) {
        seenFrom = at;
        bash->type(line + ENTER);
        tavi = bash->jobStarted();
        return tavi > 0;
    }

    std::string loggedInPrompt() const { return "TAVI " + sim->address() + "> "; }

    // Ends tavi's shell by "exit" and waits for bash's prompt after it; then the mode bash gives
    // its commands is the one before tavi.
    void exitAndExpectTheModeGivenBack() {
        bash->type(std::string("exit") + ENTER);
        EXPECT_TRUE(bash->jobEnded()) << bash->output().substr(seenFrom);
        EXPECT_TRUE(expect(BASH_PROMPT));
        EXPECT_EQ(modeGivenToCommands(), givenToCommands) << "the mode tavi gave back";
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
    std::unique_ptr<ShellPty> bash;
    struct termios bashOwnMode {};  // readline's, at bash's prompt
    struct termios jobMode {};      // what bash gives a foreground job
    std::string givenToCommands;    // stty -g of it
    pid_t tavi = -1;
    size_t at = 0;
    size_t seenFrom = 0;  // the output shown on a failure starts here
};

// Item 1: tavi started in the background stops as soon as it would take the terminal, before it
// looks at the mode (bash's own, readline's, at that time); after fg it builds on the mode bash
// gives a foreground job, so that Enter ends the entry and the line.
struct BackgroundStartCase {
    const char* name;
    bool loginSwitches;  // -ip and -pw, else the address alone
    Reader reader;       // at the first prompt after fg
    const char* keys;    // typed there; none: the password
    const char* done;    // shown once Enter is taken; none: the shell's prompt, logged in
};

void PrintTo(const BackgroundStartCase& c, std::ostream* os) {
    *os << c.name;
}

class ShellPtyBackgroundStartNet : public ShellPtyJobControlNet,
                                   public ::testing::WithParamInterface<BackgroundStartCase> {};

TEST_P(ShellPtyBackgroundStartNet, AfterFgEnterIsTakenAndNothingIsEchoed) {
    const BackgroundStartCase& c = GetParam();
    const std::string arguments = c.loginSwitches ? "-ip " + sim->address() + " -pw " + PASSWORD : sim->address();
    ASSERT_TRUE(startTavi("tavi " + arguments + " &"));
    ASSERT_TRUE(expect(BASH_PROMPT));
    ASSERT_TRUE(waitUntil([&] { return taviState() == 'T'; })) << "stopped as a background job at the terminal";
    ASSERT_TRUE(bashKnowsTaviStopped());
    EXPECT_TRUE(modeIs(bashOwnMode)) << "nothing set from the background";

    bash->type(std::string("fg") + ENTER);
    ASSERT_TRUE(expect("tavi " + arguments));
    const std::string prompt = c.reader == Reader::SECRET_LINE ? "Password: " : loggedInPrompt();
    ASSERT_TRUE(expect(prompt));
    const size_t promptAt = at;
    EXPECT_TRUE(waitingForAKey(c.reader)) << "tavi's mode, built on the one bash gives a foreground job";
    bash->type(std::string(c.keys != nullptr ? c.keys : PASSWORD) + ENTER);
    ASSERT_TRUE(expect(c.done != nullptr ? c.done : loggedInPrompt(), RESUMPTION_MS)) << "Enter taken";
    if (c.keys == nullptr) {
        EXPECT_EQ(bash->output().find(PASSWORD, promptAt), std::string::npos) << "the password is not echoed";
    } else {
        // The shell's editor shows the line once.
        EXPECT_EQ(bash->output().find(c.keys, promptAt), promptAt) << bash->output().substr(promptAt);
    }
    exitAndExpectTheModeGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Starts, ShellPtyBackgroundStartNet,
                         ::testing::ValuesIn(std::vector<BackgroundStartCase>{
                             {"CommandLineLogin", false, Reader::SECRET_LINE, nullptr, nullptr},
                             {"LoginSwitches", true, Reader::SHELL_LINE, "show device", "Device Type:"},
                         }),
                         caseNameField);

// Item 2: kill -TSTP, bg, fg at a prompt, again and again. After bg nothing gives tavi the
// terminal's mode back but tavi itself: bash's fg continues only a job that is stopped. Each
// round ends with a key typed in tavi's mode, which has to be set again whatever the timing of
// bash and tavi was; a round that would leave bash's mode (the entry echoed, the shell's line
// shown twice, Enter as a carriage return) fails, and so does the run after it.
const int ROUNDS = 32;

struct RoundsCase {
    const char* name;
    bool loginSwitches;       // -ip and -pw, else the address alone
    const char* command;      // typed at tavi's shell prompt first; none
    const char* entryBefore;  // entered at the first prompt of "set password"; none
    const char* prompt;       // where the rounds are; none: the shell's prompt, logged in
    Reader reader;
    const char* entryAfter;   // entered at the next prompt after the rounds; none
    const char* done;         // shown once the line is taken; none: the shell's prompt, logged in
};

void PrintTo(const RoundsCase& c, std::ostream* os) {
    *os << c.name;
}

// The keys of the rounds: one entry key each at a password prompt, one character each of a
// command line at the shell's (blanks before "show version", which the shell passes over).
std::string roundKeys(Reader reader) {
    std::string keys;
    for (int round = 0; round < ROUNDS; ++round) {
        keys += ENTRY_KEYS[round % (sizeof ENTRY_KEYS - 1)];
    }
    if (reader == Reader::SHELL_LINE) {
        const std::string line = "show version";
        keys = std::string(ROUNDS - line.size(), ' ') + line;
    }
    return keys;
}

// What the receiver keeps of an entry: its first 8 characters.
std::string kept(const std::string& entry) {
    return entry.substr(0, 8);
}

class ShellPtyStopBgFgNet : public ShellPtyJobControlNet, public ::testing::WithParamInterface<RoundsCase> {
protected:
    // The login of tavi <address> is the entry of the rounds.
    void SetUp() override {
        const RoundsCase& c = GetParam();
        const bool loginAtTheRounds = !c.loginSwitches && c.prompt != nullptr;
        ASSERT_NO_FATAL_FAILURE(startAll(loginAtTheRounds ? kept(roundKeys(c.reader)) : PASSWORD));
    }
};

TEST_P(ShellPtyStopBgFgNet, EachKeyAfterFgIsReadInTaviMode) {
    const RoundsCase& c = GetParam();
    const std::string arguments = c.loginSwitches ? "-ip " + sim->address() + " -pw " + PASSWORD : sim->address();
    ASSERT_TRUE(startTavi("tavi " + arguments));
    if (c.command != nullptr) {
        ASSERT_TRUE(expect(loggedInPrompt()));
        bash->type(c.command + std::string(ENTER));
    }
    if (c.entryBefore != nullptr) {
        ASSERT_TRUE(expect("New password: "));
        bash->type(c.entryBefore + std::string(ENTER));
    }
    ASSERT_TRUE(expect(c.prompt != nullptr ? c.prompt : loggedInPrompt()));
    const size_t promptAt = at;
    const std::string keys = roundKeys(c.reader);
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        ASSERT_TRUE(waitingForAKey(c.reader)) << bash->output().substr(promptAt);
        kill(tavi, SIGTSTP);
        ASSERT_TRUE(waitUntil([&] { return taviState() == 'T'; }));
        ASSERT_TRUE(expect(BASH_PROMPT));
        ASSERT_TRUE(atBash("bg"));
        // tavi has taken the resumption: it waits for its key again in the background (and a
        // line typed at bash would wake it), or it is stopped again, and bash is to know it.
        ASSERT_TRUE(waitUntil([&] { return taviState() == 'S' || taviState() == 'T'; }));
        if (taviState() == 'T') {
            ASSERT_TRUE(bashKnowsTaviStopped());
        }
        bash->type(std::string("fg") + ENTER);
        ASSERT_TRUE(expect("fg"));
        ASSERT_TRUE(waitingForAKey(c.reader)) << "after fg, tavi's mode: " << bash->output().substr(promptAt);
        ASSERT_TRUE(typeToTavi(keys.substr(size_t(round), 1)));
    }
    if (c.reader == Reader::SHELL_LINE) {
        // Ctrl-L shows the line the shell holds: every key once.
        bash->type("\x0c");
        ASSERT_TRUE(expect(loggedInPrompt() + keys));
    }
    bash->type(ENTER);
    if (c.entryAfter != nullptr) {
        ASSERT_TRUE(expect("Re-enter new password: "));
        bash->type(c.entryAfter + std::string(ENTER));
    }
    ASSERT_TRUE(expect(c.done != nullptr ? c.done : loggedInPrompt())) << "Enter taken";
    if (c.reader == Reader::SECRET_LINE) {
        const std::string shown = bash->output().substr(promptAt, at - promptAt);
        EXPECT_EQ(shown.find_first_of(ENTRY_KEYS), std::string::npos) << "an entry key echoed: " << shown;
    }
    if (c.command != nullptr) {
        EXPECT_EQ(sim->snapshot().password, kept(keys));
    }
    if (c.done != nullptr) {
        ASSERT_TRUE(expect(loggedInPrompt()));
    }
    exitAndExpectTheModeGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Prompts, ShellPtyStopBgFgNet,
                         ::testing::ValuesIn(std::vector<RoundsCase>{
                             {"CommandLineLogin", false, nullptr, nullptr, "Password: ", Reader::SECRET_LINE, nullptr,
                              nullptr},
                             {"NewPassword", true, "set password", nullptr, "New password: ", Reader::SECRET_LINE,
                              "QXZJWKMY", "Password changed successfully."},
                             {"ReenteredPassword", true, "set password", "QXZJWKMY", "Re-enter new password: ",
                              Reader::SECRET_LINE, nullptr, "Password changed successfully."},
                             {"ShellPrompt", true, nullptr, nullptr, nullptr, Reader::SHELL_LINE, nullptr,
                              "TAVI Version"},
                         }),
                         caseNameField);

// Item 7's third fault: a resumption in the background (bg) must not set tavi's mode, which would
// take bash's own away from it (or, set before readline takes the terminal, become the mode bash
// gives its next commands). tavi stops again instead, and stays stopped, bash's mode untouched,
// until fg.
TEST_F(ShellPtyJobControlNet, AfterBgTaviStaysStoppedAndBashKeepsItsMode) {
    for (const Reader reader : {Reader::SECRET_LINE, Reader::SHELL_LINE}) {
        SCOPED_TRACE(reader == Reader::SECRET_LINE ? "at the password prompt" : "at the shell's prompt");
        if (reader == Reader::SECRET_LINE) {
            ASSERT_TRUE(startTavi("tavi " + sim->address()));
            ASSERT_TRUE(expect("Password: "));
        } else {
            bash->type(PASSWORD + std::string(ENTER));
            ASSERT_TRUE(expect(loggedInPrompt()));
        }
        ASSERT_TRUE(waitingForAKey(reader));
        kill(tavi, SIGTSTP);
        ASSERT_TRUE(waitUntil([&] { return taviState() == 'T'; }));
        ASSERT_TRUE(expect(BASH_PROMPT));
        ASSERT_TRUE(modeIs(bashOwnMode)) << "readline's mode at bash's prompt";
        // Its prompt after the line: bash has continued tavi.
        ASSERT_TRUE(atBash("bg"));
        ASSERT_TRUE(waitUntil([&] { return taviState() == 'T'; }, RESUMPTION_MS)) << "stopped again after bg";
        ASSERT_TRUE(bashKnowsTaviStopped());
        EXPECT_TRUE(modeIs(bashOwnMode)) << "bash's own mode after bg";
        // A command bash runs meanwhile gets the mode bash gives its commands, and tavi is left
        // as it was.
        EXPECT_EQ(modeGivenToCommands(), givenToCommands);
        EXPECT_EQ(taviState(), 'T') << "still stopped";
        EXPECT_TRUE(modeIs(bashOwnMode)) << "bash's own mode still";

        bash->type(std::string("fg") + ENTER);
        ASSERT_TRUE(expect("fg"));
        ASSERT_TRUE(waitingForAKey(reader)) << "after fg, tavi's mode";
    }
    exitAndExpectTheModeGivenBack();
}

}  // namespace
