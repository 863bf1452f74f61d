#ifndef TESTS_E2E_SHELLPTY_H
#define TESTS_E2E_SHELLPTY_H

// Runs the built tavi binary on a pseudo-terminal of its own, as a user at a terminal runs
// it: the test types keys on the master side and reads everything the program writes there
// (standard output, standard error and the password prompts alike).

#include <sys/types.h>
#include <termios.h>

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
    ~ShellPty();
    ShellPty(const ShellPty&) = delete;
    ShellPty& operator=(const ShellPty&) = delete;

    bool started() const { return pid_ > 0; }
    // tavi's process.
    pid_t pid() const { return pid_; }

    void type(const std::string& keys);
    // Waits (timeoutMs at most, and no longer once the program has left the terminal) until
    // the output after position `from` holds text; answers the position just after it, or
    // std::string::npos.
    size_t waitFor(const std::string& text, size_t from = 0, int timeoutMs = 10000);
    // Everything the program wrote so far.
    const std::string& output() const { return output_; }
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
    // Reads what is there, waiting up to timeoutMs for the first bytes.
    void readOutput(int timeoutMs);

    pid_t pid_ = -1;
    pid_t child_ = -1;  // the process this one waits for: tavi, or the leader of its session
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
