// Compiled into the sanitized build only.
//
// LeakSanitizer's check at exit stops every thread first: a tracer task of its own attaches to
// each (PTRACE_ATTACH, which sends the thread a SIGSTOP) and waits for that SIGSTOP's stop, while
// the exit spins until the check is done. A SIGCONT sent in between discards the pending SIGSTOP,
// as it discards every pending stop, so the tracer waits for ever: the calling shell, ending after
// its terminal hung up, sends one to the process group that held the terminal. The SIGCONT still
// reaches the thread, through the tracer; from the exit on, its handler sends the stop again when
// the tracer waits for one that is no longer coming.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// The program's own SIGCONT handling, which still runs first.
struct sigaction programContinue;

// A /proc file whole, as a string; false when it cannot be read. Async-signal-safe.
bool readProcFile(const char* path, char* text, size_t size) {
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    size_t length = 0;
    ssize_t got;
    while (length + 1 < size && (got = read(file, text + length, size - 1 - length)) > 0) {
        length += size_t(got);
    }
    close(file);
    text[length] = '\0';
    return length > 0;
}

// The number on the line "name\t<number>" of a status text, or 0 when there is none.
unsigned long long statusField(const char* status, const char* name, unsigned base) {
    const char* at = strstr(status, name);
    if (at == nullptr) {
        return 0;
    }
    at += strlen(name);
    while (*at == '\t' || *at == ' ') {
        ++at;
    }
    unsigned long long value = 0;
    for (;; ++at) {
        const char c = *at;
        const unsigned digit = c >= '0' && c <= '9' ? unsigned(c - '0')
                               : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                                                      : base;
        if (digit >= base) {
            return value;
        }
        value = value * base + digit;
    }
}

// "/proc/<pid>/<name>" into path.
void procPath(char* path, pid_t pid, const char* name) {
    char digits[16];
    size_t count = 0;
    for (unsigned long left = static_cast<unsigned long>(pid); count == 0 || left != 0; left /= 10) {
        digits[count++] = char('0' + left % 10);
    }
    strcpy(path, "/proc/");
    size_t at = strlen(path);
    while (count > 0) {
        path[at++] = digits[--count];
    }
    path[at++] = '/';
    strcpy(path + at, name);
}

// The tracer of this thread when it is one of this process's own making (the leak checker's),
// else 0; with the thread's status in `status`.
pid_t ownTracer(char* status, size_t size) {
    if (!readProcFile("/proc/thread-self/status", status, size)) {
        return 0;
    }
    const pid_t tracer = pid_t(statusField(status, "TracerPid:", 10));
    if (tracer <= 0) {
        return 0;
    }
    char path[64];
    char tracerStatus[4096];
    procPath(path, tracer, "status");
    return readProcFile(path, tracerStatus, sizeof tracerStatus) &&
                   pid_t(statusField(tracerStatus, "PPid:", 10)) == getpid()
               ? tracer
               : 0;
}

// Whether a process sleeps ('S' in /proc/<pid>/stat).
bool asleep(pid_t pid) {
    char path[64];
    char stat[1024];
    procPath(path, pid, "stat");
    if (!readProcFile(path, stat, sizeof stat)) {
        return false;
    }
    const char* close = strrchr(stat, ')');
    return close != nullptr && close[1] == ' ' && close[2] == 'S';
}

// Whether this thread is attached by the leak checker's tracer, which waits for a stop that is
// no longer pending. Once the tracer has attached, it sleeps nowhere but in that wait (the attach
// that sends the SIGSTOP is done by then), and the thread, running, cannot be let go before its
// stop comes. Async-signal-safe.
bool leakCheckerStopDiscarded() {
    char status[4096];
    const pid_t tracer = ownTracer(status, sizeof status);
    if (tracer == 0) {
        return false;
    }
    // Having passed this SIGCONT on, the tracer may still be on its way back to its wait.
    while (!asleep(tracer)) {
        sched_yield();
        if (ownTracer(status, sizeof status) != tracer) {
            return false;
        }
    }
    if (ownTracer(status, sizeof status) != tracer) {
        return false;
    }
    const unsigned long long stop = 1ULL << (SIGSTOP - 1);
    return (statusField(status, "SigPnd:", 16) & stop) == 0 && (statusField(status, "ShdPnd:", 16) & stop) == 0;
}

void continued(int signal, siginfo_t* info, void* context) {
    const int interrupted = errno;
    if ((programContinue.sa_flags & SA_SIGINFO) != 0) {
        programContinue.sa_sigaction(signal, info, context);
    } else if (programContinue.sa_handler != SIG_DFL && programContinue.sa_handler != SIG_IGN) {
        programContinue.sa_handler(signal);
    }
    if (leakCheckerStopDiscarded()) {
        raise(SIGSTOP);
    }
    errno = interrupted;
}

// Run before the leak check, whose own exit handler the sanitizer's runtime registered first.
void continueIntoTheLeakCheck() {
    if (sigaction(SIGCONT, nullptr, &programContinue) != 0) {
        return;
    }
    struct sigaction action = programContinue;
    action.sa_sigaction = continued;
    action.sa_flags |= SA_SIGINFO;
    sigaction(SIGCONT, &action, nullptr);
}

__attribute__((constructor)) void registerBeforeTheLeakCheck() {
    atexit(continueIntoTheLeakCheck);
}

}  // namespace
