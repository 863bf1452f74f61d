#ifndef TESTS_SUPPORT_ONESHOTFAILURES_H
#define TESTS_SUPPORT_ONESHOTFAILURES_H

// What a one-shot run prints when its receiver fails it, and what an exchange costs before it does.

#include <cstddef>
#include <string>

#include "DatagramExchange.h"

const std::string NOT_RESPONDING = "\nDevice is not responding.\n";
const std::string LOGIN_FAILED = "\nLogin unsuccessful.\n\n";
// Every run prints an empty line of its own between -reboot and -xmlstatus.
const std::string END_OF_RUN = "\n";
// One round of requests a silent receiver gets: the tries of one exchange (a poll, a login, a write).
const size_t ROUND = DatagramExchange::TRIES;

inline std::string unableToCommunicate(const std::string& address) {
    return "Unable to communicate with receiver at IP address " + address + "\n.Error code: -1\n.";
}

#endif
