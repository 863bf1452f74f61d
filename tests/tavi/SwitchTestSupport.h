#ifndef SWITCHTESTSUPPORT_H
#define SWITCHTESTSUPPORT_H

// Support for tests of code that reads the command line and may end the program.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildOutput.h"

// A writable argument vector, as the kernel hands one to main: argv[argc] is null.
class ArgVector {
public:
    ArgVector(std::initializer_list<std::string> words) : ArgVector(std::vector<std::string>(words)) {}
    explicit ArgVector(const std::vector<std::string>& words) {
        for (const std::string& word : words) {
            std::unique_ptr<char[]> bytes(new char[word.size() + 1]);
            word.copy(bytes.get(), word.size());
            bytes[word.size()] = '\0';
            pointers_.push_back(bytes.get());
            lengths_.push_back(word.size());
            words_.push_back(std::move(bytes));
        }
        pointers_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return pointers_.data(); }
    // The bytes of argument i as they were first allocated, whatever argv[i] points at now.
    std::string bytes(int i) const { return std::string(words_[i].get(), lengths_[i]); }
    const char* storage(int i) const { return words_[i].get(); }

private:
    std::vector<std::unique_ptr<char[]>> words_;
    std::vector<size_t> lengths_;
    std::vector<char*> pointers_;
};

struct ChildOutcome {
    int exitStatus;  // -1 when the child did not exit normally
    std::string errorText;
};

// Runs body in a forked child with input on its standard input and its standard error
// captured; the child exits with body's result unless body ends the program itself.
inline ChildOutcome runInChild(const std::function<int()>& body, const std::string& input = "") {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        return {-1, "pipe failed"};
    }
    // Small inputs fit the pipe, so they can be written before the child starts reading.
    if (write(toChild[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        return {-1, "input did not fit the pipe"};
    }
    close(toChild[1]);
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDERR_FILENO);
        close(toChild[0]);
        close(fromChild[0]);
        close(fromChild[1]);
        int result = body();
        fflush(stderr);
        _exit(result);
    }
    close(toChild[0]);
    close(fromChild[1]);
    const ChildOutput output = readChildOutput(child, fromChild[0]);
    close(fromChild[0]);
    const bool exited = !output.timedOut && output.status != -1 && WIFEXITED(output.status);
    return {exited ? WEXITSTATUS(output.status) : -1, output.text};
}

#endif
