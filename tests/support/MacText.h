#ifndef TESTS_SUPPORT_MACTEXT_H
#define TESTS_SUPPORT_MACTEXT_H

#include <cstdio>
#include <string>

#include "SimIdentity.h"

// A MAC as tavi prints it: lower-case hex pairs joined by dashes.
inline std::string macOf(const SimMac& m) {
    char text[32];
    snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    return text;
}

#endif
