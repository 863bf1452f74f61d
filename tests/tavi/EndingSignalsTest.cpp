// The program's one handler of the signals that end a run: whichever comes, it undoes what is
// pending (the shell's terminal mode, a save's new file), and the run still ends by that signal;
// a signal the run was started with ignored stays ignored.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "EndingSignals.h"
#include "FileAccess.h"
#include "TemporaryFile.h"
#include "cli_terminal.h"
#include "support/ChildOutput.h"
#include "support/ScratchFolder.h"

namespace {

const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const char OLD_TEXT[] = "old text";
// What a child exits with when the signal did not end it, or when the case could not be set up.
const int SURVIVED = 3;
const int NOT_SET_UP = 4;

struct Pending {
    const char* name;
    bool terminalMode;
    bool save;
};

void PrintTo(const Pending& p, std::ostream* os) {
    *os << p.name;
}

const Pending PENDING[] = {
    {"Nothing", false, false},
    {"TerminalMode", true, false},
    {"Save", false, true},
    {"TerminalModeAndSave", true, true},
};

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class EndingSignals : public ::testing::Test, protected ScratchFolder {
protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(tcgetattr(slave, &before), 0);
        old = path("config.xml");
        ASSERT_TRUE(writeFile(old, OLD_TEXT));
    }
    void TearDown() override {
        close(master);
        close(slave);
    }

    // Runs body in a child whose standard input is the terminal, with the program's handler
    // installed after prepare; answers the child's wait status.
    template <class Prepare, class Body>
    int inChild(Prepare prepare, Body body) {
        int done[2];
        EXPECT_EQ(pipe(done), 0);
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(done[0]);
            const struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            dup2(slave, STDIN_FILENO);
            prepare();
            handleEndingSignals();
            _exit(body());
        }
        close(done[1]);
        const ChildOutput ended = readChildOutput(child, done[0]);
        close(done[0]);
        EXPECT_FALSE(ended.timedOut);
        return ended.status;
    }

    int master = -1;
    int slave = -1;
    termios before{};
    std::string old;
};

class EndingSignalWith : public EndingSignals, public ::testing::WithParamInterface<std::tuple<int, Pending>> {};

TEST_P(EndingSignalWith, UndoesWhatIsPendingAndEndsTheRunByTheSignal) {
    const int ending = std::get<0>(GetParam());
    const Pending pending = std::get<1>(GetParam());
    const std::string file = old;
    const int status = inChild([] {}, [&] {
        if (pending.terminalMode) {
            vidsave();
            vidsetup(1, 0);
            termios now{};
            if (tcgetattr(STDIN_FILENO, &now) != 0 || (now.c_lflag & (ICANON | ECHO)) != 0) {
                return NOT_SET_UP;
            }
        }
        if (!pending.save) {
            raise(ending);
            return SURVIVED;
        }
        // Part-way through the write, while the new file stands under its pending name.
        replaceFile(file, [ending](FILE* out) {
            return fputs("half", out) >= 0 && fflush(out) == 0 && access(TemporaryFile::pendingName(), F_OK) == 0 &&
                   raise(ending) == 0;
        });
        return SURVIVED;
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending) << "wait status " << status;
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(sameSettings(before, after));
    EXPECT_EQ(readFile(old), OLD_TEXT);
    EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalWith,
                         ::testing::Combine(::testing::ValuesIn(ENDING_SIGNALS), ::testing::ValuesIn(PENDING)),
                         [](const auto& info) {
                             return std::string(sigabbrev_np(std::get<0>(info.param))) +
                                    std::get<1>(info.param).name;
                         });

// As under nohup: the handler leaves an ignored signal alone, and a save it comes in goes through.
TEST_F(EndingSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    for (const int ending : ENDING_SIGNALS) {
        SCOPED_TRACE(sigabbrev_np(ending));
        const std::string file = old;
        const int status = inChild([ending] { signal(ending, SIG_IGN); }, [&] {
            struct sigaction action {};
            const bool replaced = replaceFile(file, [ending](FILE* out) {
                return raise(ending) == 0 && fputs("new text", out) >= 0;
            });
            return replaced && sigaction(ending, nullptr, &action) == 0 && action.sa_handler == SIG_IGN ? 0 : 1;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        EXPECT_EQ(readFile(old), "new text");
        EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});
        ASSERT_TRUE(writeFile(old, OLD_TEXT));
    }
}

}  // namespace
