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
    fprintf(stderr, "tavi: %s%s%s \"%s\" is not a valid value: %s.\n", element.c_str(), attribute.empty() ? "" : " ",
            attribute.c_str(), value.c_str(), reason.c_str());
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
