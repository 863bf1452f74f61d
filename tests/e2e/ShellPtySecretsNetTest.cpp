// What of a password tavi's memory holds when a signal comes, read as the signal's core dump
// or a reader of /proc/<pid>/mem would read it: after a password change, at a password prompt
// for every signal that ends a run, and while a one-shot run waits with its -pw text. The
// kernel saves the whole register file in a signal's frame, so a secret the C library's string
// functions left in a vector register is written onto the stack by any signal, one tavi lives
// through (SIGCONT, as fg sends it) or one that ends it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "ReceiverSecrets.h"
#include "ShellPtyReceiver.h"
#include "support/CaseNames.h"
#include "support/HandledSignalStop.h"
#include "support/MemoryScan.h"
#include "support/NoCoreDumps.h"
#include "support/ProcessState.h"
#include "support/SecretsEnvironment.h"

namespace {

const char PASSWORD[] = "secret";
// The transport key a password change travels under, set for the run: not the built-in one,
// which tavi's own image holds.
const char TRANSPORT_KEY_HEX[] = "5d2e8b19c4a7f036e1b9d5724c8a0f63";

// Secrets backwards: a new password of all the 9 characters such an entry keeps, a -pw text
// twice as long as the 8 characters a receiver keeps, and 8 characters typed at a prompt.
const char NEW_PASSWORD_BACKWARDS[] = "Tq8Lm3Wz5";
const char LONG_PASSWORD_BACKWARDS[] = "C3bAwX2pZ7qKr5Hd";
// A -setpassword text, held until its switch runs; as long, since a switch's text is taken whole.
const char SWITCH_NEW_PASSWORD_BACKWARDS[] = "9vTq4LmWdR6sYk2J";
const char TYPED_BACKWARDS[] = "hY4nR8cV";
// A new password given on set password's line, longer than 16 characters: one freed unwiped
// keeps its tail, where the heap's own pointers overwrite one of 16 whole.
const char GIVEN_LONG_BACKWARDS[] = "wE5rNc8Tz2KqLv7Xb4Hy9Dm3";
const size_t KEPT = 8;
// The pieces looked for in a long text, beyond the first KEPT characters of it.
const size_t PIECE = 8;

// The string functions the C library picks for the processor, and those it picks where AVX-512
// is missing (glibc then uses xmm and ymm 0-15 where it used ymm16-31), for tavi's run.
struct StringFunctions {
    const char* name;
    const char* tunables;  // GLIBC_TUNABLES, or none
};

void PrintTo(const StringFunctions& c, std::ostream* os) {
    *os << c.name;
}

const StringFunctions STRING_FUNCTIONS[] = {
    {"ForTheProcessor", nullptr},
    {"WithoutAvx512", "glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW,-EVEX"},
};

// The C library's tunables for the programs started while this lives.
class TunablesForChildren {
public:
    explicit TunablesForChildren(const char* tunables) {
        const char* now = getenv(NAME);
        saved_ = now != nullptr ? std::optional<std::string>(now) : std::nullopt;
        if (tunables != nullptr) {
            setenv(NAME, tunables, 1);
        }
    }
    ~TunablesForChildren() {
        if (saved_) {
            setenv(NAME, saved_->c_str(), 1);
        } else {
            unsetenv(NAME);
        }
    }
    TunablesForChildren(const TunablesForChildren&) = delete;
    TunablesForChildren& operator=(const TunablesForChildren&) = delete;

private:
    static constexpr const char* NAME = "GLIBC_TUNABLES";
    std::optional<std::string> saved_;
};

// How long a test waits for what it looks for.
const int WAIT_MS = 10000;

// A run that a signal ends with a core dump writes none: the test reads the memory the core
// would hold.
class ShellPtySecretsNet : public ShellPtyReceiverTest {
protected:
    void SetUp() override { secrets.set(ReceiverSecrets::TRANSPORT_KEY_VARIABLE, TRANSPORT_KEY_HEX); }

    void startWith(const std::vector<std::string>& arguments, const char* tunables = nullptr) {
        TunablesForChildren forTavi(tunables);
        start(arguments);
        pid = std::to_string(shell->pid());
    }

