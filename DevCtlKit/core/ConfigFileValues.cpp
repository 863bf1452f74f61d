#include "ConfigFileValues.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "Receiver.h"
#include "TuningRanges.h"
#include "WireFormat.h"

namespace {

enum class Form { WHOLE, REAL, ADDRESS, NAME };

struct Rule {
    const char* element;
    const char* attribute;  // "" for the element's text
    Form form;
    double lowest;
    double highest;
    const char* const* names;  // NAME: the texts the writer writes, ending in nullptr
};

const int HIGHEST_PID = 8191;  // 13 bits; 8191 is the null PID, an unused entry
const int HIGHEST_PORT = 65535;
const int HIGHEST_PROGRAM_NUMBER = 65535;
// The LO travels as a signed 16-bit word whose sign says whether the carrier lies above it.
const int HIGHEST_LO_FREQUENCY = 32767;
// A datagram's TTL is one byte, whatever the width of the field that carries it.
const int HIGHEST_TTL = 255;
// The iterations travel in one byte (the family sends 1 for a byte outside 1 to 99).
const int HIGHEST_CIPHER_ITERATIONS = 255;
// Of a refused text, as much is shown as names it.
const size_t SHOWN_TEXT = 64;

constexpr Rule whole(const char* element, const char* attribute, int highest) {
    return {element, attribute, Form::WHOLE, 0, static_cast<double>(highest), nullptr};
}

constexpr Rule address(const char* element, const char* attribute) {
    return {element, attribute, Form::ADDRESS, 0, 0, nullptr};
}

constexpr Rule named(const char* element, const char* attribute, const char* const* names) {
    return {element, attribute, Form::NAME, 0, 0, names};
}

const char* const ON_OFF[] = {"ON", "OFF", nullptr};
const char* const TRUE_FALSE[] = {"true", "false", nullptr};
const char* const SEARCH_TYPES[] = {"DVBS", "DVBS2", "AUTO", nullptr};
const char* const VOLTAGE_PAIRS[] = {"11 & 15", "13 & 18", "12 & 20", nullptr};
const char* const TONES[] = {"22", "44", nullptr};
const char* const POLARIZATIONS[] = {"Horizontal/Left", "Vertical/Right", nullptr};
const char* const BANDS[] = {"High", "Low", nullptr};
const char* const CARRIER_SIDES[] = {"Carrier Freq. >= L.O. Freq.", "Carrier Freq. < L.O. Freq.", nullptr};
const char* const FORWARDING_MODES[] = {"ALL", "ALL Minus NULL", "By VProgram", "Selected", "By Program", nullptr};
const char* const PROCESSINGS[] = {"RAW", "MPE", nullptr};
const char* const PROGRAM_TYPES[] = {"Video Stream", "Data Stream", "Generic MPE", "Generic PID", nullptr};
const char* const TELETEXT_TEXTS[] = {"Forwarding Teletex", "Teletext Off", nullptr};
const char* const AUDIO_TEXTS[] = {"Forwarding All Audio", "Forwarding Selected Audio", nullptr};
const char* const CA_DESCRIPTOR_TEXTS[] = {"Removing CA Descriptors", "CA Descriptors Intact", nullptr};
const char* const PMT_TEXTS[] = {"Forwarding PMT", "No PMT", nullptr};
const char* const SDT_TEXTS[] = {"Forwarding SDT", "No SDT", nullptr};
const char* const NIT_TEXTS[] = {"Forwarding NIT", "No NIT", nullptr};
const char* const CAT_TEXTS[] = {"Forwarding CAT", "No CAT", nullptr};
const char* const TDT_TEXTS[] = {"Forwarding TDT", "No TDT", nullptr};
const char* const REMAP_ACTIONS[] = {"No Rule", "Normal", "Forward", "Discard", nullptr};
const char* const ENABLED_DISABLED[] = {"Enabled", "Disabled", nullptr};
const char* const CIPHER_VERSIONS[] = {"1", "2", nullptr};

// Elements of the same name hold the same kind of value wherever they stand. The receiver's own
// address, mask and gateway are not here: the load keeps the receiver's own.
const Rule RULES[] = {
    address("NETWORK", "StatusDestinationIP"),
    named("NETWORK", "IGMPFilter", ON_OFF),
    named("NETWORK", "DHCP", ON_OFF),
    whole("NETWORK", "StatusDestinationPort", HIGHEST_PORT),
    whole("NETWORK", "CommandPort", HIGHEST_PORT),
    address("NETWORK", "CSServerIP"),
    whole("NETWORK", "CSServerPort", HIGHEST_PORT),
    {"SIGNAL", "RF", Form::REAL, LOWEST_FREQUENCY, HIGHEST_FREQUENCY, nullptr},
    whole("SIGNAL", "GoldCode", HIGHEST_GOLD_CODE),
    whole("SIGNAL", "ISI", HIGHEST_ISI),
    named("SIGNAL", "AutoSR", ON_OFF),
    named("SIGNAL", "SearchType", SEARCH_TYPES),
    whole("LNBSpec", "LOFrequency", HIGHEST_LO_FREQUENCY),
    named("LNBSpec", "PolaritySwitchingVoltages", VOLTAGE_PAIRS),
    named("LNBSpec", "HiLowBandTone", TONES),
    named("LNBControl", "HiVoltageMode", ON_OFF),
    named("LNBControl", "Power", ON_OFF),
    named("LNBControl", "Polarization", POLARIZATIONS),
    named("LNBControl", "Band", BANDS),
    named("LNBControl", "LongLineCompensation", ON_OFF),
    named("CARRIER_TO_LO", "", CARRIER_SIDES),
    whole("CAM", "WatchdogTimeout", HIGHEST_CAM_WATCHDOG_INTERVAL),
    whole("Program", "Number", HIGHEST_PROGRAM_NUMBER),
    whole("PAT", "ProgramNumber", HIGHEST_PROGRAM_NUMBER),
    whole("PAT", "PMTPID", HIGHEST_PID),
    named("TRANSPORT_STREAM", "PIDS", FORWARDING_MODES),
    whole("PID", "Number", HIGHEST_PID),
    named("PID", "Processing", PROCESSINGS),
    whole("PID", "", HIGHEST_PID),
    whole("AUDIO_PID", "", HIGHEST_PID),
    whole("PROGRAM", "Number", HIGHEST_PROGRAM_NUMBER),
    named("PROGRAM", "Type", PROGRAM_TYPES),
    address("PROGRAM", "IPAddress"),
    whole("PROGRAM", "Port", HIGHEST_PORT),
    whole("PROGRAM_NUMBER", "", HIGHEST_PROGRAM_NUMBER),
    named("TELETEXT", "", TELETEXT_TEXTS),
    named("AUDIO", "", AUDIO_TEXTS),
    named("CA_DESCRIPTORS", "", CA_DESCRIPTOR_TEXTS),
    named("PMT", "", PMT_TEXTS),
    named("SDT", "", SDT_TEXTS),
    named("NIT", "", NIT_TEXTS),
    named("CAT", "", CAT_TEXTS),
    named("TDT", "", TDT_TEXTS),
    address("DESTINATION", "IPAddress"),
    whole("DESTINATION", "Port", HIGHEST_PORT),
    whole("DESTINATION", "TTL", HIGHEST_TTL),
    named("IP_REMAP_TABLE", "Enabled", TRUE_FALSE),
    named("IP_REMAP_TABLE", "RemapSourceIP", TRUE_FALSE),
    address("IP_Remap_Rule", "Original_IP"),
    whole("IP_Remap_Rule", "Original_Port", HIGHEST_PORT),
    address("IP_Remap_Rule", "New_IP"),
    whole("IP_Remap_Rule", "New_Port", HIGHEST_PORT),
    address("IP_Remap_Rule", "Mask"),
    whole("IP_Remap_Rule", "TTL", HIGHEST_TTL),
    named("IP_Remap_Rule", "Action", REMAP_ACTIONS),
    named("IP_Remap_Rule", "Source_Remap", ENABLED_DISABLED),
    address("IP_Remap_Rule", "Gateway"),
    whole("CIPHER_SABER", "Iterations", HIGHEST_CIPHER_ITERATIONS),
    named("CIPHER_SABER", "Version", CIPHER_VERSIONS),
};

const Rule* ruleFor(const std::string& element, const std::string& attribute) {
    for (const Rule& rule : RULES) {
        if (element == rule.element && attribute == rule.attribute) {
            return &rule;
        }
    }
    return nullptr;
}

// Digits from `from` on; the index after the last.
size_t skipDigits(const std::string& text, size_t from) {
    while (from < text.size() && isdigit(static_cast<unsigned char>(text[from]))) {
        ++from;
    }
    return from;
}

// Decimal digits and nothing else, saturating far beyond every field.
bool wholeNumber(const std::string& text, double& value) {
    const double SATURATED = 1e12;
    if (text.empty() || skipDigits(text, 0) != text.size()) {
        return false;
    }
    value = 0;
    for (char digit : text) {
        value = value * 10 + (digit - '0');
        if (value > SATURATED) {
            value = SATURATED;
        }
    }
    return true;
}

bool oneOf(const char* const* names, const std::string& text) {
    for (; *names != nullptr; ++names) {
        if (text == *names) {
            return true;
        }
    }
    return false;
}

// "A", "A or B", "A, B or C".
std::string alternatives(const char* const* names) {
    std::string list = *names;
    for (++names; *names != nullptr; ++names) {
        list += (names[1] != nullptr ? ", " : " or ") + std::string(*names);
    }
    return list;
}

std::string number(double value) {
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    return text;
}

// A file's text as a message may show it: printable ASCII, every other byte '?', cut short.
std::string shown(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size() && i < SHOWN_TEXT; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return text.size() > SHOWN_TEXT ? shown + "..." : shown;
}

}  // namespace

