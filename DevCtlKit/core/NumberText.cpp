/*
 * Turns text into numbers in two ways. The digit readers check the form with skipDigits first, so
 * signs, spaces and exponents are refused. The others let strtol or strtod parse, then judge by
 * the end pointer and by errno, which must be cleared before the call.
 */
#include "NumberText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Digits from `from` on; the index after the last.
size_t skipDigits(const std::string& text, size_t from) {
    // isdigit takes unsigned char values; a plain char may be negative.
    while (from < text.size() && isdigit(static_cast<unsigned char>(text[from]))) {
        ++from;
    }
    return from;
}

bool onlySpaceFrom(const char* rest) {
    while (isspace(static_cast<unsigned char>(*rest))) {
        ++rest;
    }
    return *rest == '\0';
}

// The integer in C notation that text begins with; where it ends (text itself for none).
const char* leadingCInteger(const char* text, long& value, bool& outOfRange) {
    char* end = nullptr;
    errno = 0;
    value = strtol(text, &end, 0);
    outOfRange = errno == ERANGE;
    return end;
}

}  // namespace

bool readDigits(const std::string& text, double& value) {
    const double SATURATED = 1e12;
    if (text.empty() || skipDigits(text, 0) != text.size()) {
        return false;
    }
    value = 0;
    for (char digit : text) {
        value = value * 10 + (digit - '0');
        // Holding the value here keeps a digit string of any length finite: thirteen nines give
        // 1e12.
        if (value > SATURATED) {
            value = SATURATED;
        }
    }
    return true;
}

bool readDigitsWithFraction(const std::string& text, float& value) {
    const size_t point = skipDigits(text, 0);
    if (point == 0) {
        return false;
    }
    // For "27.5" point is 2 and end is 4, the whole text; for "27." end is 3, point + 1, so a
    // point without digits is refused.
    const size_t end = point < text.size() && text[point] == '.' ? skipDigits(text, point + 1) : point;
    if (end != text.size() || end == point + 1) {
        return false;
    }
    value = strtof(text.c_str(), nullptr);
    return true;
}

bool readDecimalInteger(const std::string& text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = strtol(text.c_str(), &end, 10);
    return end != text.c_str() && onlySpaceFrom(end) && errno != ERANGE;
}

bool readCReal(const std::string& text, float& value) {
    double number = 0;
    bool outOfRange = false;
    const bool read = readCDouble(text.c_str(), number, outOfRange);
    value = static_cast<float>(number);
    // 1e39 fits a double but not a float; isfinite refuses it, and also a typed inf or nan.
    return read && !outOfRange && std::isfinite(value);
}

// A number beyond a long still answers true, so the caller must look at outOfRange too.
bool readCInteger(const char* text, long& value, bool& outOfRange) {
    const char* end = leadingCInteger(text, value, outOfRange);
    return end != text && onlySpaceFrom(end);
}

bool readLeadingCInteger(const char* text, long& value, bool& outOfRange) {
    return leadingCInteger(text, value, outOfRange) != text;
}

bool readCDouble(const char* text, double& value, bool& outOfRange) {
    char* end = nullptr;
    errno = 0;
    value = strtod(text, &end);
    outOfRange = errno == ERANGE;
    return end != text && onlySpaceFrom(end);
}
