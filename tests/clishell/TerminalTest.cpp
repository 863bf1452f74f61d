#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>

#include "EndingSignals.h"
#include "ShellProcess.h"
#include "TestTree.h"
#include "support/CaseNames.h"

namespace {

// How the shell is ended while it runs on a pseudo-terminal.
struct Ending {
    const char* name;
    const char* keys;
    int signal;             // sent to the shell, 0 for none
    bool skipsVidreset;     // the program ends without restoring the terminal itself
    int killedBy;           // the signal the shell is expected to die of, 0 for a normal exit
};

void PrintTo(const Ending& c, std::ostream* os) {
    *os << c.name;
}

// The shell as the program runs it on the terminal of standard input.
[[noreturn]] void runShell(bool skipsVidreset)
{
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The engine installs no handler of its own: the program's ending signals restore its mode.
    handleEndingSignals();
    vidsave();
    vidsetup(1, 0);
    cli_def* cli = cli_init();
    registerTestTree(cli);
    cli_loop(cli);
    cli_done(cli);
    fflush(stdout);
    if (skipsVidreset) {
        exit(0);
    }
    vidreset();
    _exit(0);
}

[[noreturn]] void runShellOnTerminal(int slave, bool skipsVidreset)
{
    setsid();
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    close(slave);
    runShell(skipsVidreset);
}

// Reads what the shell prints on the terminal, so that it never blocks on a full buffer.
class TerminalOutput {
public:
    explicit TerminalOutput(int master) : master_(master) {}

    bool waitFor(const std::string& text)
    {
        for (int tries = 0; tries < 500 && seen_.find(text) == std::string::npos; ++tries) {
            drain(10);
        }
        return seen_.find(text) != std::string::npos;
    }

    // Answers the wait status, or -1 when the shell is still running after a few seconds.
    int waitForExit(pid_t pid)
    {
        for (int tries = 0; tries < 500; ++tries) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                return status;
            }
            drain(10);
        }
        return -1;
    }

    const std::string& seen() const { return seen_; }

    // Takes what has been written and not yet read, without waiting for more.
    void readWhatIsThere()
    {
        while (drain(0)) {
        }
    }

private:
    // Answers whether it read anything.
    bool drain(int milliseconds)
    {
        struct pollfd ready = {master_, POLLIN, 0};
        char buffer[4096];
        // A terminal no process holds any more still hands over what was written to it.
        if (poll(&ready, 1, milliseconds) > 0 && (ready.revents & (POLLIN | POLLHUP))) {
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got > 0) {
                seen_.append(buffer, size_t(got));
                return true;
            }
        }
        if (ready.revents) {
            usleep(useconds_t(milliseconds) * 1000);
        }
        return false;
    }

    int master_;
    std::string seen_;
};

void expectSameSettings(const termios& expected, const termios& actual)
{
    EXPECT_EQ(actual.c_iflag, expected.c_iflag);
    EXPECT_EQ(actual.c_oflag, expected.c_oflag);
    EXPECT_EQ(actual.c_cflag, expected.c_cflag);
    EXPECT_EQ(actual.c_lflag, expected.c_lflag);
    for (int i = 0; i < NCCS; ++i) {
        EXPECT_EQ(actual.c_cc[i], expected.c_cc[i]) << "c_cc[" << i << "]";
    }
}

class ShellOnTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(tcgetattr(slave, &before), 0);
    }
    void TearDown() override
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(master);
        close(slave);
    }

    void start(bool skipsVidreset = false)
    {
        fflush(nullptr);
        pid = fork();
        if (pid == 0) {
            close(master);
            runShellOnTerminal(slave, skipsVidreset);
        }
    }

    void type(const std::string& keys) const
    {
        ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
    }

    // Starts the shell and runs "readsecret", with the keys `ahead` typed just after it;
    // answers whether its prompt showed.
    bool startAtSecretPrompt(TerminalOutput& output, const std::string& ahead = "")
    {
        start();
        if (!output.waitFor("T> ")) {
            return false;
        }
        type("readsecret\n" + ahead);
        return output.waitFor("Secret: ");
    }

    int master = -1;
    int slave = -1;
    pid_t pid = -1;
    termios before{};
};