std::string ConfigFileValues::attribute(ReceiverParameter p, const TiXmlElement* e, const char* name) {
    if (r.hasParameter(p)) {
        return attribute(e, name);
    }
    const char* text = e->Attribute(name);
    return text != nullptr ? text : "";
}

std::string ConfigFileValues::attribute(const TiXmlElement* e, const char* name) {
    const char* text = e->Attribute(name);
    if (text == nullptr) {
        return "";
    }
    check(e, name, text);
    return text;
}

std::string ConfigFileValues::text(ReceiverParameter p, const TiXmlElement* e) {
    const TiXmlNode* first = e->FirstChild();
    const std::string text = first != nullptr && first->ToText() != nullptr ? first->Value() : "";
    if (r.hasParameter(p)) {
        check(e, "", text);
    }
    return text;
}

void ConfigFileValues::check(const TiXmlElement* e, const char* name, const std::string& text) {
    const std::string why = fault(e->Value(), name, text);
    if (!why.empty()) {
        refuse(e, name, text, why);
    }
}

void ConfigFileValues::refuse(const TiXmlElement* e, const char* name, const std::string& text,
                              const std::string& fault) {
    if (m_refused) {
        return;
    }
    m_refused = true;
    // A reason that ends in a name's own full stop takes no second one.
    fprintf(stderr, "tavi: %s%s%s \"%s\" is not a valid value: %s%s\n", e->Value(), name[0] != '\0' ? " " : "", name,
            shown(text).c_str(), fault.c_str(), fault.back() == '.' ? "" : ".");
}

