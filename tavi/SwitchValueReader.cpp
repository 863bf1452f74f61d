/*
 * Turns the command-line words after a switch into strings, integers or floats. Each reader gets
 * the index of the switch and returns the index of the last word it consumed, so a caller's loop
 * can go on from there. No reader reports failure to its caller: a bad value goes to refuseSwitch,
 * which does not return, so the code after a check can rely on it. The range checks are a second
 * step, run over lists already read.
 */
#include "SwitchValueReader.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "NumberText.h"
#include "TerminalText.h"

namespace {

enum class IntegerText { COMPLETE, TOO_LARGE, NOT_INTEGER };

// Keeps a well-formed number too big for long apart from text that is no number, because the two
// get different messages.
IntegerText readInteger(const char* text, long& value) {
    bool outOfRange = false;
    if (!readCInteger(text, value, outOfRange)) {
        return IntegerText::NOT_INTEGER;
    }
    return outOfRange ? IntegerText::TOO_LARGE : IntegerText::COMPLETE;
}

// Command-line text as it may be echoed in a message.
std::string shown(const char* text) {
    return terminalText(text);
}

}  // namespace

// The callers pass c_str() of temporary strings. Those live until the end of the full call
// expression, so they are still valid while vfprintf reads them.
void refuseSwitch(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    exitOnSwitchError();
}

void exitOnSwitchError() {
    exit(1);
}

// Keeps the pointers without copying, so the program name and argv must outlive the reader.
SwitchValueReader::SwitchValueReader(const char* program, int argc, char** argv)
    : program_(program), argc_(argc), argv_(argv) {}

int SwitchValueReader::getStringOpt(int i, char*& value) const {
    if (i + 1 >= argc_) {
        refuseSwitch("%s: missing string after option `%s'\n", shown(program_).c_str(), shown(argv_[i]).c_str());
    }
    value = argv_[i + 1];
    return i + 1;
}

int SwitchValueReader::getStringOpts(int i, std::vector<char*>& values, int cmin, int cmax) const {
    // Counts the words after the switch: with argc_ 5 and i 2, two are left, so a cmin of 3 is
    // refused before any is read.
    if (argc_ - i - 1 < cmin) {
        refuseSwitch("%s: option `%s' wants at least %d parameters\n", shown(program_).c_str(), shown(argv_[i]).c_str(),
                     cmin);
    }
    int last = i;
    try {
        values.clear();
        // With cmin 1 and cmax 3, the words "-5 a -b" give "-5" and "a": the first is taken
        // unchecked, and "-b" ends the list as the next switch.
        while (last + 1 < argc_ && static_cast<int>(values.size()) < cmax &&
               (static_cast<int>(values.size()) < cmin || argv_[last + 1][0] != '-')) {
            // Stores pointers into argv_, not copies of the text.
            values.push_back(argv_[++last]);
        }
    } catch (const std::bad_alloc&) {
        refuseSwitch("%s: out of memory during parsing of option `%s'\n", shown(program_).c_str(),
                     shown(argv_[i]).c_str());
    }
    return last;
}

int SwitchValueReader::getIntOpt(int i, long& value) const {
    // A missing word counts as NOT_INTEGER, so one message covers both cases and argv_ is not read
    // past its end.
    IntegerText kind = i + 1 < argc_ ? readInteger(argv_[i + 1], value) : IntegerText::NOT_INTEGER;
    if (kind == IntegerText::NOT_INTEGER) {
        refuseSwitch("%s: missing or malformed integer value after option `%s'\n", shown(program_).c_str(),
                     shown(argv_[i]).c_str());
    }
    if (kind == IntegerText::TOO_LARGE) {
        refuseSwitch("%s: parameter `%s' of option `%s' to large to represent\n", shown(program_).c_str(),
                     shown(argv_[i + 1]).c_str(), shown(argv_[i]).c_str());
    }
    return i + 1;
}

