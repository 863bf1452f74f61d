#ifndef TESTS_SUPPORT_TAVIRUN_H
#define TESTS_SUPPORT_TAVIRUN_H

// Runs the built tavi binary as a child process, as a script would: given arguments (argv[0]
// is "tavi", so messages name the program as a user sees it), standard input from a text,
// and its standard output, standard error and exit status collected; or with one of its
// standard streams closed, on a file, or on a pipe nobody reads.

#include <string>
#include <vector>

struct TaviResult {
    std::string out;
    std::string err;
    int status = -1;     // exit status, or -1 when it did not exit normally
    int signal = 0;      // the signal that ended it, or 0
    bool timedOut = false;
};

struct TaviRunOptions {
    std::string input;             // fed to standard input, then end of input
    int timeoutMs = 60000;         // the child is killed past this
    bool emptyArgv = false;        // exec with no argument vector at all (not even argv[0])
    int closedDescriptor = -1;     // start with this one of 0, 1 and 2 closed instead
    std::string stdoutFile;        // standard output written to this file (such as /dev/full) instead
    std::string stderrFile;        // the same for standard error
    bool readerGone = false;       // standard output a pipe whose reader has gone
    bool ignoreSigpipe = false;    // start with SIGPIPE ignored; else with its default action, as a shell does
};

TaviResult runTavi(const std::vector<std::string>& arguments, const TaviRunOptions& options = TaviRunOptions());

// The same for any program, found on PATH unless it names a path; words[0] is its argv[0].
TaviResult runProgram(const std::string& program, const std::vector<std::string>& words,
                      const TaviRunOptions& options = TaviRunOptions());

#endif