bool ConfigFileValues::realNumber(const std::string& text, float& value) {
    const size_t point = skipDigits(text, 0);
    if (point == 0) {
        return false;
    }
    const size_t end = point < text.size() && text[point] == '.' ? skipDigits(text, point + 1) : point;
    if (end != text.size() || end == point + 1) {
        return false;
    }
    value = strtof(text.c_str(), nullptr);
    return true;
}

std::string ConfigFileValues::fault(const std::string& element, const std::string& attribute,
                                    const std::string& text) {
    const Rule* rule = ruleFor(element, attribute);
    if (rule == nullptr) {
        return "";
    }
    const std::string range = " from " + number(rule->lowest) + " to " + number(rule->highest);
    switch (rule->form) {
    case Form::WHOLE: {
        double value = 0;
        return wholeNumber(text, value) && value >= rule->lowest && value <= rule->highest
                   ? ""
                   : "it must be a whole number" + range;
    }
    case Form::REAL: {
        // Compared in single precision, as the switches compare what they read.
        float value = 0;
        return realNumber(text, value) && value >= static_cast<float>(rule->lowest) &&
                       value <= static_cast<float>(rule->highest)
                   ? ""
                   : "it must be a number" + range;
    }
    case Form::ADDRESS: {
        unsigned char bytes[4];
        return parseAddress(text, bytes) ? "" : "it must be a dotted IPv4 address";
    }
    case Form::NAME:
        // Exactly as the writer writes it: case and spaces count.
        return oneOf(rule->names, text) ? "" : "it must be " + alternatives(rule->names);
    }
    return "";
}