class TerminalRestore : public ShellOnTerminal, public ::testing::WithParamInterface<Ending> {};

TEST_P(TerminalRestore, SavedSettingsComeBack)
{
    const Ending& ending = GetParam();
    start(ending.skipsVidreset);
    TerminalOutput output(master);
    ASSERT_TRUE(output.waitFor("T> ")) << output.seen();

    termios during{};
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(during.c_lflag & ~tcflag_t(ICANON | ECHO), before.c_lflag & ~tcflag_t(ICANON | ECHO));
    EXPECT_EQ(during.c_cc[VMIN], 1);
    EXPECT_EQ(during.c_cc[VTIME], 0);

    ASSERT_NO_FATAL_FAILURE(type(ending.keys));
    if (ending.signal) {
        ASSERT_TRUE(waitUntilSleeping(pid));
        kill(pid, ending.signal);
    }
    const int status = output.waitForExit(pid);
    ASSERT_NE(status, -1) << "the shell did not end";
    pid = -1;
    if (ending.killedBy) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.killedBy) << status;
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    expectSameSettings(before, after);
}

const Ending ENDINGS[] = {
    {"QuitCommand", "quit\n", 0, false, 0},
    {"CtrlDOnAnEmptyLine", "\x04", 0, false, 0},
    {"IdleTimeout", "", SIGALRM, false, 0},
    {"ProgramExitWithoutVidreset", "bye\n", 0, true, 0},
    {"Interrupt", "", SIGINT, false, SIGINT},
    {"Terminate", "", SIGTERM, false, SIGTERM},
    {"Hangup", "", SIGHUP, false, SIGHUP},
    {"QuitSignal", "", SIGQUIT, false, SIGQUIT},
};

INSTANTIATE_TEST_SUITE_P(Endings, TerminalRestore, ::testing::ValuesIn(ENDINGS), caseNameField);

#if defined(__x86_64__)
// A resumption (fg) just as the shell gives the terminal back, after the change and before the
// shell's mode is unmarked: the mode found is what stays. The shell is traced so that the
// SIGCONT comes at the end of the change's ioctl.
TEST_F(ShellOnTerminal, AResumptionWhileTheTerminalIsGivenBackLeavesItGivenBack)
{
    fflush(nullptr);
    pid = fork();
    if (pid == 0) {
        close(master);
        setsid();
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        close(slave);
        vidsave();
        vidsetup(1, 0);
        struct sigaction resumption {};
        resumption.sa_handler = [](int) { vidresume(); };
        sigaction(SIGCONT, &resumption, nullptr);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        vidreset();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGSTOP) << status;
    ASSERT_EQ(ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL), 0);
    bool atSyscallExit = false;
    bool resumed = false;
    int delivered = 0;
    for (;;) {
        ASSERT_EQ(ptrace(PTRACE_SYSCALL, pid, nullptr, delivered), 0);
        delivered = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (!WIFSTOPPED(status)) {
            break;
        }
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            delivered = WSTOPSIG(status);
            continue;
        }
        atSyscallExit = !atSyscallExit;
        user_regs_struct registers{};
        ASSERT_EQ(ptrace(PTRACE_GETREGS, pid, nullptr, &registers), 0);
        if (atSyscallExit && !resumed && registers.orig_rax == SYS_ioctl && registers.rsi == TCSETS) {
            kill(pid, SIGCONT);
            resumed = true;
        }
    }
    pid = -1;
    EXPECT_TRUE(resumed) << "the terminal was never given back";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    expectSameSettings(before, after);
}
#endif

