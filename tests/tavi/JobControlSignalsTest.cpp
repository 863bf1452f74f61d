// The program's handlers of a stop and the resumption after it, and the terminal functions they
// call. Their effect under bash's own job control is shown by the pseudo-terminal tests
// (tests/e2e/ShellPtyJobControlNetTest.cpp); here, what a run started with SIGTSTP ignored (a
// launcher that wants no stop) keeps, and the edges of job control that bash does not make: a
// job that the kernel does not stop for its terminal (SIGTTOU ignored or blocked, an orphaned
// process group), a change held by a stop while the mode is built anew, run under a small
// job-control shell of the test's own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "JobControlSignals.h"
#include "cli_terminal.h"
#include "support/ChildOutput.h"
#include "support/NoIgnoredSignals.h"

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

const int STEP_MS = 5000;

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A shell's own line-editing mode, as readline sets it at its prompt: Enter comes as a carriage
// return, no echo, key by key.
termios shellOwnMode(const termios& jobMode) {
    termios mode = jobMode;
    mode.c_iflag &= ~tcflag_t(ICRNL | INLCR);
    mode.c_lflag &= ~tcflag_t(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

// The program's shell mode over a mode found.
termios keyByKeyOver(const termios& found) {
    termios mode = found;
    mode.c_lflag &= ~tcflag_t(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

bool within(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(STEP_MS);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What the job does at each command of its shell: save and set its mode (as tavicli starts),
// give the mode back (as it ends), set its mode again (as the stop's handler does once
// continued), take SIGTTOU's default again (unblocked), nothing (only the answer, after any
// signal delivered first).
const char SET_UP = 's';
const char GIVE_BACK = 'g';
const char SET_AGAIN = 'r';
const char STOP_BY_SIGTTOU = 'd';
const char NOTHING = 'n';

// How the job starts with SIGTTOU: its default action (a stop), ignored, or blocked; a
// background change of the terminal's mode is made at once where it is ignored or blocked.
enum class Sigttou { STOPS, IGNORED, BLOCKED };

const char* described(Sigttou sigttou) {
    return sigttou == Sigttou::STOPS     ? "SIGTTOU stops"
           : sigttou == Sigttou::IGNORED ? "SIGTTOU ignored"
                                         : "SIGTTOU blocked";
}

void takeSigttou(Sigttou sigttou) {
    signal(SIGTTOU, sigttou == Sigttou::IGNORED ? SIG_IGN : SIG_DFL);
    sigset_t sigttouOnly;
    sigemptyset(&sigttouOnly);
    sigaddset(&sigttouOnly, SIGTTOU);
    sigprocmask(sigttou == Sigttou::BLOCKED ? SIG_BLOCK : SIG_UNBLOCK, &sigttouOnly, nullptr);
}

// The job: the program's handlers, then the commands as they come; ends when they end.
[[noreturn]] void runJob(int commands, int answers, Sigttou sigttou) {
    setpgid(0, 0);
    takeSigttou(sigttou);
    handleJobControlSignals();
    for (;;) {
        char command = 0;
        const ssize_t got = read(commands, &command, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != 1) {
            _exit(0);
        }
        if (command == SET_UP) {
            vidsave();
            vidsetup(1, 0);
        } else if (command == GIVE_BACK) {
            vidreset();
        } else if (command == SET_AGAIN) {
            vidresume();
        } else if (command == STOP_BY_SIGTTOU) {
            takeSigttou(Sigttou::STOPS);
        }
        if (write(answers, &command, 1) != 1) {
            _exit(1);
        }
    }
}

// A job-control shell of the test's own, in a session of its own on a new pseudo-terminal,
// which it holds as its controlling terminal with SIGTTOU ignored, as shells do. It runs one
// job at a time as a process group of its own; `script` drives it and answers what went
// otherwise than expected (empty when all went well).
class JobShell {
public:
    JobShell(int terminal, Sigttou sigttou, bool orphaned) : terminal_(terminal) {
        tcgetattr(terminal_, &jobMode);
        ownMode = shellOwnMode(jobMode);
        int commands[2];
        int answers[2];
        if (pipe(commands) != 0 || pipe(answers) != 0) {
            return;
        }
        if (orphaned) {
            // Through a parent that ends at once: the job's parent is then outside the session,
            // and its process group an orphaned one, which no shell continues.
            int report[2];
            if (pipe(report) != 0) {
                return;
            }
            const pid_t middle = fork();
            if (middle == 0) {
                const pid_t job = fork();
                if (job == 0) {
                    close(report[0]);
                    close(report[1]);
                    close(commands[1]);
                    close(answers[0]);
                    runJob(commands[0], answers[1], sigttou);
                }
                setpgid(job, job);
                _exit(write(report[1], &job, sizeof job) == sizeof job ? 0 : 1);
            }
            close(report[1]);
            if (read(report[0], &job_, sizeof job_) != sizeof job_) {
                job_ = -1;
            }
            close(report[0]);
            waitpid(middle, nullptr, 0);
            ownChild_ = false;
        } else {
            job_ = fork();
            if (job_ == 0) {
                close(commands[1]);
                close(answers[0]);
                runJob(commands[0], answers[1], sigttou);
            }
            setpgid(job_, job_);
        }
        close(commands[0]);
        close(answers[1]);
        commands_ = commands[1];
        answers_ = answers[0];
    }

    ~JobShell() {
        close(commands_);
        close(answers_);
        if (job_ > 0) {
            kill(job_, SIGKILL);
            if (ownChild_) {
                waitpid(job_, nullptr, 0);
            }
        }
    }

    pid_t job() const { return job_; }

    // Sends the command and answers whether the job answered it (STEP_MS at most).
    bool command(char which) {
        if (write(commands_, &which, 1) != 1) {
            return false;
        }
        return answered(which);
    }
    bool send(char which) { return write(commands_, &which, 1) == 1; }
    bool answered(char which) {
        struct pollfd ready = {answers_, POLLIN, 0};
        char answer = 0;
        return poll(&ready, 1, STEP_MS) == 1 && read(answers_, &answer, 1) == 1 && answer == which;
    }

    // The terminal's settings now, and whether they are these.
    termios now() const {
        termios settings{};
        tcgetattr(terminal_, &settings);
        return settings;
    }
    bool holds(const termios& settings) const { return sameSettings(now(), settings); }

    // The shell takes the terminal back and sets its own mode, as at its prompt.
    bool takeTheTerminal() { return tcsetpgrp(terminal_, getpgrp()) == 0 && set(ownMode); }
    // bg: the job continued, the terminal left to the shell.
    bool background() { return kill(-job_, SIGCONT) == 0; }
    // fg: the mode a job is given, the terminal given to the job, the job continued.
    bool foreground() { return set(jobMode) && tcsetpgrp(terminal_, job_) == 0 && kill(-job_, SIGCONT) == 0; }
    // Waits until the job is stopped by the signal; of a job that is its own child only.
    bool stoppedBy(int signal) {
        return within([&] {
            int status = 0;
            const pid_t changed = waitpid(job_, &status, WNOHANG | WUNTRACED);
            if (changed == job_ && WIFSTOPPED(status)) {
                stoppedBy_ = WSTOPSIG(status);
            }
            return stoppedBy_ == signal;
        });
    }
    void continued() { stoppedBy_ = 0; }

    termios jobMode{};  // what the shell gives a job in the foreground
    termios ownMode{};  // the shell's own, at its prompt

private:
    bool set(const termios& settings) { return tcsetattr(terminal_, TCSANOW, &settings) == 0; }

    int terminal_;
    pid_t job_ = -1;
    bool ownChild_ = true;
    int commands_ = -1;
    int answers_ = -1;
    int stoppedBy_ = 0;
};

// Runs the script in a child that leads a session of its own on a new pseudo-terminal; answers
// what the script reported (empty when all went as expected).
std::string underAJobShell(Sigttou sigttou, bool orphaned, const std::function<std::string(JobShell&)>& script) {
    int report[2];
    if (pipe(report) != 0) {
        return "no pipe";
    }
    fflush(nullptr);
    NoIgnoredSignals asFromAShell;
    const pid_t leader = fork();
    if (leader == 0) {
        close(report[0]);
        int master = -1;
        int slave = -1;
        std::string outcome;
        signal(SIGTTOU, SIG_IGN);
        if (setsid() < 0 || openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 ||
            ioctl(slave, TIOCSCTTY, 0) != 0 || dup2(slave, STDIN_FILENO) < 0) {
            outcome = "no terminal of its own";
        } else {
            JobShell shell(STDIN_FILENO, sigttou, orphaned);
            outcome = shell.job() > 0 ? script(shell) : "no job";
        }
        const ssize_t written = write(report[1], outcome.data(), outcome.size());
        _exit(written == ssize_t(outcome.size()) ? 0 : 1);
    }
    close(report[1]);
    const ChildOutput ended = readChildOutput(leader, report[0], 4 * STEP_MS);
    close(report[0]);
    return ended.timedOut ? "timed out: " + ended.text : ended.text;
}

// Continued in the background (bg) with its mode to keep, the job does not set it over the
// shell's own: the kernel stops it (SIGTTOU) as it tries, and makes the change once fg has
// given it the terminal.
TEST(JobControlSignals, AResumptionInTheBackgroundStopsUntilFgAndSetsTheModeThen) {
    EXPECT_EQ(underAJobShell(Sigttou::STOPS, false,
                             [](JobShell& shell) -> std::string {
                                 const termios taviMode = keyByKeyOver(shell.jobMode);
                                 if (tcsetpgrp(STDIN_FILENO, shell.job()) != 0 || !shell.command(SET_UP)) {
                                     return "not set up in the foreground";
                                 }
                                 if (!shell.holds(taviMode)) {
                                     return "not the job's mode in the foreground";
                                 }
                                 if (!shell.takeTheTerminal() || !shell.background()) {
                                     return "no bg";
                                 }
                                 if (!shell.stoppedBy(SIGTTOU)) {
                                     return "not stopped again after bg";
                                 }
                                 if (!shell.holds(shell.ownMode)) {
                                     return "the shell's mode changed from the background";
                                 }
                                 shell.continued();
                                 if (!shell.foreground() || !within([&] { return shell.holds(taviMode); })) {
                                     return "the job's mode not set after fg";
                                 }
                                 if (!shell.command(GIVE_BACK) || !shell.holds(shell.jobMode)) {
                                     return "not the mode found given back";
                                 }
                                 return "";
                             }),
              "");
}

// Where the kernel would make a change from the background at once (SIGTTOU ignored, or
// blocked), no resumption there writes the job's mode, and neither does its end: the terminal is
// the shell's.
TEST(JobControlSignals, WhereTheKernelWouldNotStopIt) {
    for (const Sigttou sigttou : {Sigttou::IGNORED, Sigttou::BLOCKED}) {
        SCOPED_TRACE(described(sigttou));
        EXPECT_EQ(underAJobShell(sigttou, false,
                                 [](JobShell& shell) -> std::string {
                                     if (tcsetpgrp(STDIN_FILENO, shell.job()) != 0 || !shell.command(SET_UP)) {
                                         return "not set up in the foreground";
                                     }
                                     if (!shell.takeTheTerminal() || !shell.background() ||
                                         !shell.command(NOTHING)) {
                                         return "no bg";
                                     }
                                     if (!shell.holds(shell.ownMode)) {
                                         return "a resumption in the background wrote the job's mode";
                                     }
                                     if (!shell.command(GIVE_BACK) || !shell.holds(shell.ownMode)) {
                                         return "the end in the background wrote the mode found";
                                     }
                                     return "";
                                 }),
                  "");
    }
}

// Started in the background, the job takes the mode found only once it has the terminal: the
// mode the shell gives a job in the foreground, not the shell's own. The kernel stops it until
// then; where it would not (SIGTTOU ignored or blocked), the job goes on without setting a mode,
// and takes the mode found, and sets its own on it, at its first resumption in the foreground.
TEST(JobControlSignals, StartedInTheBackgroundTheModeFoundIsTheForegroundOne) {
    for (const Sigttou sigttou : {Sigttou::STOPS, Sigttou::IGNORED, Sigttou::BLOCKED}) {
        SCOPED_TRACE(described(sigttou));
        const bool stops = sigttou == Sigttou::STOPS;
        EXPECT_EQ(underAJobShell(sigttou, false,
                                 [stops](JobShell& shell) -> std::string {
                                     const termios taviMode = keyByKeyOver(shell.jobMode);
                                     if (!shell.takeTheTerminal() || !shell.send(SET_UP)) {
                                         return "no start";
                                     }
                                     if (stops ? !shell.stoppedBy(SIGTTOU) : !shell.answered(SET_UP)) {
                                         return stops ? "not stopped" : "waited in the background";
                                     }
                                     if (!shell.holds(shell.ownMode)) {
                                         return "a mode set from the background";
                                     }
                                     if (!shell.foreground() || (stops && !shell.answered(SET_UP)) ||
                                         !within([&] { return shell.holds(taviMode); })) {
                                         return "the job's mode not set after fg";
                                     }
                                     if (!shell.command(GIVE_BACK) || !shell.holds(shell.jobMode)) {
                                         return "not the mode found in the foreground given back";
                                     }
                                     return "";
                                 }),
                  "");
    }
}

// A change of mode that a stop holds is restarted by the kernel with the settings it was given.
// When the mode is built anew meanwhile (the settings found in the background taken again in the
// foreground, as the resumption by fg does before the held change goes on), the change is made
// again with the new mode: the mode set is built on the one the shell gives a job, not on the
// shell's own found in the background. The settings are found there with SIGTTOU ignored, and
// the change tried once it stops the job again (in a run, the terminal is taken away between
// the wait for it and the read).
TEST(JobControlSignals, AChangeHeldByAStopIsMadeAgainWithTheModeBuiltAnew) {
    EXPECT_EQ(underAJobShell(Sigttou::IGNORED, false,
                             [](JobShell& shell) -> std::string {
                                 const termios taviMode = keyByKeyOver(shell.jobMode);
                                 if (!shell.takeTheTerminal() || !shell.command(SET_UP) ||
                                     !shell.command(STOP_BY_SIGTTOU)) {
                                     return "no start in the background";
                                 }
                                 if (!shell.send(SET_AGAIN) || !shell.stoppedBy(SIGTTOU)) {
                                     return "the change from the background not held by a stop";
                                 }
                                 if (!shell.holds(shell.ownMode)) {
                                     return "a mode set from the background";
                                 }
                                 shell.continued();
                                 if (!shell.foreground() || !shell.answered(SET_AGAIN)) {
                                     return "not continued by fg";
                                 }
                                 if (!shell.holds(taviMode)) {
                                     return shell.holds(keyByKeyOver(shell.ownMode))
                                                ? "the held change made with the mode built on the shell's own"
                                                : "not the job's mode after fg";
                                 }
                                 if (!shell.command(GIVE_BACK) || !shell.holds(shell.jobMode)) {
                                     return "not the mode found in the foreground given back";
                                 }
                                 return "";
                             }),
              "");
}

// An orphaned process group, which no shell continues, is not stopped for its terminal: the
// job does not wait, and writes nothing on the terminal that is not its own.
TEST(JobControlSignals, AnOrphanedJobInTheBackgroundNeitherWaitsNorWrites) {
    EXPECT_EQ(underAJobShell(Sigttou::STOPS, true,
                             [](JobShell& shell) -> std::string {
                                 if (!shell.takeTheTerminal() || !shell.command(SET_UP)) {
                                     return "waited in the background";
                                 }
                                 if (!shell.holds(shell.ownMode)) {
                                     return "a mode set from the background";
                                 }
                                 if (!shell.command(GIVE_BACK) || !shell.holds(shell.ownMode)) {
                                     return "the mode read in the background given back";
                                 }
                                 return "";
                             }),
              "");
}

}  // namespace
