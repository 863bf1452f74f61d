#include "Cmdline.h"
#include "CommandPreamble.h"
#include "OneShotRunner.h"
#include "tavicli.h"

int main(int argc, char** argv) {
    // Started without even a program name (execve with an empty vector): run as plain "tavi".
    char programName[] = "tavi";
    char* fallback[] = {programName, nullptr};
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) {
        argc = 1;
        argv = fallback;
    }

    int status;
    if (cliMode(argc, argv)) {
        status = tavicli(argc, argv);
    } else {
        status = executeCommands(parseCmdline(argc, argv));
    }
    if (hdev != nullptr) {
        hdev->disconnect();
    }
    return status;
}