// Keys typed at a secret-line prompt on a terminal (with its default keys: DEL erases,
// Ctrl-W erases a word, Ctrl-U the line, Ctrl-C interrupts, Ctrl-D ends the input, Ctrl-Z
// would suspend), on a UTF-8 terminal (IUTF8) or not.
struct SecretKeys {
    const char* name;
    const char* keys;
    const char* report;
    bool endsTheShell;
    bool utf8 = false;
};

void PrintTo(const SecretKeys& c, std::ostream* os)
{
    *os << c.name;
}

class SecretLineOnTerminal : public ShellOnTerminal,
                             public ::testing::WithParamInterface<SecretKeys> {};

TEST_P(SecretLineOnTerminal, TheTerminalsKeysEditAndEndTheLine)
{
    const SecretKeys& c = GetParam();
    termios settings = before;
    settings.c_iflag = c.utf8 ? settings.c_iflag | IUTF8 : settings.c_iflag & ~tcflag_t(IUTF8);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
    TerminalOutput output(master);
    ASSERT_TRUE(startAtSecretPrompt(output)) << output.seen();
    termios during{};
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u) << "signal keys come as bytes, unseen";

    type(c.keys);
    // Nothing typed is shown, only the line end once the line is over; the terminal adds a
    // carriage return to each newline, also to the engine's "\r\n".
    const std::string reported = std::string(c.report) + "\r\r\n";
    ASSERT_TRUE(output.waitFor("Secret: \r\n" + reported)) << ::testing::PrintToString(output.seen());
    if (c.endsTheShell) {
        const int status = output.waitForExit(pid);
        pid = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
        ASSERT_TRUE(output.waitFor(reported + "\r\r\nT> ")) << ::testing::PrintToString(output.seen());
        termios back{};
        ASSERT_EQ(tcgetattr(slave, &back), 0);
        EXPECT_EQ(back.c_lflag, during.c_lflag | ISIG) << "the shell's key-by-key mode again";
        type("quit\n");
        EXPECT_NE(output.waitForExit(pid), -1);
        pid = -1;
    }
}

const SecretKeys SECRET_KEYS[] = {
    {"Enter", "abc\n", "secret(entered:abc)", false},
    {"KeepsWhatFits", "abcdefghijk\n", "secret(entered:abcdefgh)", false},
    {"EmptyLine", "\n", "secret(entered:)", false},
    {"Erase", "abx\x7f" "c\n", "secret(entered:abc)", false},
    {"EraseBeyondWhatFits", "abcdefghijk\x7f\x7f\x7f\x7f\n", "secret(entered:abcdefg)", false},
    {"WordErase", "ab cd \x17\n", "secret(entered:ab )", false},
    {"Kill", "junk\x15" "abc\n", "secret(entered:abc)", false},
    {"EndOfFileKeyInsideTheLine", "ab\x04" "c\n", "secret(entered:abc)", false},
    {"Interrupt", "ab\x03", "secret(interrupted:)", false},
    {"EndOfFileKeyOnAnEmptyLine", "\x04", "secret(ended:)", true},
    {"EndOfFileKeyAfterTheKillKey", "ab\x15\x04", "secret(ended:)", true},
    {"SuspendKeyIsNoPartOfTheLine", "pa\x1a" "ss\n", "secret(entered:pass)", false},
    {"EraseTakesAByteWithoutUtf8", "p\xc3\xa9" "\x7f" "ass\n", "secret(entered:p\xc3" "ass)", false},
    {"Utf8EraseTakesTheWholeCharacter", "p\xc3\xa9" "\x7f" "ass12\n", "secret(entered:pass12)", false, true},
    {"Utf8EraseTakesAFourByteCharacter", "a\xf0\x9f\x94\x91" "\x7f" "b\n", "secret(entered:ab)", false, true},
    {"Utf8EraseLeavesTheCharacterBefore", "\xc3\xa9" "x\x7f\n", "secret(entered:\xc3\xa9)", false, true},
    {"Utf8WordEraseTakesWholeCharacters", "ab \xc3\xa9\xc3\xa9" "\x17" "c\n", "secret(entered:ab c)", false,
     true},
};

