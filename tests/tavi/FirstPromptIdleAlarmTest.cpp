// `tavi <address>` arms the shell's idle alarm before its first login, so that a password prompt
// nobody answers ends the run after IDLE_SECONDS, as the shell's own prompt would. Read from the
// armed timer while the prompt waits, in process: the pseudo-terminal test of that prompt
// raises the alarm itself, and so would pass with no alarm armed.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "CommandPreamble.h"
#include "LoginCommands.h"
#include "SimulatedK62Receiver.h"
#include "cli_idle_timer.h"
#include "support/OnScriptedNetwork.h"
#include "support/ProcessState.h"
#include "support/TaviArguments.h"
#include "tavicli.h"

namespace {

using std::chrono::microseconds;
using std::chrono::steady_clock;

const char PASSWORD_PROMPT[] = "Password: ";
const int WAIT_MS = 10000;
const int POLL_STEP_MS = 5;

// What the alarm was when the prompt waited for a key.
struct AlarmAtThePrompt {
    bool prompted = false;  // the prompt shown, and the run asleep after it
    microseconds remaining{0};
    microseconds sinceTheRunBegan{0};  // when the timer was read
    bool idleHandler = false;          // SIGALRM taken by the shell's handler, which ends the run
};

// Reads the descriptor into `shown` until it holds `text` or ends; answers whether it holds it.
bool readUntil(int fd, const std::string& text, std::string& shown) {
    char chunk[256];
    for (int waited = 0; shown.find(text) == std::string::npos && waited < WAIT_MS; waited += POLL_STEP_MS) {
        struct pollfd readable = {fd, POLLIN, 0};
        if (poll(&readable, 1, POLL_STEP_MS) <= 0) {
            continue;
        }
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        shown.append(chunk, size_t(got));
    }
    return shown.find(text) != std::string::npos;
}

// Once the prompt shows on standard error (`errors`) and the run's thread sleeps in its read,
// reads the alarm's timer and SIGALRM's handler.
AlarmAtThePrompt watchThePrompt(int errors, const std::string& runThread, steady_clock::time_point begun,
                                std::string& shown) {
    AlarmAtThePrompt seen;
    if (!readUntil(errors, PASSWORD_PROMPT, shown)) {
        return seen;
    }
    for (int waited = 0; !seen.prompted && waited < WAIT_MS; waited += POLL_STEP_MS) {
        seen.prompted = taskState(runThread) == 'S';
        if (!seen.prompted) {
            std::this_thread::sleep_for(std::chrono::milliseconds(POLL_STEP_MS));
        }
    }
    struct itimerval timer {};
    getitimer(ITIMER_REAL, &timer);
    seen.sinceTheRunBegan = std::chrono::ceil<microseconds>(steady_clock::now() - begun);
    seen.remaining = std::chrono::seconds(timer.it_value.tv_sec) + microseconds(timer.it_value.tv_usec);
    struct sigaction action {};
    seen.idleHandler = sigaction(SIGALRM, nullptr, &action) == 0 && action.sa_handler == handleALARM;
    return seen;
}

class FirstPromptIdleAlarm : public OnScriptedNetwork<> {
protected:
    void SetUp() override {
        KTabSimConfig config;  // a K62
        sim.reset(new SimulatedK62Receiver(config));
        ASSERT_TRUE(sim->attach(net)) << sim->error();
    }
    void TearDown() override {
        logout_command();
        deviceIPStr[0] = '\0';
        ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
        clearerr(stdin);
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

TEST_F(FirstPromptIdleAlarm, CountsTheWholeIdleTimeWhileThePromptWaits) {
    int input[2];
    int errors[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(errors), 0);
    // Standard input stays open, with nothing in it, until the watcher has read the alarm; what
    // the run writes on standard error after its prompt fits in the pipe.
    ASSERT_EQ(dup2(input[0], STDIN_FILENO), STDIN_FILENO);
    close(input[0]);
    clearerr(stdin);
    fflush(stderr);
    const int savedErrors = dup(STDERR_FILENO);
    ASSERT_EQ(dup2(errors[1], STDERR_FILENO), STDERR_FILENO);
    close(errors[1]);

    const std::string runThread = "self/task/" + std::to_string(syscall(SYS_gettid));
    const steady_clock::time_point begun = steady_clock::now();
    AlarmAtThePrompt seen;
    std::string shown;
    std::thread watcher([&] {
        seen = watchThePrompt(errors[0], runThread, begun, shown);
        close(input[1]);  // the end of input ends the prompt, armed or not
    });
    TaviArguments line({sim->address()});
    ::testing::internal::CaptureStdout();
    const int status = tavicli(line.argc(), line.argv());
    ::testing::internal::GetCapturedStdout();
    fflush(stderr);
    dup2(savedErrors, STDERR_FILENO);
    close(savedErrors);
    watcher.join();
    close(errors[0]);

    EXPECT_EQ(status, 0);
    ASSERT_TRUE(seen.prompted) << "standard error: " << shown;
    const microseconds idle = std::chrono::seconds(IDLE_SECONDS);
    EXPECT_LE(seen.remaining.count(), idle.count());
    EXPECT_GE(seen.remaining.count(), (idle - seen.sinceTheRunBegan).count())
        << "no idle alarm of " << IDLE_SECONDS << " s counts while the first login's prompt waits";
    EXPECT_TRUE(seen.idleHandler) << "the alarm would not end the run";
}

}  // namespace
