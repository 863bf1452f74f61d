#ifndef TESTS_E2E_TAVIRUN_H
#define TESTS_E2E_TAVIRUN_H

// Runs the built tavi binary as a child process, as a script would: given arguments (argv[0]
// is "tavi", so messages name the program as a user sees it), standard input from a text,
// and its standard output, standard error and exit status collected.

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
    bool closeStdin = false;       // start with standard input closed instead
};

TaviResult runTavi(const std::vector<std::string>& arguments, const TaviRunOptions& options = TaviRunOptions());

// The same for any program, found on PATH unless it names a path; words[0] is its argv[0].
TaviResult runProgram(const std::string& program, const std::vector<std::string>& words,
                      const TaviRunOptions& options = TaviRunOptions());

#endif
