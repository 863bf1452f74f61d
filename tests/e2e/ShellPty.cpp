/*
 * Forks a child on a new pseudo-terminal, runs tavi or an interactive bash there, and lets a test
 * type, read, signal and look into /proc from the master side. Both constructors hold the child at
 * a pipe until before_ has the terminal's settings. child_ is the process to reap and pid_ is
 * tavi: one process when tavi leads the session, two under a job's leader or bash. Output reaches
 * output_ through readOutput, which also notes a hang-up, so most waiting loops call it. Under
 * bash, jobStarted must find tavi before the job queries can tell about it.
 */
#include "ShellPty.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "support/OwnLockFolder.h"
#include "support/TaviArguments.h"

extern char** environ;

namespace {

const int WAIT_MS = 10000;
const int POLL_STEP_MS = 20;

// Runs tavi as the foreground job of this process, a session leader, and tells its process id
// on `report`; ends as tavi ends.
[[noreturn]] void leadTheJob(char* const* argv, int report) {
    int ready[2];
    // Close-on-exec keeps both ends out of tavi. Failures here leave by _exit, so that a forked
    // copy of the test runs none of its exit handlers.
    if (pipe2(ready, O_CLOEXEC) != 0) {
        _exit(127);
    }
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        char byte;
        // The byte comes only after tcsetpgrp, so tavi starts when its group already holds the
        // terminal. Started earlier, it could be stopped as a background job at its first use of
        // the terminal.
        if (read(ready[0], &byte, 1) == 1) {
            execve(TAVI_BINARY, argv, environ);
        }
        _exit(127);
    }
    // Set on both sides, so that neither waits for the other; from now on this process is in
    // the background and leaves the terminal alone.
    if (job < 0 || setpgid(job, job) != 0 || tcsetpgrp(STDIN_FILENO, job) != 0 ||
        write(report, &job, sizeof job) != sizeof job || write(ready[1], "g", 1) != 1) {
        // The job still holds its own copy of the pipe's write end, so this process's exit would
        // not end its read. Unless killed, it would wait for the byte for good.
        if (job > 0) {
            kill(job, SIGKILL);
        }
        _exit(127);
    }
    int status = 0;
    // Without WUNTRACED a stop of tavi is not reported here, so the leader stays through stops and
    // continues and goes on only when tavi has ended.
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    // Ends by the signal that ended tavi, so that the test's wait status shows it as if tavi were
    // the direct child. The default action is set first, because an inherited handler or ignored
    // signal would let raise() return.
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// The environment of an interactive bash that runs tavi as a user's shell does, and nothing of
// the user's own: the folder of the built tavi first on the PATH, a prompt the test knows,
// no history file, no start-up file (not even inputrc's) and a terminal without capabilities,
// so that bash writes its prompt and the line being edited plainly.
std::vector<std::string> bashEnvironment() {
    ownLockFolder();
    const char* const replaced[] = {"PATH", "PS1", "PS2", "PS0", "PROMPT_COMMAND", "HISTFILE", "INPUTRC",
                                    "TERM", "ENV", "BASH_ENV", "IGNOREEOF", "TMOUT"};
    std::vector<std::string> environment;
    std::string path = "/usr/bin:/bin";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (name == "PATH") {
            // Skips the five characters of "PATH=". The user's value is kept to follow tavi's
            // folder; the default above serves only when the environment has no PATH.
            path = text.substr(5);
        }
        bool keep = true;
        for (const char* other : replaced) {
            keep = keep && name != other;
        }
        if (keep) {
            environment.push_back(text);
        }
    }
    const std::string binary = TAVI_BINARY;
    // For a binary /build/bin/tavi and a PATH of /usr/bin:/bin this gives
    // PATH=/build/bin:/usr/bin:/bin, so a plain "tavi" typed at bash finds the built one first.
    environment.push_back("PATH=" + binary.substr(0, binary.rfind('/')) + ":" + path);
    environment.push_back(std::string("PS1=") + ShellPty::BASH_PROMPT);
    environment.push_back("HISTFILE=");
    environment.push_back("INPUTRC=/dev/null");
    environment.push_back("TERM=dumb");
    return environment;
}

