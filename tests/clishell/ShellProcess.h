#ifndef CLISHELL_SHELL_PROCESS_H
#define CLISHELL_SHELL_PROCESS_H

#include <sys/types.h>

#include <string>

#include "clishell.h"

// Runs the shell engine as the program does (save the terminal, key-by-key mode, cli_init,
// the tree, cli_loop, cli_done, restore) in a child process whose standard input is a pipe
// and whose standard output and error are files, so a test types keys and reads exactly
// what was printed.
class ShellProcess {
public:
    typedef void (*Setup)(cli_def* cli);

    explicit ShellProcess(Setup setup);
    ~ShellProcess();
    ShellProcess(const ShellProcess&) = delete;
    ShellProcess& operator=(const ShellProcess&) = delete;

    void send(const std::string& keys);
    // Waits (a few seconds at most) until standard output holds `text`.
    bool waitForOutput(const std::string& text) const;
    // Sends a signal once the shell waits for a key.
    void signal(int number) const;
    // Waits (a few seconds at most) for the child to end, input left open; answers its wait
    // status, or -1 when it is still running.
    int wait();
    // Ends the input and waits (a few seconds at most, then kills it) for the child; answers
    // its wait status, or -1 when it had to be killed.
    int finish();
    std::string output() const;
    std::string errors() const;

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
};

// Waits (a few seconds at most) until a process sleeps, as the shell does only while it
// waits for a key; a signal meant to break that wait must not come before it.
bool waitUntilSleeping(pid_t pid);

// Types all of `keys`, then ends the input; answers standard output, followed by a note of
// an abnormal end or of anything printed on standard error.
std::string runShell(ShellProcess::Setup setup, const std::string& keys);

#endif
