/*
 * Prints command results and sorts a request's end into done, not sent or failed.
 */
#include "CommandOutput.h"

#include <cstdio>

#include "ProgramReport.h"

void printLine(const std::string& text) {
    printf("%s\n", text.c_str());
}

int failedWith(const std::string& text) {
    printLine(text);
    return -1;
}

void reportNotSent(const std::string& name) {
    fprintf(stderr, "tavi: the %s request was not sent.\n", name.c_str());
}

RequestOutcome requestOutcome(const std::string& name, const std::function<bool()>& request) {
    // Has to exist before request() runs, since it is asked afterwards whether a setting was
    // refused meanwhile.
    ProgramReport::Request running;
    if (request()) {
        return RequestOutcome::DONE;
    }
    if (!running.settingRefused()) {
        return RequestOutcome::FAILED;
    }
    reportNotSent(name);
    return RequestOutcome::NOT_SENT;
}