// A file of /proc/<pid>/, or nothing once the process is gone (a read then fails with ESRCH,
// which a stream would throw for).
std::string procFile(pid_t pid, const char* name) {
    std::string text;
    const int file = open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return text;
    }
    char buffer[4096];
    // Files of /proc do not tell their length beforehand, so this reads until nothing more comes.
    // A read that fails ends the loop too, and what was read before it is returned.
    for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(got));
    }
    close(file);
    return text;
}

// A process's parent, command name and state, as /proc/<pid>/stat gives them; false when it is
// gone.
bool parentNameAndState(pid_t pid, pid_t& parent, std::string& name, char& state) {
    const std::string text = procFile(pid, "stat");
    const size_t open = text.find('(');
    // The command name stands in parentheses and may hold blanks or parentheses itself, so its end
    // is the last ')' of the line. From "412 (tavi) S 400 ..." come the name "tavi", the state 'S'
    // and the parent 400.
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > text.size()) {
        return false;
    }
    name = text.substr(open + 1, close - open - 1);
    int ppid = 0;
    if (sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) != 2) {
        return false;
    }
    parent = ppid;
    return true;
}

// A child on a new 24 by 80 terminal, whose other side goes to `master`, as forkpty answers.
pid_t forkOnTerminal(int& master) {
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    // Empties the stdio buffers before the fork, since the child gets a copy of them and pending
    // text could otherwise be written twice.
    fflush(nullptr);
    return forkpty(&master, nullptr, nullptr, &size);
}

}  // namespace

const char ShellPty::BASH_PROMPT[] = "bash$ ";

std::unique_ptr<ShellPty> ShellPty::interactiveBash() {
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<ShellPty>(new ShellPty(InteractiveBash{}, bashEnvironment()));
}

// Leaves pid_ at -1, as bash has no job yet; started() therefore goes by child_ here.
ShellPty::ShellPty(InteractiveBash, const std::vector<std::string>& bashEnvironment) : bash_(true) {
    std::vector<std::string> environment = bashEnvironment;
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        // execve wants writable pointers, so they point into the local copy. That vector must not
        // change from here on, or the pointers would dangle.
        envp.push_back(&entry[0]);
    }
    envp.push_back(nullptr);
    const char* bash = access("/bin/bash", X_OK) == 0 ? "/bin/bash" : "/usr/bin/bash";
    char name[] = "bash";
    char noRc[] = "--norc";
    char noProfile[] = "--noprofile";
    char interactive[] = "-i";
    char* argv[] = {name, noRc, noProfile, interactive, nullptr};

    // As for tavi: the child waits until the parent has read the terminal's settings.
    int go[2];
    if (pipe(go) != 0) {
        return;
    }
    child_ = forkOnTerminal(master_);
    if (child_ == 0) {
        // With its own write end closed, the child reads an end of file when the parent gives up
        // without writing, and exits instead of waiting for good.
        close(go[1]);
        char byte;
        if (read(go[0], &byte, 1) == 1) {
            execve(bash, argv, envp.data());
        }
        _exit(127);
    }
    close(go[0]);
    if (child_ > 0) {
        tcgetattr(master_, &before_);
        if (write(go[1], "g", 1) != 1) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
            // The child is already reaped, so its number is forgotten: started() answers false and
            // stop() does not signal a process that may have taken the number.
            child_ = -1;
        }
    }
    close(go[1]);
}

