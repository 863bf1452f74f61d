#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>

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

}  // namespace