int SwitchValueReader::getIntOpts(int i, std::vector<long>& values, int cmin, int cmax) const {
    if (argc_ - i - 1 < cmin) {
        refuseSwitch("%s: option `%s' wants at least %d parameters\n", shown(program_).c_str(), shown(argv_[i]).c_str(),
                     cmin);
    }
    int last = i;
    try {
        values.clear();
        long value = 0;
        while (last + 1 < argc_ && static_cast<int>(values.size()) < cmax) {
            IntegerText kind = readInteger(argv_[last + 1], value);
            // Ends the list without an error here; whether enough values were read is decided
            // after the loop. Unlike in getStringOpts, "-5" is taken as a value.
            if (kind == IntegerText::NOT_INTEGER) {
                break;
            }
            // An integer too large is refused even when cmin is already met, rather than being
            // left for the caller as the next word.
            if (kind == IntegerText::TOO_LARGE) {
                refuseSwitch("%s: parameter `%s' of option `%s' to large to represent\n", shown(program_).c_str(),
                             shown(argv_[last + 1]).c_str(), shown(argv_[i]).c_str());
            }
            values.push_back(value);
            ++last;
        }
    } catch (const std::bad_alloc&) {
        refuseSwitch("%s: out of memory while parsing option `%s'\n", shown(program_).c_str(), shown(argv_[i]).c_str());
    }
    // The word at last + 1 exists here: the first check found at least cmin words, and fewer than
    // that were taken.
    if (static_cast<int>(values.size()) < cmin) {
        refuseSwitch("%s: parameter `%s' of `%s' should be an integer value\n", shown(program_).c_str(),
                     shown(argv_[last + 1]).c_str(), shown(argv_[i]).c_str());
    }
    return last;
}

int SwitchValueReader::getFloatOpt(int i, float& value) const {
    const char* text = i + 1 < argc_ ? argv_[i + 1] : "";
    double number = 0;
    // When set, the finite test below is skipped, so an overflow to infinity is reported as too
    // large and not as malformed.
    bool rangeError = false;
    // nan and inf are not settings any receiver could take
    if (!readCDouble(text, number, rangeError) || (!rangeError && !std::isfinite(number))) {
        refuseSwitch("%s: missing or malformed float value after option `%s'\n", shown(program_).c_str(),
                     shown(argv_[i]).c_str());
    }
    // Must come before the cast, since converting a double outside the range of float is
    // undefined.
    checkFloatConversion(i, number, rangeError);
    value = static_cast<float>(number);
    return i + 1;
}

void SwitchValueReader::checkFloatConversion(int i, double value, bool rangeError) const {
    double magnitude = std::fabs(value);
    const char* problem = nullptr;
    if (rangeError) {
        // The flag does not say which end was passed. An overflow has a huge magnitude and an
        // underflow one near zero, so 1.0 tells them apart.
        problem = magnitude >= 1.0 ? "large" : "small";
    } else if (magnitude > FLT_MAX) {
        problem = "large";
    } else if (value != 0.0 && magnitude < FLT_MIN) {
        // A value such as 1e-40 is refused although a subnormal float could approximate it; an
        // exact zero passes.
        problem = "small";
    }
    if (problem != nullptr) {
        refuseSwitch("%s: parameter `%s' of option `%s' to %s to represent\n", shown(program_).c_str(),
                     shown(argv_[i + 1]).c_str(), shown(argv_[i]).c_str(), problem);
    }
}

void SwitchValueReader::checkIntLower(const char* option, const std::vector<long>& values, long max) const {
    for (size_t k = 0; k < values.size(); ++k) {
        // The bound itself passes: with max 10, the values 3, 10, 11 are refused at position 3.
        if (values[k] > max) {
            refuseSwitch("%s: parameter %zu of option `%s' greater than max=%ld\n", shown(program_).c_str(), k + 1,
                         option, max);
        }
    }
}

void SwitchValueReader::checkIntHigher(const char* option, const std::vector<long>& values, long min) const {
    for (size_t k = 0; k < values.size(); ++k) {
        if (values[k] < min) {
            refuseSwitch("%s: parameter %zu of option `%s' smaller than min=%ld\n", shown(program_).c_str(), k + 1,
                         option, min);
        }
    }
}

void SwitchValueReader::checkIntFits(int i, const std::vector<long>& values) const {
    for (size_t k = 0; k < values.size(); ++k) {
        if (values[k] > INT_MAX || values[k] < INT_MIN) {
            // Finds the typed word by position, so values must still be in the order and number in
            // which they were read after the switch at i.
            refuseSwitch("%s: parameter `%s' of option `%s' to large to represent\n", shown(program_).c_str(),
                         shown(argv_[i + 1 + k]).c_str(), shown(argv_[i]).c_str());
        }
    }
}