// Looks through /proc again and again for a child of bash named "tavi". A process bash has just
// forked still bears bash's name, so it is found only once it has executed tavi.
pid_t ShellPty::jobStarted(int timeoutMs) {
    const pid_t before = pid_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bash_ && child_ > 0 && std::chrono::steady_clock::now() < deadline) {
        DIR* processes = opendir("/proc");
        for (struct dirent* entry = processes != nullptr ? readdir(processes) : nullptr; entry != nullptr;
             entry = readdir(processes)) {
            char* end = nullptr;
            const long pid = strtol(entry->d_name, &end, 10);
            pid_t parent = 0;
            std::string name;
            char state = 0;
            // Only directory names that are a number throughout are processes: "self" fails the
            // first test, and a name with digits and then letters the second.
            if (end != entry->d_name && *end == '\0' && pid != before &&
                parentNameAndState(pid_t(pid), parent, name, state) && parent == child_ && name == "tavi") {
                pid_ = pid_t(pid);
            }
        }
        if (processes != nullptr) {
            closedir(processes);
        }
        if (pid_ != before) {
            // Found as bash's child, so not yet reaped: the descriptor is of tavi's process.
            if (jobPidfd_ >= 0) {
                close(jobPidfd_);
            }
            // Unlike the number in pid_, the descriptor keeps meaning this one process after it is
            // reaped, and it can be polled by a process that is not its parent. jobGone() relies
            // on both.
            jobPidfd_ = int(syscall(SYS_pidfd_open, pid_, 0));
            return pid_;
        }
        readOutput(POLL_STEP_MS / 4);
    }
    return -1;
}

// Looks at least once, even with a timeout of 0. A job that was never found counts as ended, and
// so does a number that now belongs to a process with another parent.
bool ShellPty::jobEnded(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pid_t parent = 0;
        std::string name;
        char state = 0;
        // Gone, or a zombie that its parent, bash, is about to reap.
        if (pid_ <= 0 || !parentNameAndState(pid_, parent, name, state) || parent != child_ || state == 'Z') {
            pid_ = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        readOutput(POLL_STEP_MS / 4);
    }
}

