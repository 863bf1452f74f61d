#ifndef FILTEREDSTDOUT_H
#define FILTEREDSTDOUT_H

// While one command with output filters runs, its standard output goes through the filter
// chain line by line: standard output is a pipe for that time, and a reader thread passes each
// line it completes to the chain and writes the lines that pass to the real standard output,
// as they come, so no output size can fill the pipe and stall the command. An unfinished last
// line is filtered when the command is done. The bytes the reader held are wiped, since a
// command may print a secret.

#include <thread>

#include "cli_types.h"

class FilteredStdout {
public:
    // Flushes standard output and starts capturing it; ready() answers whether that could be done.
    explicit FilteredStdout(cli_def* cli);
    // Flushes standard output, gives it back and waits until the reader has filtered every line;
    // the chain itself stays for its report.
    ~FilteredStdout();
    FilteredStdout(const FilteredStdout&) = delete;
    FilteredStdout& operator=(const FilteredStdout&) = delete;

    bool ready() const { return ready_; }

private:
    void pump();

    cli_def* cli_;
    int realStdout_ = -1;
    int pipeReader_ = -1;
    std::thread reader_;
    bool ready_ = false;
};

#endif
