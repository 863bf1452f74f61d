#include "ConfigFileValues.h"

#include <tinyxml.h>

#include <cstdio>

#include "ConfigFileTexts.h"
#include "LibraryReport.h"
#include "NumberText.h"
#include "Receiver.h"
#include "ValueNames.h"
#include "ValueRules.h"
#include "WireFormat.h"

namespace {

// Of a refused text, as much is shown as names it.
const size_t SHOWN_TEXT = 64;
// What TinyXML takes for white space, whatever the locale.
bool xmlWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const FlagTexts ON_OFF = {ON_TEXT, OFF_TEXT, namedRule(ON_OFF_TEXTS)};
const FlagTexts TRUE_FALSE = {TRUE_TEXT, FALSE_TEXT, namedRule(TRUE_FALSE_TEXTS)};
const FlagTexts TONE = {TONE_44_KHZ, TONE_22_KHZ, namedRule(TONE_TEXTS)};
const FlagTexts POLARIZATION = {POLARIZATION_HORIZONTAL, POLARIZATION_VERTICAL, namedRule(POLARIZATION_TEXTS)};
const FlagTexts BAND_CHOICE = {BAND_HIGH, BAND_LOW, namedRule(BAND_TEXTS)};
const FlagTexts PROCESSING = {PROCESSING_RAW, PROCESSING_MPE, namedRule(PROCESSING_TEXTS)};
const FlagTexts CARRIER_SIDE = {CARRIER_AT_OR_ABOVE_LO, CARRIER_BELOW_LO, namedRule(CARRIER_SIDE_TEXTS)};

const Written MODEL_HAS = Written::MODEL_HAS;

// The load keeps the receiver's own address, mask and gateway, so a file's are not looked at.
const FileValue NETWORK_VALUES[] = {
    attributeValue("ReceiverIP", RECEIVER_IP, DOTTED_ADDRESS).unchecked(),
    attributeValue("SubnetMask", SUBNET_MASK, DOTTED_ADDRESS).unchecked(),
    attributeValue("DefaultGateway", DEFAULT_GATEWAY_IP, DOTTED_ADDRESS).unchecked(),
    attributeValue("StatusDestinationIP", UNICAST_STATUS_IP, DOTTED_ADDRESS, MODEL_HAS),
    // Wider than -usp, which takes only the ports a search listens on: a receiver's own file
    // holds 0 or a port of the network's choosing, and loads back.
    attributeValue("StatusDestinationPort", UNICAST_STATUS_PORT, PORT_OR_NONE, MODEL_HAS),
    attributeValue("CommandPort", COMMAND_PORT, PORT_OR_NONE, MODEL_HAS),
    flagValue("IGMPFilter", IGMP_ENABLE, ON_OFF),
    flagValue("DHCP", DHCP_ENABLE, ON_OFF, MODEL_HAS),
    attributeValue("CSServerIP", CS_SERVER_IP, DOTTED_ADDRESS, MODEL_HAS),
    attributeValue("CSServerPort", CS_SERVER_PORT, PORT_OR_NONE, MODEL_HAS),
};

const FileValue SATELLITE_VALUES[] = {
    // At or above the LO where the file does not say; written from its number.
    flagValue("CARRIER_TO_LO", CARRIER_OVER_LO, CARRIER_SIDE)
        .inChildText()
        .readingAbsentAs(CARRIER_SIDE.set)
        .readingEmptyAsAbsent()
        .writtenBeside(),
};

const FileValue SIGNAL_VALUES[] = {
    attributeValue("RF", LBAND_FREQUENCY, FREQUENCY_MHZ).requiredInFile(),
    // In thousands of symbols per second, or in millions below the lowest rate in thousands;
    // absent, the automatic rate where the model has one.
    attributeValue("SymbolRate", SYMBOL_RATE, SYMBOL_RATE_MSPS).requiredInFile().readBeside(),
    flagValue("AutoSR", AUTO_SYMBOL_RATE, ON_OFF, MODEL_HAS),
    attributeValue("GoldCode", GOLD_CODE, GOLD_CODE_NUMBER, MODEL_HAS),
    // Three texts of the search's number.
    attributeValue("SearchType", DVB_SIGNAL_TYPE_CONTROL, namedRule(SEARCH_TYPE_TEXTS)).writtenBeside().readBeside(),
    // Absent, no MODCOD of its own.
    attributeValue("MODCOD", TARGET_MODCOD, VALUE_NAME, MODEL_HAS).readBeside(),
    // Written while the identifier filters the stream; read with its mask.
    attributeValue("ISI", INPUT_STREAM_IDENTIFIER, INPUT_STREAM_ID).writtenBeside().readBeside(),
};

// The LNB's two voltage switches are one pair of voltages on LNBSpec, or, on a model with only
// the high-voltage switch, HiVoltageMode on LNBControl.
const FileValue LNB_SPEC_VALUES[] = {
    attributeValue("LOFrequency", LO_FREQUENCY, LO_FREQUENCY_MHZ, MODEL_HAS),
    attributeValue("PolaritySwitchingVoltages", POLARITY_SWITCHING_VOLTAGE, namedRule(VOLTAGE_PAIR_TEXTS))
        .writtenBeside()
        .readBeside(),
    flagValue("HiLowBandTone", BAND_SWITCHING_TONE_FREQUENCY, TONE, MODEL_HAS),
};

const FileValue LNB_CONTROL_VALUES[] = {
    flagValue("HiVoltageMode", HI_VOLTAGE_SWITCH, ON_OFF).writtenBeside().readBeside(),
    flagValue("Power", LNB_POWER, ON_OFF),
    flagValue("Polarization", POLARITY, POLARIZATION),
    flagValue("Band", BAND, BAND_CHOICE),
    flagValue("LongLineCompensation", LONG_LINE_COMPENSATION_SWITCH, ON_OFF),
};

// The forwarding mode: the flags that forward the whole stream, or the lists the model has.
const FileValue TRANSPORT_STREAM_VALUES[] = {
    attributeValue("PIDS", FORWARD_ALL_FLAG, namedRule(FORWARDING_MODE_TEXTS)).writtenBeside().readBeside(),
};

const FileValue STREAM_DESTINATION_VALUES[] = {
    attributeValue(IP_ADDRESS_ATTRIBUTE, STREAM_DESTINATION_IP, DOTTED_ADDRESS),
    attributeValue(PORT_ATTRIBUTE, STREAM_DESTINATION_PORT, PORT_OR_NONE),
};

// Every model with the PID list reads an entry's processing; the null entry's number is
// NULL_ENTRY_NUMBER.
const FileValue PID_ENTRY_VALUES[] = {
    attributeValue(NUMBER_ATTRIBUTE, PID, LISTED_PID).readBeside(),
    flagValue("Processing", RAW_FORWARD_FLAG, PROCESSING).writtenBeside().readBeside(),
};

// A raw PID's destinations, found in or added to the destination table.
const FileValue PID_DESTINATION_VALUES[] = {
    attributeValue(IP_ADDRESS_ATTRIBUTE, PID_DESTINATION_IP, DOTTED_ADDRESS).readBeside(),
    attributeValue(PORT_ATTRIBUTE, PID_DESTINATION_PORT, PORT_OR_NONE).readBeside(),
};

// A program of a model without program types; its destination is written where it has a port.
const FileValue PLAIN_PROGRAM_VALUES[] = {
    attributeValue(NUMBER_ATTRIBUTE, VPROGRAM_NUMBER, LISTED_PROGRAM_NUMBER),
    attributeValue(IP_ADDRESS_ATTRIBUTE, VPROGRAM_DESTINATION_IP, DOTTED_ADDRESS)
        .writtenBeside()
        .readingAbsentAs("0.0.0.0")
        .readingEmptyAsAbsent(),
    attributeValue(PORT_ATTRIBUTE, VPROGRAM_DESTINATION_PORT, PORT_OR_NONE)
        .writtenBeside()
        .readingAbsentAs("0")
        .readingEmptyAsAbsent(),
};

// A typed program's children follow its type.
const FileValue TYPED_PROGRAM_VALUES[] = {
    attributeValue("Type", VPROGRAM_TYPE, namedRule(PROGRAM_TYPE_TEXTS)).writtenBeside().readBeside(),
    textValue("PROGRAM_NUMBER", VPROGRAM_NUMBER, LISTED_PROGRAM_NUMBER).writtenBeside().readBeside(),
};

const FileValue PROGRAM_DESTINATION_VALUES[] = {
    attributeValue(IP_ADDRESS_ATTRIBUTE, VPROGRAM_DESTINATION_IP, DOTTED_ADDRESS),
    attributeValue(PORT_ATTRIBUTE, VPROGRAM_DESTINATION_PORT, PORT_OR_NONE),
    attributeValue(TTL_ATTRIBUTE, VPROGRAM_DESTINATION_TTL, TIME_TO_LIVE, MODEL_HAS),
};

// Each flag as its display text; an element without text gives the flag its default.
const FileValue PROGRAM_FLAGS_VALUES[] = {
    textValue("TELETEXT", VPROGRAM_TELETEXT_FLAG, namedRule(TELETEXT_TEXTS))
        .named()
        .readingAbsentAs(TELETEXT_OFF)
        .readingEmptyAsAbsent(),
    textValue("AUDIO", VPROGRAM_ALL_AUDIO_FLAG, namedRule(AUDIO_TEXTS))
        .named()
        .readingAbsentAs(ALL_AUDIO_FORWARDED)
        .readingEmptyAsAbsent(),
    textValue("CA_DESCRIPTORS", VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, namedRule(CA_DESCRIPTOR_TEXTS))
        .named()
        .readingAbsentAs(CA_DESCRIPTORS_INTACT)
        .readingEmptyAsAbsent(),
    textValue("PMT", VPROGRAM_PMT_FLAG, namedRule(PMT_TEXTS)).named().readingAbsentAs(PMT_FORWARDED).readingEmptyAsAbsent(),
    textValue("SDT", VPROGRAM_SDT_FLAG, namedRule(SDT_TEXTS)).named().readingAbsentAs(SDT_FORWARDED).readingEmptyAsAbsent(),
    textValue("NIT", VPROGRAM_NIT_FLAG, namedRule(NIT_TEXTS)).named().readingAbsentAs(NIT_FORWARDED).readingEmptyAsAbsent(),
    textValue("CAT", VPROGRAM_CAT_FLAG, namedRule(CAT_TEXTS)).named().readingAbsentAs(CAT_FORWARDED).readingEmptyAsAbsent(),
    textValue("TDT", VPROGRAM_TDT_FLAG, namedRule(TDT_TEXTS)).named().readingAbsentAs(TDT_FORWARDED).readingEmptyAsAbsent(),
};

// The PIDs of a generic-PID program, one element each; a generic-MPE program holds its number
// in one such element.
const FileValue PROGRAM_PIDS_VALUES[] = {
    textValue(PID_ELEMENT, VPROGRAM_PID, LISTED_PID).writtenBeside().readBeside(),
};

const FileValue AUDIO_PIDS_VALUES[] = {
    textValue("AUDIO_PID", VPROGRAM_PID, LISTED_PID).writtenBeside().readBeside(),
};

const FileValue PAT_VALUES[] = {
    attributeValue("ProgramNumber", PROGRAM_NUMBER, LISTED_PROGRAM_NUMBER),
    attributeValue("PMTPID", PMT_PID, LISTED_PID),
};

const FileValue CAM_VALUES[] = {
    attributeValue("WatchdogTimeout", CAM_WATCHDOG_INTERVAL, CAM_WATCHDOG_SECONDS, MODEL_HAS),
};

const FileValue CAM_PROGRAM_VALUES[] = {
    attributeValue(NUMBER_ATTRIBUTE, CA_PROGRAM_NUMBER, LISTED_PROGRAM_NUMBER),
};

const FileValue IP_REMAP_TABLE_VALUES[] = {
    flagValue("Enabled", IP_REMAP_ENABLE, TRUE_FALSE),
    flagValue("RemapSourceIP", MCAST_SOURCE_REMAP, TRUE_FALSE, MODEL_HAS),
};

// The writer leaves a rule number without a name empty; such an action keeps the cleared rule.
const FileValue IP_REMAP_RULE_VALUES[] = {
    attributeValue("Original_IP", ORIGINAL_IP, DOTTED_ADDRESS),
    attributeValue("Original_Port", ORIGINAL_PORT, PORT_OR_NONE, MODEL_HAS).readingAbsentAs("0"),
    attributeValue("New_IP", NEW_IP, DOTTED_ADDRESS),
    attributeValue("New_Port", NEW_PORT, PORT_OR_NONE, MODEL_HAS).readingAbsentAs("0"),
    attributeValue("Mask", IP_REMAP_MASK, DOTTED_ADDRESS),
    attributeValue(TTL_ATTRIBUTE, IP_REMAP_TTL, TIME_TO_LIVE),
    attributeValue("Action", IP_REMAP_ACTION, namedRule(REMAP_ACTION_TEXTS))
        .named()
        .readingAbsentAs(nullptr)
        .readingEmptyAsAbsent(),
    attributeValue("Source_Remap", SOURCE_REMAP, namedRule(ENABLED_TEXTS), MODEL_HAS)
        .named()
        .readingAbsentAs(DISABLED_TEXT),
    attributeValue("Gateway", REMAP_GATEWAY, DOTTED_ADDRESS, MODEL_HAS).readingAbsentAs("0.0.0.0"),
};

// No key file is named by a file, so none is uploaded.
const FileValue CIPHER_SABER_VALUES[] = {
    attributeValue("Iterations", CIPHER_SABER_ITERATIONS, CIPHER_ITERATIONS),
    attributeValue("Version", CIPHER_SABER_VERSION, namedRule(CIPHER_VERSION_TEXTS), MODEL_HAS)
        .named()
        .readingAbsentAs(CIPHER_VERSION_1),
};

struct PartRows {
    FilePart part;
    FileValues rows;
};

template <size_t N>
constexpr FileValues rowsOf(const FileValue (&rows)[N]) {
    return {rows, rows + N};
}

const PartRows PARTS[] = {
    {FilePart::NETWORK, rowsOf(NETWORK_VALUES)},
    {FilePart::SATELLITE, rowsOf(SATELLITE_VALUES)},
    {FilePart::SIGNAL, rowsOf(SIGNAL_VALUES)},
    {FilePart::LNB_SPEC, rowsOf(LNB_SPEC_VALUES)},
    {FilePart::LNB_CONTROL, rowsOf(LNB_CONTROL_VALUES)},
    {FilePart::TRANSPORT_STREAM, rowsOf(TRANSPORT_STREAM_VALUES)},
    {FilePart::STREAM_DESTINATION, rowsOf(STREAM_DESTINATION_VALUES)},
    {FilePart::PID_ENTRY, rowsOf(PID_ENTRY_VALUES)},
    {FilePart::PID_DESTINATION, rowsOf(PID_DESTINATION_VALUES)},
    {FilePart::PLAIN_PROGRAM, rowsOf(PLAIN_PROGRAM_VALUES)},
    {FilePart::TYPED_PROGRAM, rowsOf(TYPED_PROGRAM_VALUES)},
    {FilePart::PROGRAM_DESTINATION, rowsOf(PROGRAM_DESTINATION_VALUES)},
    {FilePart::PROGRAM_FLAGS, rowsOf(PROGRAM_FLAGS_VALUES)},
    {FilePart::PROGRAM_PIDS, rowsOf(PROGRAM_PIDS_VALUES)},
    {FilePart::AUDIO_PIDS, rowsOf(AUDIO_PIDS_VALUES)},
    {FilePart::PAT, rowsOf(PAT_VALUES)},
    {FilePart::CAM, rowsOf(CAM_VALUES)},
    {FilePart::CAM_PROGRAM, rowsOf(CAM_PROGRAM_VALUES)},
    {FilePart::IP_REMAP_TABLE, rowsOf(IP_REMAP_TABLE_VALUES)},
    {FilePart::IP_REMAP_RULE, rowsOf(IP_REMAP_RULE_VALUES)},
    {FilePart::CIPHER_SABER, rowsOf(CIPHER_SABER_VALUES)},
};

std::string decimal(int n) {
    return std::to_string(n);
}

}  // namespace

