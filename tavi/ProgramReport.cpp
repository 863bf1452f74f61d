#include "ProgramReport.h"

#include <cstdio>
#include <cstring>

void ProgramReport::install() {
    useLibraryReport(&instance());
}

ProgramReport& ProgramReport::instance() {
    static ProgramReport report;
    return report;
}

ProgramReport::Request::Request() : m_outer(instance().m_request) {
    instance().m_request = this;
}

ProgramReport::Request::~Request() {
    instance().m_request = m_outer;
}

void ProgramReport::settingRefused(const char* variable, size_t digits) {
    fprintf(stderr, "tavi: %s must be %zu hexadecimal digits; its value is not used.\n", variable, digits);
    if (m_request != nullptr) {
        m_request->m_settingRefused = true;
    }
}

void ProgramReport::fileValueRefused(const std::string& element, const std::string& attribute,
                                     const std::string& value, const std::string& reason) {
    // A reason that ends in a name's own full stop takes no second one.
    fprintf(stderr, "tavi: %s%s%s \"%s\" is not a valid value: %s%s\n", element.c_str(), attribute.empty() ? "" : " ",
            attribute.c_str(), value.c_str(), reason.c_str(), !reason.empty() && reason.back() == '.' ? "" : ".");
}

void ProgramReport::discoverySocketUnavailable(int error) {
    fprintf(stderr, "tavi: cannot open a socket for the discovery request: %s\n", strerror(error));
}

void ProgramReport::discoveryRequestUnsent(int error) {
    fprintf(stderr, "tavi: cannot send the discovery request: %s\n", strerror(error));
}

void ProgramReport::statusPortUnavailable(uint16_t port, int error) {
    fprintf(stderr, "tavi: cannot listen on status port %u: %s\n", static_cast<unsigned>(port), strerror(error));
}

void ProgramReport::noStatusPortAvailable() {
    fputs("tavi: no status port could be opened, so receivers that broadcast their status could not be searched "
          "for.\n",
          stderr);
}

void ProgramReport::ownershipNotKept(bool ownerLost, bool groupLost, int error) {
    fprintf(stderr, "tavi: the saved file does not keep the old file's %s: %s.\n",
            !ownerLost ? "group" : !groupLost ? "owner" : "owner and group", strerror(error));
}

void ProgramReport::setIdBitsNotKept(bool setUserIdLost, bool setGroupIdLost) {
    fprintf(stderr, "tavi: the saved file does not keep the old file's %s.\n",
            !setUserIdLost    ? "set-group-ID bit"
            : !setGroupIdLost ? "set-user-ID bit"
                              : "set-user-ID and set-group-ID bits");
}
