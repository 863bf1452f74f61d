// The program's one handler of the signals that end a run: whichever comes, it undoes what is
// pending (the shell's terminal mode, a save's new file, a listed secret and the vector registers
// that held one), and the run still ends by that signal; a signal the run was started with
// ignored stays ignored.
#include <elf.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "EndingSignals.h"
#include "FileAccess.h"
#include "RegisteredSecret.h"
#include "TemporaryFile.h"
#include "cli_terminal.h"
#include "support/ChildOutput.h"
#include "support/HandledSignalStop.h"
#include "support/MemoryScan.h"
#include "support/NoIgnoredSignals.h"
#include "support/ProcessState.h"
#include "support/ScratchFolder.h"
#include "support/VectorRegisterFill.h"

namespace {

const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The other signals whose default action ends the process (SIGKILL and SIGSTOP aside), those that
// dump a core first.
std::vector<int> otherEndingSignals() {
    return {SIGABRT, SIGBUS,    SIGFPE,  SIGILL, SIGSEGV, SIGSYS,    SIGTRAP, SIGXCPU,  SIGXFSZ,
            SIGUSR1, SIGUSR2,   SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT,
            SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
}

std::vector<int> everyEndingSignal() {
    std::vector<int> signals(std::begin(ENDING_SIGNALS), std::end(ENDING_SIGNALS));
    const std::vector<int> others = otherEndingSignals();
    signals.insert(signals.end(), others.begin(), others.end());
    return signals;
}

std::string signalName(int signal) {
    if (signal == SIGRTMAX) {
        return "RTMAX";
    }
    if (signal >= SIGRTMIN) {
        return "RTMIN" + std::to_string(signal - SIGRTMIN);
    }
    return sigabbrev_np(signal);
}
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
            const NoIgnoredSignals asAProgramStarts;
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

    // The child ended by the signal, with the terminal as before and the old file alone.
    void expectUndoneAndEndedBy(int status, int ending) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending) << "wait status " << status;
        termios after{};
        ASSERT_EQ(tcgetattr(slave, &after), 0);
        EXPECT_TRUE(sameSettings(before, after));
        EXPECT_EQ(readFile(old), OLD_TEXT);
        EXPECT_EQ(names(), std::vector<std::string>{"config.xml"});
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
    expectUndoneAndEndedBy(status, ending);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, Pending>>& info) {
    return signalName(std::get<0>(info.param)) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalWith,
                         ::testing::Combine(::testing::ValuesIn(ENDING_SIGNALS), ::testing::ValuesIn(PENDING)),
                         caseName);

// The handler is one: for the other signals, both at once is enough to tell.
INSTANTIATE_TEST_SUITE_P(OtherSignals, EndingSignalWith,
                         ::testing::Combine(::testing::ValuesIn(otherEndingSignals()),
                                            ::testing::Values(PENDING[std::size(PENDING) - 1])),
                         caseName);