    // Where tavi's memory holds the first `length` characters of `backwards`, read backwards.
    std::vector<SecretCopy> copiesOf(const std::string& backwards, size_t length) const {
        return copiesOfReversedInMemory(pid, backwards.data(), length);
    }
    std::vector<SecretCopy> copiesOf(const std::string& backwards) const { return copiesOf(backwards, backwards.size()); }

    // Where tavi's memory holds a text longer than KEPT characters, whole or its part beyond the
    // first KEPT: a wipe of those alone leaves that part.
    std::string copiesOfWholeOrTail(const std::string& backwards) const {
        return descriptionOf(copiesOf(backwards)) + descriptionOf(copiesOf(backwards, backwards.size() - KEPT));
    }

    // Where tavi's memory holds pieces of PIECE characters of a text, beyond its first KEPT: the
    // first few, and how many there are.
    std::string piecesBeyondTheKeptPart(const std::string& backwards) const {
        const size_t SHOWN = 4;
        std::vector<SecretCopy> pieces = copiesOfPiecesInMemory(pid, backwards.data(), backwards.size(), KEPT, PIECE);
        const size_t found = pieces.size();
        pieces.resize(std::min(found, SHOWN));
        return descriptionOf(pieces) + (found > SHOWN ? std::to_string(found) + " in all\n" : "");
    }

    // Where tavi's memory holds the second half of the transport key's text (a copy freed
    // unwiped keeps it) but in the environment it was given in, at the top of its stack.
    std::vector<SecretCopy> keyTextBeyondTheEnvironment() const {
        const std::string text = TRANSPORT_KEY_HEX;
        std::vector<SecretCopy> beyond;
        for (const SecretCopy& copy : copiesOf(std::string(text.rbegin(), text.rend()), text.size() / 2)) {
            if (copy.mapping.find("[stack]") == std::string::npos) {
                beyond.push_back(copy);
            }
        }
        return beyond;
    }

    // Whether tavi's memory holds it within a few seconds: keys typed reach it a moment later.
    bool heldSoon(const std::string& backwards) const {
        for (int tries = 0; tries < WAIT_MS / 10; ++tries) {
            if (!copiesOf(backwards).empty()) {
                return true;
            }
            usleep(10000);
        }
        return false;
    }

    void expectEndedBy(int signal) {
        const int status = shell->waitForExit();
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "wait status " << status << ", output:\n" << shell->output();
    }

