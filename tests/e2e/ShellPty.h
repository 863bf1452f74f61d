#ifndef TESTS_E2E_SHELLPTY_H
#define TESTS_E2E_SHELLPTY_H

// Runs the built tavi binary on a pseudo-terminal of its own, as a user at a terminal runs
// it: the test types keys on the master side and reads everything the program writes there
// (standard output, standard error and the password prompts alike).

#include <sys/types.h>
#include <termios.h>

#include <memory>
#include <string>
#include <vector>

class ShellPty {
public:
    // How tavi holds its terminal: as the leader of the terminal's session, or as the
    // foreground job of a job-control shell (a process group of its own, under a session
    // leader that stays and ends as tavi ends), which SIGTSTP stops.
    enum class Session { LEADER, FOREGROUND_JOB };

    // Starts tavi with the arguments (argv[0] is "tavi"); when a descriptor (0, 1 or 2) is
    // given, it starts with that one closed, or opened for writing on the file when one is
    // named. The terminal has the input flags given (IUTF8, say) beside its own; the settings it
    // starts with are taken before it runs.
    explicit ShellPty(const std::vector<std::string>& arguments, int descriptor = -1, const std::string& file = "",
                      tcflag_t inputFlags = 0, Session session = Session::LEADER);
    // Runs an interactive bash on the terminal instead, as a user's login shell runs: job
    // control on, no start-up files, no history file, its prompt BASH_PROMPT and the folder of
    // the built tavi first on its PATH. The test types command lines to it ("tavi ... &", "bg",
    // "fg"), and bash runs tavi as its job; jobStarted() then finds tavi's process.
    static std::unique_ptr<ShellPty> interactiveBash();
    static const char BASH_PROMPT[];
    ~ShellPty();
    ShellPty(const ShellPty&) = delete;
    ShellPty& operator=(const ShellPty&) = delete;

    bool started() const { return bash_ ? child_ > 0 : pid_ > 0; }
    // tavi's process (under an interactive bash, the one jobStarted() found last).
    pid_t pid() const { return pid_; }

    // Under an interactive bash: waits (timeoutMs at most) until bash has started tavi as its
    // child, and answers its process id, or -1. The one found before does not count.
    pid_t jobStarted(int timeoutMs = 10000);
    // Whether tavi's process has ended (bash has reaped it), waiting timeoutMs at most.
    bool jobEnded(int timeoutMs = 10000);
    // Whether tavi's process has ended, whoever its parent is by then (bash may end before it,
    // after a hang-up), waiting timeoutMs at most.
    bool jobGone(int timeoutMs);
    // Each thread of tavi's process and of its child processes: its state, kernel wait channel,
    // tracer and signals pending and blocked, for the message of a failed wait.
    std::string jobTasksDescribed() const;
    // The state letter of tavi's process ('S' while it sleeps, 'T' stopped; '?' once it is gone).
    char jobState() const;
    // The bytes tavi's process has read so far (rchar of /proc/<pid>/io), or -1.
    long long jobBytesRead() const;
    // Under an interactive bash: where bash and tavi are (state and kernel wait channel of each,
    // the terminal's foreground group), for the message of a failed wait.
    std::string jobsDescribed() const;
    // The terminal's foreground process group (tcgetpgrp as seen from the master side).
    pid_t foregroundGroup() const;
    // How many bytes typed wait in the terminal's input queue, read by no process yet, or -1.
    int typedNotRead() const;

    void type(const std::string& keys);
    // Hangs the terminal up, as a terminal window does that is closed: the master side closes.
    void hangUp();
    // Waits (timeoutMs at most, and no longer once the program has left the terminal) until
    // the output after position `from` holds text; answers the position just after it, or
    // std::string::npos.
    size_t waitFor(const std::string& text, size_t from = 0, int timeoutMs = 10000);
    // Everything the program wrote so far.
    const std::string& output() const { return output_; }
    // Reads what the program has written by now, without waiting.
    void readWritten() { readOutput(0); }
    // Sends a signal once the program sleeps (waits for a key or a prompt's answer).
    void signalWhenWaiting(int number);
    // Waits (10 s at most) until the program is stopped; answers whether it is.
    bool waitUntilStopped();
    // Waits (10 s at most) for the program to end, reading what it writes meanwhile; answers
    // its wait status, or -1 when it is still running.
    int waitForExit();
    // Kills the program if it is still running.
    void stop();

    const struct termios& settingsBefore() const { return before_; }
    // The terminal's settings now (they outlive the program while the test holds the master).
    struct termios settingsNow() const;
    // Sets the terminal's settings, as a calling shell sets its own while its job is stopped.
    bool setSettings(const struct termios& settings);

private:
    struct InteractiveBash {};
    ShellPty(InteractiveBash, const std::vector<std::string>& environment);

    // Reads what is there, waiting up to timeoutMs for the first bytes.
    void readOutput(int timeoutMs);

    pid_t pid_ = -1;
    int jobPidfd_ = -1;  // tavi's process under an interactive bash, as jobStarted() found it
    pid_t child_ = -1;  // the process this one waits for: tavi, the leader of its session, or bash
    bool bash_ = false;  // child_ is an interactive bash, and tavi its job
    int master_ = -1;
    struct termios before_ {};
    std::string output_;
    bool hungUp_ = false;
};

// A text as the terminal shows it: its output processing turns each newline into "\r\n".
std::string onTerminal(const std::string& text);

// Whether two terminal settings agree in every mode flag and control character.
bool sameTerminalSettings(const struct termios& a, const struct termios& b);

#endif
