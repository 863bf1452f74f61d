#include <csignal>

#include "Cmdline.h"
#include "CommandPreamble.h"
#include "EndingSignals.h"
#include "JobControlSignals.h"
#include "OneShotRunner.h"
#include "ProgramReport.h"
#include "StandardStreams.h"
#include "tavicli.h"

int main(int argc, char** argv) {
    // Before any descriptor opens: a socket that took a closed descriptor 1 would get the
    // shell's echo, its displays and any password typed.
    if (!openStandardStreams()) {
        return 1;
    }

    // Started without even a program name (execve with an empty vector): run as plain "tavi".
    char programName[] = "tavi";
    char* fallback[] = {programName, nullptr};
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) {
        argc = 1;
        argv = fallback;
    }

    // Past a file-size limit a write then fails with EFBIG, which the save and the CSV export
    // report, instead of the program being killed part-way through a file.
    signal(SIGXFSZ, SIG_IGN);
    handleEndingSignals();
    handleJobControlSignals();
    // What the library refuses or cannot do is said as this program's own lines.
    ProgramReport::install();

    int status;
    if (cliMode(argc, argv)) {
        status = tavicli(argc, argv);
    } else {
        status = executeCommands(parseCmdline(argc, argv));
    }
    if (hdev != nullptr) {
        hdev->disconnect();
    }
    return finishStandardStreams(status);
}
