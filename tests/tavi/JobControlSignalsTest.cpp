// The program's handlers of a stop and the resumption after it. Their effect on the terminal
// is shown under a job-control shell by the pseudo-terminal tests; here, what a run started
// with SIGTSTP ignored (a launcher that wants no stop) keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "JobControlSignals.h"
#include "support/ChildOutput.h"

namespace {

TEST(JobControlSignals, AStopIgnoredAtTheStartStaysIgnored) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(done[0]);
        signal(SIGTSTP, SIG_IGN);
        handleJobControlSignals();
        struct sigaction action {};
        const bool ignored = sigaction(SIGTSTP, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
        _exit(ignored && raise(SIGTSTP) == 0 ? 0 : 1);
    }
    close(done[1]);
    const ChildOutput ended = readChildOutput(child, done[0]);
    close(done[0]);
    EXPECT_FALSE(ended.timedOut) << "stopped";
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0) << "wait status " << ended.status;
}

}  // namespace