FileValues fileValues(FilePart part) {
    for (const PartRows& rows : PARTS) {
        if (rows.part == part) {
            return rows.rows;
        }
    }
    return {nullptr, nullptr};
}

const FileValue& fileValue(FilePart part, ReceiverParameter p) {
    const FileValues rows = fileValues(part);
    const FileValue* row = rows.begin();
    while (row + 1 < rows.end() && row->parameter != p) {
        ++row;
    }
    return *row;
}

const TiXmlElement* ConfigFileValues::holderIn(const FileValue& row, const TiXmlElement* element) {
    if (element == nullptr || row.holder == Holder::ATTRIBUTE) {
        return element;
    }
    return element->FirstChildElement(row.name);
}

bool ConfigFileValues::holds(const FileValue& row, const TiXmlElement* holder) {
    if (holder == nullptr || (row.holder == Holder::ATTRIBUTE && holder->Attribute(row.name) == nullptr)) {
        return false;
    }
    return !row.emptyIsAbsent || !textIn(row, holder).empty();
}

std::string ConfigFileValues::textIn(const FileValue& row, const TiXmlElement* holder) {
    if (holder == nullptr) {
        return "";
    }
    if (row.holder == Holder::CHILD_TEXT) {
        return textOf(holder);
    }
    const char* text = holder->Attribute(row.name);
    return text != nullptr ? text : "";
}

