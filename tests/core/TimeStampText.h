#ifndef TESTS_CORE_TIMESTAMPTEXT_H
#define TESTS_CORE_TIMESTAMPTEXT_H

#include <regex.h>

#include <string>

// Whether text is a time stamp as the receivers' tools write it: "2026/12/15 9:05:07.042".
inline bool isTimeStampText(const std::string& text) {
    regex_t pattern;
    if (regcomp(&pattern, "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{1,2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}$",
                REG_EXTENDED | REG_NOSUB) != 0) {
        return false;
    }
    bool matches = regexec(&pattern, text.c_str(), 0, nullptr, 0) == 0;
    regfree(&pattern);
    return matches;
}

#endif
