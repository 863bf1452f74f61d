#ifndef TESTS_SUPPORT_PROCESSSTATE_H
#define TESTS_SUPPORT_PROCESSSTATE_H

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// The state letter of a process or thread as /proc/<task>/stat gives it ('S' while it sleeps,
// in a read say; '?' when it cannot be read). `task` is a process id, or "self/task/<thread
// id>" for a thread of this process.
inline char taskState(const std::string& task) {
    std::ifstream stat("/proc/" + task + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state follows the command name, which is in parentheses and may hold any character.
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

// Whether a signal waits for delivery to a process, sent to the process or to a thread of it (as
// /proc/<pid>/status gives them).
inline bool signalPending(const std::string& process, int signal) {
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    bool pending = false;
    while (std::getline(status, line)) {
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
            unsigned long long mask = 0;
            std::istringstream(line.substr(7)) >> std::hex >> mask;
            pending = pending || (mask >> (signal - 1) & 1) != 0;
        }
    }
    return pending;
}

#endif
