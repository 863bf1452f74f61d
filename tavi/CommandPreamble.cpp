#include "CommandPreamble.h"

#include <cstdio>

Receiver* hdev = nullptr;
char deviceIPStr[20] = "";
bool loggedIn = false;

namespace {

const int LINK_TIMEOUT_MS = 4000;

}  // namespace

bool checkLoggedIn() {
    if (loggedIn && hdev != nullptr) {
        return true;
    }
    printf("\nError: Not logged in to any device.  Use LOGIN command.\n");
    return false;
}

bool checkLink() {
    if (hdev != nullptr && hdev->connected(LINK_TIMEOUT_MS)) {
        return true;
    }
    // The old sockets go before new ones open, so a silent receiver costs no descriptors.
    if (hdev != nullptr) {
        hdev->disconnect();
        QUELO_ERRORS error = Q_ERROR_SUCCESS;
        if (hdev->connect(LINK_TIMEOUT_MS, error, false)) {
            return true;
        }
    }
    printf("\nDevice is not responding.\n");
    return false;
}

bool commandPreamble(ReceiverParameter needed) {
    if (!checkLoggedIn() || !checkLink()) {
        return false;
    }
    if (needed != ALL_PARAMETERS && !hdev->hasParameter(needed)) {
        printf("\nCommand not available for this receiver model.\n");
        return false;
    }
    return true;
}
