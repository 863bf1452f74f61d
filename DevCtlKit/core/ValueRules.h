#ifndef VALUERULES_H
#define VALUERULES_H

// The rule of each value a person or a file gives a setting: its form, its lowest and highest
// value, the names it is written as, and the refusal its command prints. The switches, the
// shell's commands and the configuration-file reader read their bounds here, so that no file
// sends a receiver what a switch would refuse. Where two of them take different ranges of one
// value, each range has a rule of its own, named for what it means.

#include <cstdint>
#include <string>

#include "DisplayTexts.h"

// NAME: one of the rule's names; VALUE_NAME: one of the value names of the setting (ValueNames).
enum class ValueForm { WHOLE, REAL, ADDRESS, NAME, VALUE_NAME };

struct ValueRule {
    ValueForm form;
    double lowest;
    double highest;
    const char* const* names;  // NAME: the texts, exactly as written, ending in nullptr
    const char* refusal;       // what the command prints for a value out of range; nullptr where it has several
};

constexpr ValueRule wholeRule(long lowest, long highest, const char* refusal = nullptr) {
    return {ValueForm::WHOLE, static_cast<double>(lowest), static_cast<double>(highest), nullptr, refusal};
}

constexpr ValueRule namedRule(const char* const* names) {
    return {ValueForm::NAME, 0, 0, names, nullptr};
}

// A free entry of a PID list holds the null PID; no command stores it as a PID of its own.
const int NULL_PID = 8191;
const char NULL_PID_TEXT[] = "8191";
// A PID is the low 13 bits of its word on the wire, the null PID all of them.
const uint16_t PID_MASK = NULL_PID;

constexpr ValueRule LOGIN_TIMEOUT_MS = wholeRule(1, 60000);
constexpr ValueRule FREQUENCY_MHZ = {ValueForm::REAL, 950.0, 2150.0, nullptr,
                                     "\nInvalid frequency specified.  Valid range is 950 to 2150 MHz."};
// 0 is the automatic rate, on a model that has one.
constexpr ValueRule SYMBOL_RATE_MSPS = {ValueForm::REAL, 0.128, 45.0, nullptr,
                                        "\nInvalid symbol rate specified.  Valid range is 0.128 to 45.0 MSPS."};
constexpr ValueRule GOLD_CODE_NUMBER =
    wholeRule(0, 262141, "\nInvalid gold code specified.  Must be between 0 and 262141.");
// A DVB-S2 input stream identifier is one byte.
constexpr ValueRule INPUT_STREAM_ID =
    wholeRule(0, 255, "\nInvalid Input Stream Identifier specified.  Must be between 0 and 255.");
constexpr ValueRule CAM_WATCHDOG_SECONDS =
    wholeRule(0, 254, "\nInvalid CAM watchdog interval specified.  Must be between 0 and 254 seconds.");
// A PID a command stores: 13 bits short of the null PID. It has several refusals; those that
// state the range are printf formats of the PID refused.
constexpr ValueRule STORED_PID = wholeRule(0, NULL_PID - 1);
constexpr char STORED_PID_REFUSAL[] = "\nPID %d is an invalid identifier.  It must be between 0 and 8190.\n";
constexpr char STORED_PMT_PID_REFUSAL[] = "\nPMT PID %d is an invalid identifier.  It must be between 0 and 8190.\n";
// A PID a list holds, and so a file or the PID switches: the null PID marks a free entry.
constexpr ValueRule LISTED_PID = wholeRule(0, NULL_PID);
// A program number a command stores (a printf format of the number it refuses).
constexpr ValueRule STORED_PROGRAM_NUMBER =
    wholeRule(1, 65535, "\nProgram number %d is invalid.  It must be between 1 and 65535.\n");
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

// The names a configuration file holds for a value, each as the writer writes it and the
// reader compares it; each set is the list of names its rule takes. A switch and the LNB:
constexpr char ON_TEXT[] = "ON";
constexpr char OFF_TEXT[] = "OFF";
constexpr const char* ON_OFF_TEXTS[] = {ON_TEXT, OFF_TEXT, nullptr};
constexpr char TRUE_TEXT[] = "true";
constexpr char FALSE_TEXT[] = "false";
constexpr const char* TRUE_FALSE_TEXTS[] = {TRUE_TEXT, FALSE_TEXT, nullptr};
constexpr char SEARCH_DVBS[] = "DVBS";
constexpr char SEARCH_DVBS2[] = "DVBS2";
constexpr char SEARCH_AUTO[] = "AUTO";
constexpr const char* SEARCH_TYPE_TEXTS[] = {SEARCH_DVBS, SEARCH_DVBS2, SEARCH_AUTO, nullptr};
constexpr char VOLTAGES_11_15[] = "11 & 15";
constexpr char VOLTAGES_13_18[] = "13 & 18";
constexpr char VOLTAGES_12_20[] = "12 & 20";
constexpr const char* VOLTAGE_PAIR_TEXTS[] = {VOLTAGES_11_15, VOLTAGES_13_18, VOLTAGES_12_20, nullptr};
constexpr char TONE_22_KHZ[] = "22";
constexpr char TONE_44_KHZ[] = "44";
constexpr const char* TONE_TEXTS[] = {TONE_22_KHZ, TONE_44_KHZ, nullptr};
constexpr char POLARIZATION_HORIZONTAL[] = "Horizontal/Left";
constexpr char POLARIZATION_VERTICAL[] = "Vertical/Right";
constexpr const char* POLARIZATION_TEXTS[] = {POLARIZATION_HORIZONTAL, POLARIZATION_VERTICAL, nullptr};
constexpr char BAND_HIGH[] = "High";
constexpr char BAND_LOW[] = "Low";
constexpr const char* BAND_TEXTS[] = {BAND_HIGH, BAND_LOW, nullptr};

