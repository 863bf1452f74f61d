#ifndef TESTS_E2E_ONESHOTFAILURES_H
#define TESTS_E2E_ONESHOTFAILURES_H

// What a one-shot run prints when its receiver fails it, and what a poll costs before it does.

#include <cstddef>
#include <string>

const std::string NOT_RESPONDING = "\nDevice is not responding.\n";
const std::string LOGIN_FAILED = "\nLogin unsuccessful.\n\n";
// Every run prints an empty line of its own between -reboot and -xmlstatus.
const std::string END_OF_RUN = "\n";
// One round of status requests: the tries of one poll.
const size_t ROUND = 4;

inline std::string unableToCommunicate(const std::string& address) {
    return "Unable to communicate with receiver at IP address " + address + "\n.Error code: -1\n.";
}

#endif
