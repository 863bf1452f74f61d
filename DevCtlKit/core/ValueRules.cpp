#include "TuningRanges.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Receiver.h"

namespace {

const float THOUSANDS_PER_MILLION = 1000.0f;

bool onlySpaceFrom(const char* rest) {
    while (isspace(static_cast<unsigned char>(*rest))) {
        ++rest;
    }
    return *rest == '\0';
}

// A whole text that reads as a finite number, kept in single precision as the switches keep
// what they read; "" reads as 0.
bool realNumber(const std::string& text, float& value) {
    char* end = nullptr;
    errno = 0;
    const double number = strtod(text.c_str(), &end);
    value = static_cast<float>(number);
    return text.empty() || (end != text.c_str() && onlySpaceFrom(end) && errno != ERANGE && std::isfinite(value));
}

// A whole decimal number, as the receivers' messages take it; "" reads as 0.
bool wholeNumber(const std::string& text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = strtol(text.c_str(), &end, 10);
    return text.empty() || (end != text.c_str() && onlySpaceFrom(end) && errno != ERANGE);
}

std::string pendingText(Receiver& receiver, ReceiverParameter p) {
    return receiver.getParameter(p, PENDING).getM_value();
}

}  // namespace

bool acceptedFrequency(float megahertz) {
    return std::isfinite(megahertz) && megahertz >= LOWEST_FREQUENCY && megahertz <= HIGHEST_FREQUENCY;
}

bool acceptedSymbolRate(float msps, bool hasAutomatic) {
    if (msps == 0.0f && hasAutomatic) {
        return true;
    }
    return std::isfinite(msps) && msps >= 0.128f && msps <= 45.0f;
}

bool acceptedPendingTuning(Receiver& receiver) {
    float megahertz = 0.0f;
    if (receiver.parameterWriteable(LBAND_FREQUENCY) &&
        !(realNumber(pendingText(receiver, LBAND_FREQUENCY), megahertz) && acceptedFrequency(megahertz))) {
        return false;
    }
    float thousands = 0.0f;
    if (receiver.parameterWriteable(SYMBOL_RATE) &&
        !(realNumber(pendingText(receiver, SYMBOL_RATE), thousands) &&
          acceptedSymbolRate(thousands / THOUSANDS_PER_MILLION, receiver.hasParameter(AUTO_SYMBOL_RATE)))) {
        return false;
    }
    long gold = 0;
    return !receiver.parameterWriteable(GOLD_CODE) ||
           (wholeNumber(pendingText(receiver, GOLD_CODE), gold) && gold >= 0 && gold <= HIGHEST_GOLD_CODE);
}