// The forwarding of the stream and of each PID.
constexpr char FORWARDING_ALL[] = "ALL";
constexpr char FORWARDING_ALL_MINUS_NULL[] = "ALL Minus NULL";
constexpr char FORWARDING_BY_VPROGRAM[] = "By VProgram";
constexpr char FORWARDING_SELECTED[] = "Selected";
constexpr char FORWARDING_BY_PROGRAM[] = "By Program";
constexpr const char* FORWARDING_MODE_TEXTS[] = {FORWARDING_ALL,      FORWARDING_ALL_MINUS_NULL, FORWARDING_BY_VPROGRAM,
                                                 FORWARDING_SELECTED, FORWARDING_BY_PROGRAM,     nullptr};
constexpr char PROCESSING_RAW[] = "RAW";
constexpr char PROCESSING_MPE[] = "MPE";
constexpr const char* PROCESSING_TEXTS[] = {PROCESSING_RAW, PROCESSING_MPE, nullptr};
// The Number of the raw entry that only keeps destinations no PID uses; no PID of its own.
constexpr char NULL_ENTRY_NUMBER[] = "NULL";

// Texts the file carries as they are shown (DisplayTexts.h), in the order a refusal names them.
constexpr const char* PROGRAM_TYPE_TEXTS[] = {VIDEO_STREAM_TEXT, DATA_STREAM_TEXT, GENERIC_MPE_TEXT, GENERIC_PID_TEXT,
                                              nullptr};
constexpr const char* TELETEXT_TEXTS[] = {TELETEXT_FORWARDED, TELETEXT_OFF, nullptr};
constexpr const char* AUDIO_TEXTS[] = {ALL_AUDIO_FORWARDED, SELECTED_AUDIO_FORWARDED, nullptr};
constexpr const char* CA_DESCRIPTOR_TEXTS[] = {CA_DESCRIPTORS_REMOVED, CA_DESCRIPTORS_INTACT, nullptr};
constexpr const char* PMT_TEXTS[] = {PMT_FORWARDED, NO_PMT, nullptr};
constexpr const char* SDT_TEXTS[] = {SDT_FORWARDED, NO_SDT, nullptr};
constexpr const char* NIT_TEXTS[] = {NIT_FORWARDED, NO_NIT, nullptr};
constexpr const char* CAT_TEXTS[] = {CAT_FORWARDED, NO_CAT, nullptr};
constexpr const char* TDT_TEXTS[] = {TDT_FORWARDED, NO_TDT, nullptr};
constexpr const char* REMAP_ACTION_TEXTS[] = {NO_RULE_TEXT, NORMAL_TEXT, FORWARD_TEXT, DISCARD_TEXT, nullptr};
constexpr const char* ENABLED_TEXTS[] = {ENABLED_TEXT, DISABLED_TEXT, nullptr};
constexpr const char* CARRIER_SIDE_TEXTS[] = {CARRIER_AT_OR_ABOVE_LO, CARRIER_BELOW_LO, nullptr};
constexpr const char* CIPHER_VERSION_TEXTS[] = {CIPHER_VERSION_1, CIPHER_VERSION_2, nullptr};

// Whether the number lies within the rule's range, compared in single precision for a real
// number, as the switches keep what they read.
bool withinRule(const ValueRule& rule, double value);
// Whether the text is one of the rule's names, compared exactly (case and spaces count).
bool namedByRule(const ValueRule& rule, const std::string& text);
// The rule's range for a message: "from 0 to 255", "from 0.128 to 45".
std::string ruleRange(const ValueRule& rule);
// The rule's names for a message: "A or B", "A, B or C".
std::string ruleNames(const ValueRule& rule);

bool acceptedFrequency(float megahertz);
// SYMBOL_RATE_MSPS, or 0 (automatic) on a model with an automatic symbol rate.
bool acceptedSymbolRate(float msps, bool hasAutomatic);

#endif
