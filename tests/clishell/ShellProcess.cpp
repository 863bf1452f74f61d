/*
 * Forks a child that runs the shell on a pipe and two unnamed temporary files, while the test
 * process types into the pipe and reads the files. Waiting is done by polling with short sleeps,
 * so a stuck shell cannot hang a test. `pid_` and `input_` go back to -1 once the child is reaped
 * and the pipe closed, and later calls test them before acting, so `finish()` may run again from
 * the destructor.
 */
#include "ShellProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/ProcessState.h"

namespace {

int anonymousFile()
{
    FILE* file = tmpfile();
    if (!file) {
        abort();
    }
    // The duplicate outlives `fclose`, and the file itself vanishes with its last descriptor.
    const int fd = dup(fileno(file));
    fclose(file);
    return fd;
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    ssize_t got;
    // `pread` leaves the file offset alone: the shell shares it through the fork, and moving it
    // would change where its next output lands. Reading from 0 gives the whole output each time;
    // 5000 bytes come as 4096, then 904, then 0 ends the loop.
    while ((got = pread(fd, buffer, sizeof buffer, offset)) > 0) {
        text.append(buffer, size_t(got));
        offset += got;
    }
    return text;
}

[[noreturn]] void runChild(ShellProcess::Setup setup)
{
    vidsave();
    vidsetup(1, 0);
    cli_def* cli = cli_init();
    setup(cli);
    cli_loop(cli);
    cli_done(cli);
    vidreset();
    fflush(stdout);
    // Skips the exit handlers inherited from the test runner, hence the explicit flush before it.
    _exit(0);
}

}  // namespace

ShellProcess::ShellProcess(Setup setup)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        abort();
    }
    output_ = anonymousFile();
    errors_ = anonymousFile();
    // Text still buffered at the fork would be written by the child too.
    fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(pipeFds[0], STDIN_FILENO);
        dup2(output_, STDOUT_FILENO);
        dup2(errors_, STDERR_FILENO);
        close(pipeFds[0]);
        // While the child held a write end, closing the parent's would never bring end of input.
        close(pipeFds[1]);
        clearerr(stdin);
        runChild(setup);
    }
    close(pipeFds[0]);
    input_ = pipeFds[1];
    // Keys sent after the shell has ended must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
}

ShellProcess::~ShellProcess()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
    }
    finish();
    close(output_);
    close(errors_);
}

void ShellProcess::send(const std::string& keys)
{
    size_t sent = 0;
    while (sent < keys.size()) {
        const ssize_t n = write(input_, keys.data() + sent, keys.size() - sent);
        if (n <= 0) {
            return;
        }
        sent += size_t(n);
    }
}

bool ShellProcess::waitForOutput(const std::string& text) const
{
    for (int tries = 0; tries < 1000; ++tries) {
        if (output().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ShellProcess::signal(int number) const
{
    // Never without a child of our own: kill(-1, ...) would signal every process we may signal.
    if (pid_ <= 0) {
        return;
    }
    waitUntilSleeping(pid_);
    kill(pid_, number);
}

int ShellProcess::wait()
{
    for (int tries = 0; tries < 1000 && pid_ > 0; ++tries) {
        int status = 0;
        // 0 means still running. A reaped pid may be reused, so it is forgotten at once.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

int ShellProcess::finish()
{
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    // A shell that does not end at the end of its input is killed after the wait's few seconds.
    const int status = wait();
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    return status;
}

std::string ShellProcess::output() const
{
    return readAll(output_);
}

std::string ShellProcess::errors() const
{
    return readAll(errors_);
}

bool waitUntilSleeping(pid_t pid)
{
    for (int tries = 0; tries < 1000; ++tries) {
        if (taskState(std::to_string(pid)) == 'S') {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string runShell(ShellProcess::Setup setup, const std::string& keys)
{
    ShellProcess shell(setup);
    shell.send(keys);
    const int status = shell.finish();
    std::string printed = shell.output();
    // A crash or a sanitizer report in the shell must not pass for output.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // A shell that had to be killed also lands here, with status -1.
        printed += "\n[shell ended with status " + std::to_string(status) + "]";
    }
    const std::string errors = shell.errors();
    if (!errors.empty()) {
        printed += "\n[standard error: " + errors + "]";
    }
    return printed;
}
