/*
 * Runs a program in a forked child whose standard streams are pipes or files, and gathers its
 * output until both streams end or the time runs out. runTavi puts the program's name before the
 * words and hands on to runProgram. That one writes the input, closes it, polls the two output
 * pipes and then reaps the child. When a pipe or the fork fails, the result keeps its defaults,
 * with status -1.
 */
#include "support/TaviRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/OwnLockFolder.h"
#include "support/TaviArguments.h"

namespace {

long long nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// In the child: the pipe's write end, or the file when one is named, becomes descriptor fd.
void placeOutput(int pipeEnd, const std::string& file, int fd) {
    if (file.empty()) {
        dup2(pipeEnd, fd);
        return;
    }
    int opened = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (opened >= 0) {
        dup2(opened, fd);
    }
}

}  // namespace

TaviResult runTavi(const std::vector<std::string>& arguments, const TaviRunOptions& options) {
    std::vector<std::string> words = {"tavi"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runProgram(TAVI_BINARY, words, options);
}

TaviResult runProgram(const std::string& program, const std::vector<std::string>& givenWords,
                      const TaviRunOptions& options) {
    ownLockFolder();
    TaviResult result;
    int in[2], out[2], err[2];
    // The copies dup2 makes lack the close-on-exec flag, so they outlive the exec while these
    // originals close. A child still holding in[1] would never see its own input end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        return result;
    }
    // Gone before the child starts: closed after the fork, the reader could still be there when
    // a child scheduled first had written all it writes.
    if (options.readerGone) {
        close(out[0]);
        out[0] = -1;
    }
    TaviArguments line(givenWords, false);
    char* noArguments[] = {nullptr};

    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        placeOutput(out[1], options.stdoutFile, STDOUT_FILENO);
        placeOutput(err[1], options.stderrFile, STDERR_FILENO);
        if (options.closedDescriptor >= 0) {
            close(options.closedDescriptor);
        }
        // An ignored signal stays ignored across exec, and this process ignores SIGPIPE after its
        // first run, so the child's action is set each time.
        signal(SIGPIPE, options.ignoreSigpipe ? SIG_IGN : SIG_DFL);
        execvp(program.c_str(), options.emptyArgv ? noArguments : line.argv());
        _exit(127);
    }
    // While this process held a write end, reading that pipe would never reach its end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (child < 0) {
        close(in[1]);
        if (out[0] >= 0) {
            close(out[0]);
        }
        close(err[0]);
        return result;
    }

    signal(SIGPIPE, SIG_IGN);  // a child that never reads its input must not end the test
    if (!options.input.empty()) {
        ssize_t ignored = write(in[1], options.input.data(), options.input.size());
        (void)ignored;
    }
    close(in[1]);

    long long deadline = nowMs() + options.timeoutMs;
    pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    // With readerGone, out[0] is -1: poll skips a negative descriptor, and only standard error is
    // waited for.
    int open = out[0] >= 0 ? 2 : 1;
    while (open > 0) {
        long long left = deadline - nowMs();
        if (left <= 0) {
            kill(child, SIGKILL);
            result.timedOut = true;
            break;
        }
        if (poll(streams, 2, static_cast<int>(left)) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up can come with bytes still in the pipe, so a stream is closed only once
            // read returns 0 or fails.
            if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            char chunk[4096];
            ssize_t got = read(streams[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                texts[i]->append(chunk, static_cast<size_t>(got));
            } else {
                close(streams[i].fd);
                streams[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& stream : streams) {
        if (stream.fd >= 0) {
            close(stream.fd);
        }
    }
    int wstatus = 0;
    // An exit with 3 gives status 3 and signal 0; a child killed at the deadline keeps status -1
    // and gets signal 9.
    waitpid(child, &wstatus, 0);
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.signal = WTERMSIG(wstatus);
    }
    return result;
}