// A process descriptor becomes readable when its process ends, so this needs neither bash nor
// /proc. No output is read during the wait.
bool ShellPty::jobGone(int timeoutMs) {
    struct pollfd ended = {jobPidfd_, POLLIN, 0};
    int ready;
    while ((ready = poll(&ended, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    // poll passes over a negative descriptor and just lets the time run out, so without a job
    // found the answer is false. On a timeout pid_ stays set, so that jobTasksDescribed() can
    // still show what the job is doing.
    if (jobPidfd_ < 0 || ready != 1) {
        return false;
    }
    close(jobPidfd_);
    jobPidfd_ = -1;
    pid_ = -1;
    return true;
}

std::string ShellPty::jobTasksDescribed() const {
    std::string described;
    std::vector<pid_t> processes;
    if (pid_ > 0) {
        processes.push_back(pid_);
    }
    // The list grows while it is walked: children found in a task are appended and visited in a
    // later round, so grandchildren are described too.
    for (size_t next = 0; next < processes.size(); ++next) {
        const std::string folder = "/proc/" + std::to_string(processes[next]) + "/task";
        DIR* tasks = opendir(folder.c_str());
        for (struct dirent* entry = tasks != nullptr ? readdir(tasks) : nullptr; entry != nullptr;
             entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            const std::string task = "task/" + std::string(entry->d_name);
            const pid_t process = processes[next];
            described += "\n" + procFile(process, (task + "/stat").c_str()) + "  wchan " +
                         procFile(process, (task + "/wchan").c_str()) + ";";
            const std::string status = procFile(process, (task + "/status").c_str());
            for (const char* field : {"TracerPid:", "SigPnd:", "ShdPnd:", "SigBlk:"}) {
                const size_t at = status.find(field);
                described += " " + status.substr(at, at == std::string::npos ? 0 : status.find('\n', at) - at);
            }
            const std::string children = procFile(process, (task + "/children").c_str());
            for (const char* child = children.c_str(); *child != '\0';) {
                char* end = nullptr;
                const long pid = strtol(child, &end, 10);
                // strtol moves nothing when no number is left. "412 413 " gives 412, then 413, and
                // the blank at the end stops the loop.
                if (end == child) {
                    break;
                }
                processes.push_back(pid_t(pid));
                child = end;
            }
        }
        if (tasks != nullptr) {
            closedir(tasks);
        }
    }
    return described.empty() ? "tavi's process is gone" : described;
}

char ShellPty::jobState() const {
    pid_t parent = 0;
    std::string name;
    char state = '?';
    return pid_ > 0 && parentNameAndState(pid_, parent, name, state) ? state : '?';
}

long long ShellPty::jobBytesRead() const {
    const std::string io = pid_ > 0 ? procFile(pid_, "io") : "";
    const size_t at = io.find("rchar: ");
    // Skips the seven characters of "rchar: ", so "rchar: 3012" gives 3012.
    return at == std::string::npos ? -1 : atoll(io.c_str() + at + 7);
}

std::string ShellPty::jobsDescribed() const {
    std::string described;
    for (const pid_t pid : {child_, pid_}) {
        pid_t parent = 0;
        std::string name;
        char state = '?';
        if (pid > 0 && parentNameAndState(pid, parent, name, state)) {
            described += name + " " + std::to_string(pid) + ": " + state + " in " + procFile(pid, "wchan") + "; ";
        }
    }
    return described + "the terminal's foreground group " + std::to_string(foregroundGroup());
}

pid_t ShellPty::foregroundGroup() const {
    return tcgetpgrp(master_);
}

int ShellPty::typedNotRead() const {
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        return -1;
    }
    // The count is asked on the program's side of the terminal, since the master side would count
    // the output waiting for the test. O_NOCTTY keeps the terminal from becoming the test's own
    // controlling terminal.
    const int terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    int waiting = -1;
    if (terminal >= 0 && ioctl(terminal, FIONREAD, &waiting) != 0) {
        waiting = -1;
    }
    if (terminal >= 0) {
        close(terminal);
    }
    return waiting;
}

ShellPty::ShellPty(const std::vector<std::string>& arguments, int descriptor, const std::string& file,
                   tcflag_t inputFlags, Session session) {
    ownLockFolder();
    TaviArguments line(arguments);

    // The child waits until the parent has read the terminal's settings; as a job's session
    // leader it tells the job's process id.
    int go[2];
    int report[2];
    if (pipe(go) != 0) {
        return;
    }
    if (pipe2(report, O_CLOEXEC) != 0) {
        close(go[0]);
        close(go[1]);
        return;
    }
    child_ = forkOnTerminal(master_);
    if (child_ == 0) {
        close(go[1]);
        close(report[0]);
        char byte;
        if (read(go[0], &byte, 1) == 1) {
            if (descriptor >= 0) {
                // Closing comes first because open() takes the lowest free number. With 0, 1 and 2
                // open and 1 closed here, the file becomes descriptor 1; any other result ends the
                // child with 127.
                close(descriptor);
            }
            if (!file.empty() && open(file.c_str(), O_WRONLY) != descriptor) {
                _exit(127);
            }
            if (session == Session::FOREGROUND_JOB) {
                // Does not return, so the execve below is for a session leader only. It hands over
                // the terminal through standard input, so a foreground job cannot start with
                // descriptor 0 closed or turned into a file.
                leadTheJob(line.argv(), report[1]);
            }
            execve(TAVI_BINARY, line.argv(), environ);
        }
        _exit(127);
    }
    close(go[0]);
    // The leader must hold the last write end: if it fails before telling the job's id, the read
    // below then meets an end of file instead of blocking.
    close(report[1]);
    if (child_ > 0) {
        tcgetattr(master_, &before_);
        // Set before the child may go on, so tavi finds the flags from its start, and kept in
        // before_, so a later comparison with settingsBefore() expects them.
        before_.c_iflag |= inputFlags;
        tcsetattr(master_, TCSANOW, &before_);
        if (write(go[1], "g", 1) != 1) {
            kill(child_, SIGKILL);
        }
        pid_ = child_;
        // The leader's id in pid_ is replaced by the job's. A short read means that no job was
        // started, and -1 makes started() answer false.
        if (session == Session::FOREGROUND_JOB && read(report[0], &pid_, sizeof pid_) != sizeof pid_) {
            pid_ = -1;
        }
    }
    close(go[1]);
    close(report[0]);
}

ShellPty::~ShellPty() {
    stop();
    if (master_ >= 0) {
        close(master_);
    }
    if (jobPidfd_ >= 0) {
        close(jobPidfd_);
    }
}

// Kills tavi itself as well, since it does not end just because its leader or bash does. Only
// child_ is this process's to reap. Clearing both numbers makes a second call, such as the
// destructor's, do nothing.
void ShellPty::stop() {
    if (child_ > 0) {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
        }
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = -1;
        pid_ = -1;
    }
}

// The terminal may take only part of the keys at once, so the rest is sent in further rounds. A
// failed write, as after hangUp(), drops the rest silently.
void ShellPty::type(const std::string& keys) {
    size_t sent = 0;
    while (sent < keys.size()) {
        ssize_t n = write(master_, keys.data() + sent, keys.size() - sent);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void ShellPty::hangUp() {
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
    // Makes readOutput() leave the closed descriptor alone and waitFor() give up after searching
    // what has already been read.
    hungUp_ = true;
}

void ShellPty::readOutput(int timeoutMs) {
    struct pollfd ready = {master_, POLLIN, 0};
    while (!hungUp_ && poll(&ready, 1, timeoutMs) > 0 && (ready.revents & (POLLIN | POLLHUP))) {
        char buffer[4096];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<size_t>(n));
            // Only the first bytes are waited for; after them the loop takes what is already there
            // and returns.
            timeoutMs = 0;
        }
        hungUp_ = n <= 0;  // EIO: no process holds the terminal any more
    }
    // A hung-up terminal answers poll at once: wait here instead.
    if (hungUp_ && timeoutMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    }
}

size_t ShellPty::waitFor(const std::string& text, size_t from, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Searching comes before the checks for a hang-up and the deadline, so text that arrived
        // with the last read still counts. The position returned serves as the next `from`: "TAVI>
        // " found at 0 gives 6.
        size_t at = from <= output_.size() ? output_.find(text, from) : std::string::npos;
        if (at != std::string::npos) {
            return at + text.size();
        }
        // Nothing more can come once the program has left the terminal.
        if (hungUp_ || std::chrono::steady_clock::now() > deadline) {
            return std::string::npos;
        }
        readOutput(POLL_STEP_MS);
    }
}

