#include "CommandPreamble.h"

#include <cstdio>

Receiver* hdev = nullptr;
char deviceIPStr[20] = "";
bool loggedIn = false;

namespace {

// A one-shot run does not wait again for a receiver that has stopped answering.
bool silenceIsFinal = false;
bool foundSilent = false;

// After a link check that could not even ask (no link was open): a fresh link, which counts
// only when the receiver answers on it.
bool reopenedLinkAnswers() {
    QUELO_ERRORS error = Q_ERROR_SUCCESS;
    if (!hdev->connect(LINK_TIMEOUT_MS, error, false)) {
        return false;
    }
    return hdev->hasParameter(BROADCAST_STATUS_PORT) ? hdev->linkAnswered() : hdev->connected(LINK_TIMEOUT_MS);
}

bool linkAnswers() {
    if (hdev == nullptr || (silenceIsFinal && foundSilent)) {
        return false;
    }
    bool linkWasOpen = hdev->linkOpen();
    if (hdev->connected(LINK_TIMEOUT_MS)) {
        return true;
    }
    // The check's round of requests went unanswered: a second round within the same command
    // would only double the wait.
    if (linkWasOpen) {
        return false;
    }
    return reopenedLinkAnswers();
}

}  // namespace

void setSilenceFinal(bool final) {
    silenceIsFinal = final;
    foundSilent = false;
}

bool checkLoggedIn() {
    if (loggedIn && hdev != nullptr) {
        return true;
    }
    printf("\nError: Not logged in to any device.  Use LOGIN command.\n");
    return false;
}

bool checkLink() {
    return linkAnswers() || reportNotResponding();
}

bool reportNotResponding() {
    markNotResponding();
    printf("\nDevice is not responding.\n");
    return false;
}

void markNotResponding() {
    foundSilent = true;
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

bool refreshedPreamble(ReceiverParameter needed) {
    if (!commandPreamble(needed)) {
        return false;
    }
    refreshStatus();
    return true;
}

void refreshStatus() {
    hdev->getStatus();
    hdev->updateStatus();
}
