#ifndef TESTS_SUPPORT_CHILDOUTPUT_H
#define TESTS_SUPPORT_CHILDOUTPUT_H

// What a forked child writes on a pipe, read until it closes the pipe and ends. A child that
// hangs is killed at the deadline, so that its test fails then instead of at ctest's limit.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

struct ChildOutput {
    std::string text;
    int status = -1;        // the wait status, or -1 when there was no child to wait for
    bool timedOut = false;  // killed at the deadline
};

// REQUIRES: child is a forked child of this process and fd the read end of its pipe.
inline ChildOutput readChildOutput(pid_t child, int fd, int timeoutMs = 10000) {
    ChildOutput output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto msLeft = [&deadline] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    };
    bool closed = false;
    while (!closed && msLeft() > 0) {
        struct pollfd readable = {fd, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(msLeft())) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            output.text.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            closed = true;
        }
    }
    while (child > 0 && msLeft() > 0) {
        if (waitpid(child, &output.status, WNOHANG) == child) {
            return output;
        }
        poll(nullptr, 0, 5);
    }
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, &output.status, 0);
        output.timedOut = true;
    }
    return output;
}

#endif
