/*
 * Passes a command line through parseCmdline and executeCommands while stdout and stderr are
 * diverted into temporary files, then returns their text, the status and the virtual time spent.
 * The diversion is made on the file descriptors, so stdio and iostream output both land in the
 * files. The descriptors, hdev, loggedIn and deviceIPStr belong to the whole process, so runs must
 * follow one another, not overlap.
 */
#include "support/InProcessRun.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "Cmdline.h"
#include "CommandPreamble.h"
#include "OneShotRunner.h"
#include "ProgramReport.h"
#include "support/OwnLockFolder.h"
#include "support/TaviArguments.h"

namespace {

// Points one of this process's output streams at a temporary file for as long as it lives.
class CapturedStream {
public:
    CapturedStream(FILE* stream, int fd) : m_stream(stream), m_fd(fd), m_file(tmpfile()) {
        // Text buffered earlier goes to the old target now; flushed later, it would count as this
        // run's output.
        fflush(m_stream);
        m_saved = dup(m_fd);
        if (m_file != nullptr) {
            dup2(fileno(m_file), m_fd);
        }
    }
    ~CapturedStream() {
        restore();
        if (m_file != nullptr) {
            fclose(m_file);
        }
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::string text() {
        restore();
        std::string text;
        if (m_file == nullptr) {
            return text;
        }
        // m_fd shared its file offset with m_file, so after the run it stands at the end, where a
        // read would yield nothing.
        rewind(m_file);
        char chunk[4096];
        for (size_t got; (got = fread(chunk, 1, sizeof chunk, m_file)) > 0;) {
            text.append(chunk, got);
        }
        return text;
    }

private:
    void restore() {
        // -1 marks the stream as put back, so the destructor after text() does nothing more.
        if (m_saved < 0) {
            return;
        }
        fflush(m_stream);
        dup2(m_saved, m_fd);
        close(m_saved);
        m_saved = -1;
    }

    FILE* m_stream;
    int m_fd;
    FILE* m_file;
    int m_saved = -1;
};

// What main leaves to the end of the process: the link closed; and what a new process starts
// from: no receiver, no login.
void endRun() {
    if (hdev != nullptr) {
        hdev->disconnect();
        delete hdev;
        hdev = nullptr;
    }
    loggedIn = false;
    deviceIPStr[0] = '\0';
}

}  // namespace

InProcessResult runInProcess(ScriptedNetwork& network, const std::vector<std::string>& arguments) {
    ownLockFolder();
    TaviArguments line(arguments);
    InProcessResult result;
    std::cout.flush();
    CapturedStream out(stdout, STDOUT_FILENO);
    CapturedStream err(stderr, STDERR_FILENO);
    long long begun = network.nowMicros();
    LibraryReport& before = libraryReport();
    ProgramReport::install();
    result.status = executeCommands(parseCmdline(line.argc(), line.argv()));
    useLibraryReport(&before);
    // Done while the streams are still captured and before the clock is read, so what
    // disconnecting prints or costs counts towards the run.
    endRun();
    result.micros = network.nowMicros() - begun;
    std::cout.flush();
    result.out = out.text();
    result.err = err.text();
    return result;
}
