#include "ConfigFileValues.h"

#include <tinyxml.h>

#include <cstdio>

#include "LibraryReport.h"
#include "NumberText.h"
#include "Receiver.h"
#include "ValueRules.h"
#include "WireFormat.h"

namespace {

// Of a refused text, as much is shown as names it.
const size_t SHOWN_TEXT = 64;
// What TinyXML takes for white space, whatever the locale.
bool xmlWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The rule of a value of the file: an attribute of an element, or ("") its text.
struct FileValue {
    const char* element;
    const char* attribute;
    ValueRule rule;
};

// Elements of the same name hold the same kind of value wherever they stand. The receiver's own
// address, mask and gateway are not here: the load keeps the receiver's own. Nor is the symbol
// rate, which the reader takes in either of two units.
const FileValue FILE_VALUES[] = {
    {"NETWORK", "StatusDestinationIP", DOTTED_ADDRESS},
    // Wider than -usp, which takes only the ports a search listens on: a receiver's own file
    // holds 0 or a port of the network's choosing, and loads back.
    {"NETWORK", "StatusDestinationPort", PORT_OR_NONE},
    {"NETWORK", "CommandPort", PORT_OR_NONE},
    {"NETWORK", "IGMPFilter", namedRule(ON_OFF_TEXTS)},
    {"NETWORK", "DHCP", namedRule(ON_OFF_TEXTS)},
    {"NETWORK", "CSServerIP", DOTTED_ADDRESS},
    {"NETWORK", "CSServerPort", PORT_OR_NONE},
    {"SIGNAL", "RF", FREQUENCY_MHZ},
    {"SIGNAL", "GoldCode", GOLD_CODE_NUMBER},
    {"SIGNAL", "ISI", INPUT_STREAM_ID},
    {"SIGNAL", "AutoSR", namedRule(ON_OFF_TEXTS)},
    {"SIGNAL", "SearchType", namedRule(SEARCH_TYPE_TEXTS)},
    {"LNBSpec", "LOFrequency", LO_FREQUENCY_MHZ},
    {"LNBSpec", "PolaritySwitchingVoltages", namedRule(VOLTAGE_PAIR_TEXTS)},
    {"LNBSpec", "HiLowBandTone", namedRule(TONE_TEXTS)},
    {"LNBControl", "HiVoltageMode", namedRule(ON_OFF_TEXTS)},
    {"LNBControl", "Power", namedRule(ON_OFF_TEXTS)},
    {"LNBControl", "Polarization", namedRule(POLARIZATION_TEXTS)},
    {"LNBControl", "Band", namedRule(BAND_TEXTS)},
    {"LNBControl", "LongLineCompensation", namedRule(ON_OFF_TEXTS)},
    {"CARRIER_TO_LO", "", namedRule(CARRIER_SIDE_TEXTS)},
    {"CAM", "WatchdogTimeout", CAM_WATCHDOG_SECONDS},
    {"Program", "Number", LISTED_PROGRAM_NUMBER},
    {"PAT", "ProgramNumber", LISTED_PROGRAM_NUMBER},
    {"PAT", "PMTPID", LISTED_PID},
    {"TRANSPORT_STREAM", "PIDS", namedRule(FORWARDING_MODE_TEXTS)},
    {"PID", "Number", LISTED_PID},
    {"PID", "Processing", namedRule(PROCESSING_TEXTS)},
    {"PID", "", LISTED_PID},
    {"AUDIO_PID", "", LISTED_PID},
    {"PROGRAM", "Number", LISTED_PROGRAM_NUMBER},
    {"PROGRAM", "Type", namedRule(PROGRAM_TYPE_TEXTS)},
    {"PROGRAM", "IPAddress", DOTTED_ADDRESS},
    {"PROGRAM", "Port", PORT_OR_NONE},
    {"PROGRAM_NUMBER", "", LISTED_PROGRAM_NUMBER},
    {"TELETEXT", "", namedRule(TELETEXT_TEXTS)},
    {"AUDIO", "", namedRule(AUDIO_TEXTS)},
    {"CA_DESCRIPTORS", "", namedRule(CA_DESCRIPTOR_TEXTS)},
    {"PMT", "", namedRule(PMT_TEXTS)},
    {"SDT", "", namedRule(SDT_TEXTS)},
    {"NIT", "", namedRule(NIT_TEXTS)},
    {"CAT", "", namedRule(CAT_TEXTS)},
    {"TDT", "", namedRule(TDT_TEXTS)},
    {"DESTINATION", "IPAddress", DOTTED_ADDRESS},
    {"DESTINATION", "Port", PORT_OR_NONE},
    {"DESTINATION", "TTL", TIME_TO_LIVE},
    {"IP_REMAP_TABLE", "Enabled", namedRule(TRUE_FALSE_TEXTS)},
    {"IP_REMAP_TABLE", "RemapSourceIP", namedRule(TRUE_FALSE_TEXTS)},
    {"IP_Remap_Rule", "Original_IP", DOTTED_ADDRESS},
    {"IP_Remap_Rule", "Original_Port", PORT_OR_NONE},
    {"IP_Remap_Rule", "New_IP", DOTTED_ADDRESS},
    {"IP_Remap_Rule", "New_Port", PORT_OR_NONE},
    {"IP_Remap_Rule", "Mask", DOTTED_ADDRESS},
    {"IP_Remap_Rule", "TTL", TIME_TO_LIVE},
    {"IP_Remap_Rule", "Action", namedRule(REMAP_ACTION_TEXTS)},
    {"IP_Remap_Rule", "Source_Remap", namedRule(ENABLED_TEXTS)},
    {"IP_Remap_Rule", "Gateway", DOTTED_ADDRESS},
    {"CIPHER_SABER", "Iterations", CIPHER_ITERATIONS},
    {"CIPHER_SABER", "Version", namedRule(CIPHER_VERSION_TEXTS)},
};

const ValueRule* ruleFor(const std::string& element, const std::string& attribute) {
    for (const FileValue& value : FILE_VALUES) {
        if (element == value.element && attribute == value.attribute) {
            return &value.rule;
        }
    }
    return nullptr;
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
    const std::string text = textOf(e);
    if (r.hasParameter(p)) {
        check(e, "", text);
    }
    return text;
}

std::string ConfigFileValues::textOf(const TiXmlElement* e) {
    std::string joined;
    for (const TiXmlNode* child = e->FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->ToText() != nullptr) {
            joined += child->Value();
        }
    }
    std::string folded;
    bool blank = false;
    for (const char c : joined) {
        if (xmlWhiteSpace(c)) {
            blank = true;
            continue;
        }
        if (blank && !folded.empty()) {
            folded += ' ';
        }
        blank = false;
        folded += c;
    }
    return folded;
}

std::string ConfigFileValues::shown(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size() && i < SHOWN_TEXT; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return text.size() > SHOWN_TEXT ? shown + "..." : shown;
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
    libraryReport().fileValueRefused(e->Value(), name, shown(text), fault);
}

std::string ConfigFileValues::fault(const std::string& element, const std::string& attribute,
                                    const std::string& text) {
    const ValueRule* rule = ruleFor(element, attribute);
    if (rule == nullptr) {
        return "";
    }
    const std::string range = " " + ruleRange(*rule);
    switch (rule->form) {
    case ValueForm::WHOLE: {
        double value = 0;
        return readDigits(text, value) && withinRule(*rule, value) ? "" : "it must be a whole number" + range;
    }
    case ValueForm::REAL: {
        float value = 0;
        return readDigitsWithFraction(text, value) && withinRule(*rule, value) ? "" : "it must be a number" + range;
    }
    case ValueForm::ADDRESS: {
        unsigned char bytes[4];
        return parseAddress(text, bytes) ? "" : "it must be a dotted IPv4 address";
    }
    case ValueForm::NAME:
        return namedByRule(*rule, text) ? "" : "it must be " + ruleNames(*rule);
    }
    return "";
}