// As under nohup: the handler leaves an ignored signal alone, and a save it comes in goes through.
TEST_F(EndingSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    for (const int ending : everyEndingSignal()) {
        SCOPED_TRACE(signalName(ending));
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

// Deeper than any stack holds; the room is read after the call, so that none is a tail call.
int overflow(volatile bool& deeper) {
    volatile char room[4096];
    room[0] = 1;
    return deeper ? overflow(deeper) + room[0] : 0;
}

// A stack overflow's SIGSEGV finds no room left on the stack: the handler runs on one of its own.
TEST_F(EndingSignals, AStackOverflowIsUndoneAndEndsTheRunBySigsegv) {
    const std::string file = old;
    const int status = inChild([] {}, [&] {
        vidsave();
        vidsetup(1, 0);
        replaceFile(file, [](FILE* out) {
            volatile bool deeper = true;
            return fputs("half", out) >= 0 && fflush(out) == 0 && overflow(deeper) > 0;
        });
        return SURVIVED;
    });
    expectUndoneAndEndedBy(status, SIGSEGV);
}

#if defined(__x86_64__)

// 16 bytes, backwards: what a string function would have left in a vector register.
const char REGISTER_SECRET_BACKWARDS[] = "q8Jr2Lx5Wn7Tb4Hz";
const size_t REGISTER_SECRET_SIZE = sizeof REGISTER_SECRET_BACKWARDS - 1;

// The child's end of the pipe its key would come on, and where the key would go.
int keyInput = -1;
char key = 0;

// Reads one key by the system call alone, so that nothing runs on the registers its caller filled.
void waitForAKey() {
    long result = 0;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(long(SYS_read)), "D"(long(keyInput)), "S"(&key), "d"(1L)
                 : "rcx", "r11", "memory");
}

// Waits for a key on `input` with the secret in every 16 bytes of every register of `width`;
// the kernel saves them in the frame of a signal that comes meanwhile.
void waitWithTheSecretInTheRegisters(const VectorRegisterWidth& width, int input) {
    alignas(16) unsigned char secret[REGISTER_SECRET_SIZE];
    RegisteredSecret held(secret, sizeof secret);
    for (size_t i = 0; i < sizeof secret; ++i) {
        secret[i] = static_cast<unsigned char>(REGISTER_SECRET_BACKWARDS[sizeof secret - 1 - i]);
    }
    std::vector<unsigned char> after(width.bytes * width.count);
    keyInput = input;
    width.fillCallAndStore(secret, waitForAKey, after.data());
}

// How many times the bytes hold the secret, compared backwards.
size_t copiesOfTheSecret(const std::vector<char>& bytes) {
    size_t copies = 0;
    for (size_t at = findReversed(bytes, 0, bytes.size(), REGISTER_SECRET_BACKWARDS, REGISTER_SECRET_SIZE);
         at < bytes.size();
         at = findReversed(bytes, at + REGISTER_SECRET_SIZE, bytes.size(), REGISTER_SECRET_BACKWARDS,
                           REGISTER_SECRET_SIZE)) {
        ++copies;
    }
    return copies;
}

// The registers of a traced child that is held, every width of them: its whole XSAVE area.
std::vector<char> registersOf(pid_t child) {
    std::vector<char> area(64 * 1024);
    iovec wanted{area.data(), area.size()};
    if (ptrace(PTRACE_GETREGSET, child, reinterpret_cast<void*>(long(NT_X86_XSTATE)), &wanted) != 0) {
        return {};
    }
    area.resize(wanted.iov_len);
    return area;
}

class VectorRegistersAtASignal : public EndingSignals,
                                 public ::testing::WithParamInterface<VectorRegisterWidth> {};

// The registers as the signal came are those the interrupted code gets back when the handler
// returns, and those the signal's core dump then holds: none may still hold a secret, nor the
// frame the kernel saved them in. Each width's upper part is a part of the frame of its own.
TEST_P(VectorRegistersAtASignal, LeaveNoSecretInTheVectorRegistersTheSignalCameWith) {
    const VectorRegisterWidth& width = GetParam();
    if (!width.present()) {
        GTEST_SKIP() << "this processor has no " << width.feature << ", so no " << width.name
                     << " to fill: run on one that has them";
    }
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        handleEndingSignals();
        waitWithTheSecretInTheRegisters(width, keys[0]);
        _exit(SURVIVED);
    }
    ASSERT_GT(child, 0);
    for (int tries = 0; tries < 500 && taskState(std::to_string(child)) != 'S'; ++tries) {
        usleep(10000);
    }
    {
        size_t cameWith = 0;
        HandledSignalStop stop(child, SIGTERM, [&] { cameWith = copiesOfTheSecret(registersOf(child)); });
        ASSERT_TRUE(stop.stopped());
        ASSERT_EQ(cameWith, width.lanes()) << "the signal came with the secret in every 16 bytes of " << width.name;
        const std::vector<char> after = registersOf(child);
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(copiesOfTheSecret(after), 0u) << "in the registers after the handler";
#if !defined(UNDER_ADDRESS_SANITIZER)
        EXPECT_EQ(findReversedInMemory(std::to_string(child), REGISTER_SECRET_BACKWARDS, REGISTER_SECRET_SIZE)
                      .description(),
                  "none");
#endif
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    close(keys[0]);
    close(keys[1]);
}

INSTANTIATE_TEST_SUITE_P(Widths, VectorRegistersAtASignal,
                         ::testing::Values(XMM_REGISTERS, YMM_REGISTERS, ZMM_REGISTERS),
                         [](const auto& info) { return std::string(info.param.name, 3); });

#endif

}  // namespace
