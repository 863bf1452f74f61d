#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "ShellProcess.h"
#include "TestTree.h"

namespace {

const std::string P = PROMPT;
const char* const IDLE_MESSAGE = "\nNo activity for 600 seconds.  Exiting.\n";

bool exitedNormally(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(IdleTimeout, AlarmWhileWaitingForAKeyEndsTheShellAtOnce)
{
    ShellProcess shell(registerTestTree);
    shell.send("echo x");
    ASSERT_TRUE(shell.waitForOutput(P + "echo x"));
    shell.signal(SIGALRM);
    // The input stays open: only the alarm can end the wait for a key.
    EXPECT_TRUE(exitedNormally(shell.wait()));
    EXPECT_EQ(shell.output(), P + "echo x");
    EXPECT_EQ(shell.errors(), IDLE_MESSAGE);
}

TEST(IdleTimeout, AlarmDuringACommandEndsTheShellWhenItReturns)
{
    ShellProcess shell(registerTestTree);
    shell.send("alarm\necho never\n");
    EXPECT_TRUE(exitedNormally(shell.finish()));
    EXPECT_EQ(shell.output(), P + "alarm\r\nalarm()\r\n");
    EXPECT_EQ(shell.errors(), IDLE_MESSAGE);
}

// A key typed more than a second after the line began sets the alarm back to its whole 600
// seconds: it counts from the last key, not from the prompt.
TEST(IdleTimeout, EachKeyArmsTheAlarmForSixHundredSecondsAgain)
{
    ShellProcess shell(registerTestTree);
    shell.send("tim");
    // Printed only after the alarm for the next key is armed.
    ASSERT_TRUE(shell.waitForOutput(P + "tim"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    shell.send("er\n");
    EXPECT_TRUE(exitedNormally(shell.finish()));
    EXPECT_EQ(shell.output(), P + "timer\r\ntimer(600)\r\n" + P);
    EXPECT_EQ(shell.errors(), "");
}

void ignoreSignal(int) {}

// A handler without SA_RESTART makes the signal break the blocking read, as the alarm does.
void registerWithInterruptingHandler(cli_def* cli)
{
    registerTestTree(cli);
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    sigaction(SIGUSR1, &action, nullptr);
}

TEST(IdleTimeout, OtherSignalsDoNotEndTheWait)
{
    ShellProcess shell(registerWithInterruptingHandler);
    shell.send("echo");
    ASSERT_TRUE(shell.waitForOutput(P + "echo"));
    shell.signal(SIGUSR1);
    shell.send(" y\n");
    EXPECT_TRUE(exitedNormally(shell.finish()));
    EXPECT_EQ(shell.output(), P + "echo y\r\necho(y)\r\n" + P);
    EXPECT_EQ(shell.errors(), "");
}

// The pipe that the shell of the next test writes its standard output to.
int outputPipe[2] = {-1, -1};

// Fills the output pipe to the brim, so that the shell's next output (its prompt) blocks
// until someone reads.
int fillOutputPipe(cli_def*, char*, char**, int)
{
    fflush(stdout);
    int queued = 0;
    const int capacity = fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
    if (capacity <= 0 || ioctl(STDOUT_FILENO, FIONREAD, &queued) != 0 || queued >= capacity) {
        return CLI_ERROR;
    }
    const std::string filler(size_t(capacity - queued), '.');
    return write(STDOUT_FILENO, filler.data(), filler.size()) == ssize_t(filler.size()) ? CLI_OK
                                                                                        : CLI_ERROR;
}

void registerWithOutputOnPipe(cli_def* cli)
{
    registerTestTree(cli);
    cli_register_command(cli, nullptr, "fill", fillOutputPipe, PRIVILEGE_UNPRIVILEGED, MODE_EXEC,
                         "Fill the output pipe.");
    dup2(outputPipe[1], STDOUT_FILENO);
    close(outputPipe[0]);
    close(outputPipe[1]);
}

// Reads the pipe until every writer has closed it; answers false when that takes too long.
bool drainUntilClosed(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        struct pollfd readable = {fd, POLLIN, 0};
        if (poll(&readable, 1, 100) > 0 && read(fd, buffer, sizeof buffer) == 0) {
            return true;
        }
    }
    return false;
}

TEST(IdleTimeout, AlarmBeforeTheWaitForAKeyBeginsEndsTheShellAtOnce)
{
    ASSERT_EQ(pipe(outputPipe), 0);
    ShellProcess shell(registerWithOutputOnPipe);
    close(outputPipe[1]);
    const int output = outputPipe[0];
    const int capacity = fcntl(output, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    // The prompt after "fill" finds the pipe full: the shell is stuck printing it, after its
    // last look at the idle flag and before it waits for a key, when the alarm comes.
    shell.send("fill\n");
    int queued = 0;
    for (int tries = 0; tries < 500 && queued < capacity; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(ioctl(output, FIONREAD, &queued), 0);
    }
    ASSERT_EQ(queued, capacity);
    shell.signal(SIGALRM);
    // The input stays open: the shell must end without another key.
    EXPECT_TRUE(drainUntilClosed(output));
    EXPECT_TRUE(exitedNormally(shell.wait()));
    EXPECT_EQ(shell.errors(), IDLE_MESSAGE);
    close(output);
}

}  // namespace