std::string ConfigFileValues::text(const FileValue& row, const TiXmlElement* holder, ReceiverParameter checkedFor) {
    return r.hasParameter(checkedFor) ? textForEveryModel(row, holder) : textIn(row, holder);
}

std::string ConfigFileValues::textForEveryModel(const FileValue& row, const TiXmlElement* holder) {
    const std::string text = textIn(row, holder);
    // TinyXML drops the white space beside a child element, so the text would not be what the
    // file spells, and the refusal quotes the file; no save writes an element there.
    const TiXmlElement* inner =
        row.holder == Holder::CHILD_TEXT && holder != nullptr ? holder->FirstChildElement() : nullptr;
    if (inner != nullptr) {
        refuse(row, holder, m_contentAsWritten(holder),
               "it must be text alone, without the element " + shown(inner->Value()));
    } else if (holds(row, holder)) {
        const std::string why = fault(row, text);
        if (!why.empty()) {
            refuse(row, holder, text, why);
        }
    }
    return text;
}

void ConfigFileValues::take(const FileValue& row, const TiXmlElement* element, int entry) {
    const TiXmlElement* holder = holderIn(row, element);
    // Read whether held or not, so that an element without text is checked too.
    const std::string given = text(row, holder);
    std::string value;
    if (holds(row, holder)) {
        value = given;
    } else if (row.required && r.parameterWriteable(row.parameter)) {
        refuseMissing(row, element, fault(row, ""));
        return;
    } else if (row.absent == nullptr) {
        return;
    } else {
        value = row.absent;
    }
    switch (row.text) {
    case FileText::CURRENT:
        break;
    case FileText::NAME: {
        const int number = r.stringToEnum(row.parameter, value);
        if (number < 0) {
            return;
        }
        value = decimal(number);
        break;
    }
    case FileText::FLAG:
        value = value == row.setText ? "1" : "0";
        break;
    }
    if (entry < 0) {
        r.setParameter(row.parameter, value);
    } else {
        r.setIndexedParameter(row.parameter, entry, value);
    }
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

void ConfigFileValues::refuse(const FileValue& row, const TiXmlElement* holder, const std::string& text,
                              const std::string& fault) {
    if (m_refused) {
        return;
    }
    m_refused = true;
    libraryReport().fileValueRefused(holder->Value(), row.holder == Holder::ATTRIBUTE ? row.name : "", shown(text),
                                     fault);
}

void ConfigFileValues::refuseMissing(const FileValue& row, const TiXmlElement* element, const std::string& fault) {
    if (m_refused) {
        return;
    }
    m_refused = true;
    libraryReport().fileValueMissing(element->Value(), row.name, fault);
}

std::string ConfigFileValues::fault(const FileValue& row, const std::string& text) {
    if (!row.checked) {
        return "";
    }
    const ValueRule& rule = row.rule;
    const std::string range = " " + ruleRange(rule);
    switch (rule.form) {
    case ValueForm::WHOLE: {
        double value = 0;
        return readDigits(text, value) && withinRule(rule, value) ? "" : "it must be a whole number" + range;
    }
    case ValueForm::REAL: {
        float value = 0;
        return readDigitsWithFraction(text, value) && withinRule(rule, value) ? "" : "it must be a number" + range;
    }
    case ValueForm::ADDRESS: {
        unsigned char bytes[4];
        return parseAddress(text, bytes) ? "" : "it must be a dotted IPv4 address";
    }
    case ValueForm::NAME:
        return namedByRule(rule, text) ? "" : "it must be " + ruleNames(rule);
    case ValueForm::VALUE_NAME:
        return stringToEnum(row.parameter, text) >= 0 ? "" : std::string("it names no ") + row.name;
    }
    return "";
}
