#ifndef TESTS_SUPPORT_HANDLEDSIGNALSTOP_H
#define TESTS_SUPPORT_HANDLEDSIGNALSTOP_H

// Holds a child process just after its handler of an ending signal has run, where its memory
// is what the signal's core dump would hold. The test traces the child: the signal's first
// delivery runs the handler, and the child is stopped at the delivery of the signal the
// handler raised again, before its default action ends it. Going, it lets the signal end the
// child, whose wait status the test then reads as usual.

#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

class HandledSignalStop {
public:
    // Sends `signal` to the child `pid` (a child of this process, waiting for a key); stopped()
    // answers whether it is held after its handler. `beforeTheHandler`, where given, runs while
    // the child is held at the signal's first delivery, with the registers the signal came with.
    HandledSignalStop(pid_t pid, int signal, const std::function<void()>& beforeTheHandler = nullptr)
        : pid_(pid), signal_(signal) {
        if (pid_ <= 0 || ptrace(PTRACE_SEIZE, pid_, nullptr, nullptr) != 0) {
            return;
        }
        attached_ = true;
        if (kill(pid_, signal_) != 0) {
            return;
        }
        // The first delivery goes on to the handler, the second is the one it raised.
        for (int delivery = 0; delivery < 2;) {
            const int delivered = nextDelivery();
            if (delivered == 0) {
                return;
            }
            if (delivered == signal_ && ++delivery == 2) {
                stopped_ = true;
                return;
            }
            if (delivered == signal_ && beforeTheHandler) {
                beforeTheHandler();
            }
            if (ptrace(PTRACE_CONT, pid_, nullptr, reinterpret_cast<void*>(long(delivered))) != 0) {
                return;
            }
        }
    }

    ~HandledSignalStop() {
        if (attached_) {
            ptrace(PTRACE_DETACH, pid_, nullptr, reinterpret_cast<void*>(long(stopped_ ? signal_ : 0)));
        }
    }

    HandledSignalStop(const HandledSignalStop&) = delete;
    HandledSignalStop& operator=(const HandledSignalStop&) = delete;

    bool stopped() const { return stopped_; }

private:
    // The signal of the child's next signal-delivery stop (a few seconds at most), or 0 when it
    // ended or did not stop. A group stop is not a delivery: the child is let go on.
    int nextDelivery() {
        for (int tries = 0; tries < 1000; ++tries) {
            int status = 0;
            const pid_t got = waitpid(pid_, &status, WNOHANG | __WALL);
            if (got == pid_ && !WIFSTOPPED(status)) {
                attached_ = false;  // ended: nothing is left to detach
                return 0;
            }
            if (got == pid_ && status >> 16 == PTRACE_EVENT_STOP) {
                ptrace(PTRACE_CONT, pid_, nullptr, nullptr);
            } else if (got == pid_) {
                return WSTOPSIG(status);
            } else if (got < 0) {
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }

    pid_t pid_;
    int signal_;
    bool attached_ = false;
    bool stopped_ = false;
};

#endif