    NoCoreDumps noCore;
    SecretsEnvironment secrets;
    std::string pid;
};

// A signal after set password, at the shell's prompt: SIGCONT, which tavi lives through (the
// memory is read once tavi waits for a key again), or SIGQUIT, which ends it with a core dump
// (read once its handler has run); or, while the change waits for a receiver that does not
// answer it, an ending signal or one tavi lives through (SIGCONT, SIGTSTP: the frame the
// kernel saved the registers in stays on the stack). Neither the entries nor the key they
// travelled under are left, but the receiver object's copy of the password's first 8
// characters, with which it signs once the change is acknowledged.
struct Reading {
    const char* name;
    int signal;
    bool answered;  // the receiver acknowledges the change before the signal
};

void PrintTo(const Reading& c, std::ostream* os) {
    *os << c.name;
}

const Reading READINGS[] = {
    {"Sigcont", SIGCONT, true},
    {"Sigquit", SIGQUIT, true},
    {"SigcontWhileTheChangeWaits", SIGCONT, false},
    {"SigtstpWhileTheChangeWaits", SIGTSTP, false},
    {"SigquitWhileTheChangeWaits", SIGQUIT, false},
    {"SigtermWhileTheChangeWaits", SIGTERM, false},
    {"SigintWhileTheChangeWaits", SIGINT, false},
    {"SighupWhileTheChangeWaits", SIGHUP, false},
    {"SigsegvWhileTheChangeWaits", SIGSEGV, false},
    {"SigabrtWhileTheChangeWaits", SIGABRT, false},
    {"Sigusr1WhileTheChangeWaits", SIGUSR1, false},
    {"SigrtminWhileTheChangeWaits", SIGRTMIN, false},
};

// How set password gets its new password: typed at its two prompts, or given on its line (the
// shell's copies of the line hold it too, and the echo of a line redrawn whole by Ctrl-L), of all
// the 9 characters an entry keeps or longer.
struct NewPasswordRoad {
    const char* name;
    const char* backwards;
    bool given;
    const char* lineEnd;
};

void PrintTo(const NewPasswordRoad& c, std::ostream* os) {
    *os << c.name;
}

const NewPasswordRoad ROADS[] = {
    {"Typed", NEW_PASSWORD_BACKWARDS, false, "\n"},
    {"Given", NEW_PASSWORD_BACKWARDS, true, "\n"},
    {"GivenLong", GIVEN_LONG_BACKWARDS, true, "\n"},
    {"GivenRedrawn", NEW_PASSWORD_BACKWARDS, true, "\x0c\n"},
};

class ShellPtySecretsAfterChangeNet
    : public ShellPtySecretsNet,
      public ::testing::WithParamInterface<std::tuple<Reading, NewPasswordRoad, StringFunctions>> {
protected:
    // Sends a signal tavi lives through and waits until its handler has run and tavi waits again.
    void liveThrough(int signal) {
        kill(shell->pid(), signal);
        for (int tries = 0; tries < WAIT_MS / 10 && signalPending(pid, signal); ++tries) {
            usleep(10000);
        }
        shell->signalWhenWaiting(0);
    }
};

TEST_P(ShellPtySecretsAfterChangeNet, NoCopyOfTheNewPasswordNorOfTheKeyIsLeftByTheSignal) {
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    const auto& [reading, road, functions] = GetParam();
    ASSERT_NO_FATAL_FAILURE(startReceiver(PASSWORD));
    if (!reading.answered) {
        SimFaults silent;
        silent.silent = true;
        sim->setFaults(ktabport::SET_PASSWORD, silent);
    }
    ASSERT_NO_FATAL_FAILURE(startWith({"-ip", sim->address(), "-pw", PASSWORD}, functions.tunables));
    size_t at = expectOutput(loggedInPrompt());
    const std::string backwards = road.backwards;
    const std::string entry = reversed(backwards);
    if (road.given) {
        shell->type("set password " + entry + road.lineEnd);
    } else {
        shell->type("set password\n");
        at = expectOutput("New password: ", at);
        shell->type(entry + "\n");
        at = expectOutput("Re-enter new password: ", at);
        shell->type(entry + "\n");
    }
    if (reading.answered) {
        at = expectOutput("Password changed successfully.", at);
        expectOutput(loggedInPrompt(), at);
        ASSERT_EQ(sim->snapshot().password, entry.substr(0, KEPT));
    } else {
        ASSERT_TRUE(sim->waitForReceived(ktabport::SET_PASSWORD, 1, WAIT_MS)) << shell->output();
    }

    shell->signalWhenWaiting(0);  // no signal: only the wait until tavi waits for a key or an answer
    std::optional<HandledSignalStop> stop;
    const bool livedThrough = reading.signal == SIGCONT || reading.signal == SIGTSTP;
    if (livedThrough) {
        liveThrough(reading.signal);
    } else {
        stop.emplace(shell->pid(), reading.signal);
        ASSERT_TRUE(stop->stopped()) << shell->output();
    }
    const std::vector<SecretCopy> keys = copiesOf(bytesBackwards(TRANSPORT_KEY_HEX));
    EXPECT_EQ(descriptionOf(keyTextBeyondTheEnvironment()), "") << "the transport key's text";
    if (livedThrough && !reading.answered) {
        // The change still holds the entry and its key, each in a buffer of its own.
        EXPECT_EQ(keys.size(), 1u) << "the key's own buffer alone:\n" << descriptionOf(keys);
        return;
    }
    EXPECT_EQ(descriptionOf(copiesBesidesTheKeptPart(pid, backwards.data(), backwards.size(), KEPT)), "")
        << "the entry";
    EXPECT_EQ(piecesBeyondTheKeptPart(backwards), "") << "a piece of the entry";
    const std::vector<SecretCopy> kept = copiesOf(backwards.substr(backwards.size() - KEPT), KEPT);
    // Unacknowledged, the change holds it in the record it would keep, if anywhere.
    EXPECT_TRUE(reading.answered ? kept.size() == 1 : kept.size() <= 1)
        << "the receiver object's copy alone:\n" << descriptionOf(kept);
    EXPECT_EQ(descriptionOf(keys), "") << "the transport key";
    if (stop) {
        stop.reset();
        expectEndedBy(reading.signal);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, ShellPtySecretsAfterChangeNet,
                         ::testing::Combine(::testing::ValuesIn(READINGS), ::testing::ValuesIn(ROADS),
                                            ::testing::ValuesIn(STRING_FUNCTIONS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name +
                                    std::get<2>(info.param).name;
                         });

// A new password given on set password's line far longer than the receiver keeps, which
// standard input reads in several fills of its buffer: once the command has returned, and after
// a later command, nothing of it is left (the pieces it would leave on the heap are large enough
// for a scan to tell), and history does not show it.
class ShellPtyLongGivenPasswordNet : public ShellPtySecretsNet, public ::testing::WithParamInterface<size_t> {};

TEST_P(ShellPtyLongGivenPasswordNet, LeavesNoPieceOnceTheCommandHasReturned) {
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    // Backwards from the start, and in no pattern that repeats its first KEPT characters.
    const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string backwards;
    for (uint32_t state = 20260101; backwards.size() < GetParam();) {
        state = state * 1664525 + 1013904223;
        backwards += LETTERS[(state >> 24) % (sizeof LETTERS - 1)];
    }
    ASSERT_NO_FATAL_FAILURE(startReceiver(PASSWORD));
    ASSERT_NO_FATAL_FAILURE(startWith({"-ip", sim->address(), "-pw", PASSWORD}));
    size_t at = expectOutput(loggedInPrompt());
    shell->type("set password " + reversed(backwards) + "\n");
    at = expectOutput("Password changed successfully.", at);
    at = expectOutput(loggedInPrompt(), at);
    shell->signalWhenWaiting(0);  // no signal: only the wait until tavi waits for a key
    EXPECT_EQ(piecesBeyondTheKeptPart(backwards), "") << "once the command has returned";

    shell->type("history\n");
    const size_t listed = at = expectOutput("Command history:", at);
    at = expectOutput(loggedInPrompt(), at);
    EXPECT_EQ(shell->output().find(reversed(backwards.substr(backwards.size() - KEPT)), listed), std::string::npos)
        << shell->output().substr(listed);
    shell->signalWhenWaiting(0);
    EXPECT_EQ(piecesBeyondTheKeptPart(backwards), "") << "after a later command";
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShellPtyLongGivenPasswordNet, ::testing::Values(2048, 4000),
                         [](const auto& info) { return std::to_string(info.param); });

// Every signal that ends a run, at the login prompt with 8 characters typed: once tavi's handler
// has run, and before the signal ends it by its default action, nothing of the entry is left for
// the core dump, and the terminal is as tavi found it. SIGINT, SIGTERM, SIGHUP and SIGQUIT are read at every prompt in
// ShellPtyNetTest; SIGALRM is the shell's idle timeout, and SIGXFSZ tavi ignores.
const int SIGNALS_THAT_END[] = {SIGABRT, SIGBUS,  SIGFPE,  SIGILL,    SIGSEGV, SIGSYS,
                                SIGXCPU, SIGTRAP, SIGUSR1, SIGUSR2,   SIGPIPE, SIGVTALRM,
                                SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, 0};  // 0: SIGRTMIN

int signalOf(int row) {
    return row != 0 ? row : SIGRTMIN;
}

class ShellPtySignalAtLoginPromptNet : public ShellPtySecretsNet, public ::testing::WithParamInterface<int> {};

TEST_P(ShellPtySignalAtLoginPromptNet, LeavesNothingOfTheEntryAndTheTerminalAsItWas) {
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    const int ending = signalOf(GetParam());
    ASSERT_NO_FATAL_FAILURE(startReceiver(PASSWORD));
    ASSERT_NO_FATAL_FAILURE(startWith({sim->address()}));
    expectOutput("Password: ");
    shell->type(reversed(TYPED_BACKWARDS));
    ASSERT_TRUE(heldSoon(TYPED_BACKWARDS)) << "the entry before the signal";
    shell->signalWhenWaiting(0);
    {
        HandledSignalStop stop(shell->pid(), ending);
        ASSERT_TRUE(stop.stopped()) << shell->output();
        EXPECT_EQ(descriptionOf(copiesOf(TYPED_BACKWARDS)), "");
    }
    expectEndedBy(ending);
    EXPECT_TRUE(sameTerminalSettings(shell->settingsBefore(), shell->settingsNow()));
    EXPECT_TRUE(sim->received(ktabport::PID).empty()) << "nothing of the entry is sent";
}

INSTANTIATE_TEST_SUITE_P(Signals, ShellPtySignalAtLoginPromptNet, ::testing::ValuesIn(SIGNALS_THAT_END),
                         [](const auto& info) {
                             return info.param != 0 ? std::string(sigabbrev_np(info.param)) : std::string("RTMIN");
                         });

// A one-shot run holds its -pw text, all of it, only until the login has been tried: while the
// receiver is probed or asked for the login, an ending signal wipes it (a SIGQUIT's core holds
// none of it); once tried, it is gone while a later switch waits, the receiver object keeping
// its first 8 characters, with which it signs. An ending signal wipes the -setpassword text
// too, which its switch has not yet used.
struct PasswordWait {
    const char* name;
    uint16_t silentPort;  // the port whose requests go unanswered; 0: every port
    uint16_t waitedOn;    // the port that has taken its first request when the memory is read
    int signal;           // before the memory is read; 0: none, tavi goes on waiting
};

void PrintTo(const PasswordWait& c, std::ostream* os) {
    *os << c.name;
}

const PasswordWait PASSWORD_WAITS[] = {
    {"WhileTheReceiverIsProbed", 0, ktabport::STATUS_POLL, SIGQUIT},
    {"WhileTheLoginWaits", ktabport::PID, ktabport::PID, SIGQUIT},
    {"WhileALaterSwitchWaits", ktabport::RESET, ktabport::RESET, 0},
};

class OneShotPasswordSwitchNet : public ShellPtySecretsNet, public ::testing::WithParamInterface<PasswordWait> {};

TEST_P(OneShotPasswordSwitchNet, TheTextIsHeldOnlyUntilTheLoginHasBeenTried) {
#if defined(UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "memory scan is meaningless under AddressSanitizer";
#endif
    const PasswordWait& c = GetParam();
    const std::string password = reversed(LONG_PASSWORD_BACKWARDS);
    ASSERT_NO_FATAL_FAILURE(startReceiver(password.substr(0, KEPT)));
    SimFaults silent;
    silent.silent = true;
    if (c.silentPort == 0) {
        sim->setFaults(silent);
    } else {
        sim->setFaults(c.silentPort, silent);
    }
    const std::vector<std::string> newPassword =
        c.signal != 0 ? std::vector<std::string>{"-setpassword", reversed(SWITCH_NEW_PASSWORD_BACKWARDS)}
                      : std::vector<std::string>{};
    std::vector<std::string> words = {"-ip", sim->address(), "-pw", password, "-timeout", "10000", "-reboot"};
    words.insert(words.end(), newPassword.begin(), newPassword.end());
    ASSERT_NO_FATAL_FAILURE(startWith(words));
    ASSERT_TRUE(sim->waitForReceived(c.waitedOn, 1, WAIT_MS)) << shell->output();
    shell->signalWhenWaiting(0);
    if (c.signal == 0) {
        EXPECT_EQ(copiesOfWholeOrTail(LONG_PASSWORD_BACKWARDS), "");
        EXPECT_FALSE(copiesOf(LONG_PASSWORD_BACKWARDS + password.size() - KEPT, KEPT).empty())
            << "the receiver object's copy";
        return;
    }
    ASSERT_FALSE(copiesOf(LONG_PASSWORD_BACKWARDS).empty()) << "the text before the signal";
    ASSERT_FALSE(copiesOf(SWITCH_NEW_PASSWORD_BACKWARDS).empty()) << "the new password before the signal";
    {
        HandledSignalStop stop(shell->pid(), c.signal);
        ASSERT_TRUE(stop.stopped()) << shell->output();
        EXPECT_EQ(copiesOfWholeOrTail(LONG_PASSWORD_BACKWARDS), "");
        EXPECT_EQ(copiesOfWholeOrTail(SWITCH_NEW_PASSWORD_BACKWARDS), "");
    }
    expectEndedBy(c.signal);
}

INSTANTIATE_TEST_SUITE_P(Waits, OneShotPasswordSwitchNet, ::testing::ValuesIn(PASSWORD_WAITS), caseNameField);

}  // namespace
