#ifndef VALUERULES_H
#define VALUERULES_H

// The rule of each value a person or a file gives a setting: its form, its lowest and highest
// value, the names it is written as, and the refusal its command prints. The switches, the
// shell's commands and the configuration-file reader read their bounds here, so that no file
// sends a receiver what a switch would refuse. Where two of them take different ranges of one
// value, each range has a rule of its own, named for what it means.

#include <string>

#include "TransportStreamPid.h"

// NAME: one of the rule's names; VALUE_NAME: one of the value names of the setting (ValueNames).
enum class ValueForm { WHOLE, REAL, ADDRESS, NAME, VALUE_NAME };

struct ValueRule {
    ValueForm form;
    double lowest;
    double highest;
    const char* const* names;  // NAME: the texts, exactly as written, ending in nullptr
    const char* refusal;       // the line a command prints for a value out of range; nullptr where it has
                               // several, or where it names the value refused (RefusalFormat)
};

// A refusal that names the whole number it refuses: a printf format of one int ("%d").
struct RefusalFormat {
    const char* format;
};

constexpr ValueRule wholeRule(long lowest, long highest, const char* refusal = nullptr) {
    return {ValueForm::WHOLE, static_cast<double>(lowest), static_cast<double>(highest), nullptr, refusal};
}

constexpr ValueRule namedRule(const char* const* names) {
    return {ValueForm::NAME, 0, 0, names, nullptr};
}

constexpr ValueRule LOGIN_TIMEOUT_MS = wholeRule(1, 60000);
constexpr ValueRule FREQUENCY_MHZ = {ValueForm::REAL, 950.0, 2150.0, nullptr,
                                     "\nInvalid frequency specified.  Valid range is 950 to 2150 MHz."};
// 0 is the automatic rate, on a model that has one.
constexpr ValueRule SYMBOL_RATE_MSPS = {ValueForm::REAL, 0.128, 45.0, nullptr,
                                        "\nInvalid symbol rate specified.  Valid range is 0.128 to 45.0 MSPS."};
// A command and a file give the rate in millions of symbols a second (MSPS); the receiver's
// setting keeps it in thousands.
constexpr float THOUSANDS_PER_MILLION = 1000.0f;
template <typename Real>
constexpr Real symbolRateInThousands(Real msps) {
    return msps * THOUSANDS_PER_MILLION;
}
template <typename Real>
constexpr Real symbolRateInMillions(Real thousands) {
    return thousands / THOUSANDS_PER_MILLION;
}
constexpr ValueRule GOLD_CODE_NUMBER =
    wholeRule(0, 262141, "\nInvalid gold code specified.  Must be between 0 and 262141.");
// A DVB-S2 input stream identifier is one byte.
constexpr ValueRule INPUT_STREAM_ID =
    wholeRule(0, 255, "\nInvalid Input Stream Identifier specified.  Must be between 0 and 255.");
constexpr ValueRule CAM_WATCHDOG_SECONDS =
    wholeRule(0, 254, "\nInvalid CAM watchdog interval specified.  Must be between 0 and 254 seconds.");
// A PID a command stores: 13 bits short of the null PID. It has several refusals; those that
// state the range name the PID refused.
constexpr ValueRule STORED_PID = wholeRule(0, NULL_PID - 1);
constexpr RefusalFormat STORED_PID_REFUSAL = {"\nPID %d is an invalid identifier.  It must be between 0 and 8190.\n"};
constexpr RefusalFormat STORED_PMT_PID_REFUSAL = {
    "\nPMT PID %d is an invalid identifier.  It must be between 0 and 8190.\n"};
// A PID a list holds, and so a file or the PID switches: the null PID marks a free entry.
constexpr ValueRule LISTED_PID = wholeRule(0, NULL_PID);
// A program number a command stores; its refusal names the number refused.
constexpr ValueRule STORED_PROGRAM_NUMBER = wholeRule(1, 65535);
constexpr RefusalFormat STORED_PROGRAM_NUMBER_REFUSAL = {
    "\nProgram number %d is invalid.  It must be between 1 and 65535.\n"};
// A program number a list holds: 0 marks a free entry.
constexpr ValueRule LISTED_PROGRAM_NUMBER = wholeRule(0, 65535);
// A port that may be 0: a list's free destination has port 0, and a status destination of 0
// sends no status.
constexpr ValueRule PORT_OR_NONE = wholeRule(0, 65535);
// A port that may not be 0: a destination a command maps a PID or a program to, or deletes.
constexpr ValueRule DESTINATION_PORT = wholeRule(1, 65535);
// The LO travels as a signed 16-bit word whose sign says whether the carrier lies above it.
constexpr ValueRule LO_FREQUENCY_MHZ = wholeRule(0, 32767);
// A datagram's TTL is one byte, whatever the width of the field that carries it.
constexpr ValueRule TIME_TO_LIVE = wholeRule(0, 255);
// The iterations travel in one byte (the family sends 1 for a byte outside 1 to 99).
constexpr ValueRule CIPHER_ITERATIONS = wholeRule(0, 255);
constexpr ValueRule DOTTED_ADDRESS = {ValueForm::ADDRESS, 0, 0, nullptr, nullptr};
constexpr ValueRule VALUE_NAME = {ValueForm::VALUE_NAME, 0, 0, nullptr, nullptr};

// Whether the number lies within the rule's range, compared in single precision for a real
// number, as the switches keep what they read.
bool withinRule(const ValueRule& rule, double value);
// Whether the text is one of the rule's names, compared exactly (case and spaces count).
bool namedByRule(const ValueRule& rule, const std::string& text);
// The rule's range for a message: "from 0 to 255", "from 0.128 to 45".
std::string ruleRange(const ValueRule& rule);
// The rule's names for a message: "A or B", "A, B or C".
std::string ruleNames(const ValueRule& rule);
// The refusal's line for the value it refuses.
std::string refusalOf(RefusalFormat refusal, int value);

bool acceptedFrequency(float megahertz);
// SYMBOL_RATE_MSPS, or 0 (automatic) on a model with an automatic symbol rate.
bool acceptedSymbolRate(float msps, bool hasAutomatic);

#endif