void ShellPty::signalWhenWaiting(int number) {
    // Never kill() without a child of our own: -1 would signal every process we may signal.
    if (pid_ <= 0) {
        return;
    }
    // At most 10000 / 20 = 500 rounds, about 10 s. The signal is sent after that even if the
    // program was never seen asleep.
    for (int tries = 0; tries < WAIT_MS / POLL_STEP_MS && jobState() != 'S'; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_STEP_MS));
    }
    kill(pid_, number);
}

bool ShellPty::waitUntilStopped() {
    for (int tries = 0; tries < WAIT_MS / POLL_STEP_MS && pid_ > 0; ++tries) {
        if (jobState() == 'T') {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_STEP_MS));
    }
    return false;
}

int ShellPty::waitForExit() {
    if (child_ <= 0) {
        return -1;
    }
    // Bounded by the clock, not by rounds: a program that writes fast ends each round early.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Does not block, so that the output is drained between looks; a program writing to a full
        // terminal would otherwise never reach its end. For a foreground job this is the leader's
        // status, which repeats tavi's.
        if (waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            pid_ = -1;
            // Collects what the program wrote just before it ended, so that output() is complete
            // for the test's checks.
            readOutput(0);
            return status;
        }
        readOutput(POLL_STEP_MS);
    }
    return -1;
}

bool ShellPty::setSettings(const struct termios& settings) {
    return tcsetattr(master_, TCSANOW, &settings) == 0;
}

struct termios ShellPty::settingsNow() const {
    struct termios now {};
    tcgetattr(master_, &now);
    return now;
}

bool sameTerminalSettings(const struct termios& a, const struct termios& b) {
    // Compares field by field, since comparing the whole structures would also take in padding and
    // fields such as the line speeds.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string onTerminal(const std::string& text) {
    std::string shown;
    for (char c : text) {
        // "a\nb" becomes "a\r\nb". A carriage return already in the text is kept, so "\r\n"
        // becomes "\r\r\n".
        shown += c == '\n' ? "\r\n" : std::string(1, c);
    }
    return shown;
}