INSTANTIATE_TEST_SUITE_P(Keys, SecretLineOnTerminal, ::testing::ValuesIn(SECRET_KEYS), caseNameField);

// The quit key ends the shell at a secret prompt as at its own prompt: after the line end, as
// Ctrl-C gives it, by SIGQUIT, with the terminal as it was before the shell, and nothing of the
// entry reported.
TEST_F(ShellOnTerminal, TheQuitKeyAtASecretPromptEndsTheShell)
{
    TerminalOutput output(master);
    ASSERT_TRUE(startAtSecretPrompt(output)) << output.seen();
    type("ab\x1c" "c\n");
    const int status = output.waitForExit(pid);
    ASSERT_NE(status, -1) << "the shell did not end";
    pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << status;
    // The terminal passes on what the shell wrote a moment after it wrote it.
    output.waitFor("Secret: \r\n");
    const std::string& seen = output.seen();
    EXPECT_EQ(seen.substr(seen.find("Secret: ")), "Secret: \r\n") << ::testing::PrintToString(seen);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    expectSameSettings(before, after);
}

// Standard input on a terminal that is not the controlling one, which is another terminal or
// none, opened for reading and writing or for reading only: the prompt, and the line end after
// the entry, show where the entry is typed, not on the other terminal, which also takes
// standard error.
class SecretPromptOnAnotherTerminal : public ShellOnTerminal,
                                      public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(SecretPromptOnAnotherTerminal, ShowsOnTheTerminalOfTheEntry)
{
    const auto [otherControls, readOnly] = GetParam();
    char name[64];
    ASSERT_EQ(ttyname_r(slave, name, sizeof name), 0);
    int otherMaster = -1;
    int otherSlave = -1;
    ASSERT_EQ(openpty(&otherMaster, &otherSlave, nullptr, nullptr, nullptr), 0);
    fflush(nullptr);
    pid = fork();
    if (pid == 0) {
        close(master);
        close(otherMaster);
        setsid();
        if (otherControls && ioctl(otherSlave, TIOCSCTTY, 0) != 0) {
            _exit(1);
        }
        const int input = readOnly ? open(name, O_RDONLY | O_NOCTTY) : slave;
        dup2(input, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(otherSlave, STDERR_FILENO);
        close(slave);
        close(otherSlave);
        runShell(false);
    }
    close(otherSlave);
    TerminalOutput output(master);
    TerminalOutput other(otherMaster);
    ASSERT_TRUE(output.waitFor("T> ")) << output.seen();
    type("readsecret\n");
    ASSERT_TRUE(output.waitFor("Secret: ")) << ::testing::PrintToString(output.seen())
                                            << " elsewhere: " << ::testing::PrintToString(other.seen());
    type("abc\n");
    EXPECT_TRUE(output.waitFor("Secret: \r\nsecret(entered:abc)")) << ::testing::PrintToString(output.seen());
    type("quit\n");
    EXPECT_NE(output.waitForExit(pid), -1);
    pid = -1;
    other.readWhatIsThere();
    EXPECT_EQ(other.seen(), "");
    close(otherMaster);
}

INSTANTIATE_TEST_SUITE_P(Controlling, SecretPromptOnAnotherTerminal,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()), [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "AnotherTerminal" : "None") +
                                    (std::get<1>(info.param) ? "ReadOnlyInput" : "ReadWriteInput");
                         });

// Keys typed before the prompt showed were not typed for it.
TEST_F(ShellOnTerminal, KeysTypedBeforeASecretPromptAreDropped)
{
    TerminalOutput output(master);
    ASSERT_TRUE(startAtSecretPrompt(output, "early")) << output.seen();
    type("abc\n");
    EXPECT_TRUE(output.waitFor("secret(entered:abc)")) << output.seen();
    type("quit\n");
    EXPECT_NE(output.waitForExit(pid), -1);
    pid = -1;
}

}  // namespace
