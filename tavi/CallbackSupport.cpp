/*
 * Turns a callback's argc and argv into bounds-checked words, answers a usage request before any
 * command runs, and builds the prompt's host name from deviceIPStr.
 */
#include "CallbackSupport.h"

#include <string>

#include "CommandOutput.h"
#include "CommandPreamble.h"
#include "cli_shell.h"

char* wordAt(int argc, char** argv, int i) {
    return argv != nullptr && i >= 0 && i < argc ? argv[i] : nullptr;
}

bool answeredUsageRequest(int argc, char** argv, const char* usage) {
    const char* first = wordAt(argc, argv, 0);
    if (first == nullptr || first[0] != '?') {
        return false;
    }
    printLine(usage);
    return true;
}

int passOneWord(int argc, char** argv, const char* usage, int (*command)(const char*)) {
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    // With nothing typed this passes null, so a command handed in has to accept a null word.
    return command(wordAt(argc, argv, 0));
}

void showReceiverInHostName(cli_def* cli, bool shown) {
    std::string name = SHELL_HOST_NAME;
    if (shown) {
        name += " ";
        name += deviceIPStr;
    }
    cli_set_hostname(cli, name.c_str());
}
