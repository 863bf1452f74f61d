// Receiver::saveConfigToXML: the configuration file from the current values. The attribute
// words alone decide what is written, so one writer serves every family.

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ConfigFileValues.h"
#include "FileAccess.h"
#include "Receiver.h"
#include "ValueEnums.h"
#include "ValueNames.h"
#include "ValueRules.h"

namespace {

const uint16_t FIRST_DESTINATION_BIT = 0x8000;
const uint16_t ALL_DESTINATION_BITS = 0xFFFF;

const char* trueFalse(bool flag) {
    return flag ? TRUE_TEXT : FALSE_TEXT;
}

// The current values the file carries. A value of a parameter the model has that was never
// read from the receiver would be written as an empty text and reloaded as 0, so the writer
// remembers it and the save fails instead.
class ConfigValues {
public:
    explicit ConfigValues(Receiver& receiver) : m_receiver(receiver) {}

    bool has(ReceiverParameter p) { return m_receiver.hasParameter(p); }
    // p, or its entry `entry` (-1: p itself).
    const ParameterValue& value(ReceiverParameter p, int entry) { return entry < 0 ? value(p) : this->entry(p, entry); }
    std::string text(ReceiverParameter p) { return value(p).asString(); }
    bool flag(ReceiverParameter p) { return value(p).asFlag(); }
    int16_t number(ReceiverParameter p) { return value(p).asShort(); }
    std::string text(ReceiverParameter p, int i) { return entry(p, i).asString(); }
    bool flag(ReceiverParameter p, int i) { return entry(p, i).asFlag(); }
    int16_t number(ReceiverParameter p, int i) { return entry(p, i).asShort(); }
    std::string text(ReceiverParameter p, int i, int j) {
        return checked(p, m_receiver.getDblIndexedParameter(p, i, j, CURRENT)).asString();
    }
    int16_t number(ReceiverParameter p, int i, int j) {
        return checked(p, m_receiver.getDblIndexedParameter(p, i, j, CURRENT)).asShort();
    }
    // Absent lists count as empty.
    int size(ReceiverParameter sizeParameter) { return has(sizeParameter) ? number(sizeParameter) : 0; }

    bool complete() const { return m_complete; }

private:
    const ParameterValue& value(ReceiverParameter p) { return checked(p, m_receiver.getParameter(p, CURRENT)); }
    const ParameterValue& entry(ReceiverParameter p, int i) {
        return checked(p, m_receiver.getIndexedParameter(p, i, CURRENT));
    }
    const ParameterValue& checked(ReceiverParameter p, const ParameterValue& v) {
        if (has(p) && !v.isSet()) {
            m_complete = false;
        }
        return v;
    }

    Receiver& m_receiver;
    bool m_complete = true;
};

TiXmlElement* appendElement(TiXmlElement* parent, const char* name) {
    TiXmlElement* element = new TiXmlElement(name);
    parent->LinkEndChild(element);
    return element;
}

void appendTextElement(TiXmlElement* parent, const char* name, const std::string& text) {
    appendElement(parent, name)->LinkEndChild(new TiXmlText(text.c_str()));
}

void setText(TiXmlElement* element, const char* attribute, const std::string& text) {
    element->SetAttribute(attribute, text.c_str());
}

void appendDestination(TiXmlElement* parent, const std::string& ip, const std::string& port) {
    TiXmlElement* destination = appendElement(parent, "DESTINATION");
    setText(destination, "IPAddress", ip);
    setText(destination, "Port", port);
}

// The root's name: the model's enumerator without "R_", then "_CONFIG"; "" outside the models.
std::string rootName(int16_t modelCode) {
    if (modelCode < R_K41M02 || modelCode > R_K83M42) {
        return "";
    }
    return enumToString(DEVICE_TYPE, modelCode) + "_CONFIG";
}

class ConfigWriter {
public:
    explicit ConfigWriter(Receiver& receiver) : v(receiver) {}

    // The document, or none when the model has no root name.
    bool build(TiXmlDocument& doc) {
        const std::string name = rootName(v.number(DEVICE_TYPE));
        if (name.empty()) {
            return false;
        }
        TiXmlElement* root = new TiXmlElement(name.c_str());
        doc.LinkEndChild(root);
        writeValues(appendElement(root, NETWORK_ELEMENT), FilePart::NETWORK);
        writeSatellite(appendElement(root, "SATELLITE"));
        writeContent(appendElement(root, "CONTENT"));
        return v.complete();
    }

private:
    // The part's values in e, from p or its entry `entry` (-1: p itself), as its rows say; a row
    // written beside the rows is written by `beside` at its place.
    template <class Beside>
    void writeValues(TiXmlElement* e, FilePart part, int entry, Beside beside) {
        for (const FileValue& row : fileValues(part)) {
            if (row.written == Written::BESIDE) {
                beside(row);
            } else if (row.written == Written::ALWAYS || v.has(row.parameter)) {
                const std::string text = writtenText(row, v.value(row.parameter, entry));
                if (row.holder == Holder::ATTRIBUTE) {
                    setText(e, row.name, text);
                } else {
                    appendTextElement(e, row.name, text);
                }
            }
        }
    }

    // A flag as its set or clear text, any other value as its current text.
    static std::string writtenText(const FileValue& row, const ParameterValue& value) {
        if (row.text == FileText::FLAG) {
            return value.asFlag() ? row.setText : row.clearText;
        }
        return value.asString();
    }

    void writeValues(TiXmlElement* e, FilePart part, int entry = -1) {
        writeValues(e, part, entry, [](const FileValue&) {});
    }

    // The two voltage switches are one pair of voltages where the model has both, else the
    // high-voltage switch's mode.
    void writeSatellite(TiXmlElement* satellite) {
        TiXmlElement* signal = appendElement(satellite, SIGNAL_ELEMENT);
        TiXmlElement* lnb = appendElement(satellite, LNB_ELEMENT);
        TiXmlElement* spec = appendElement(lnb, LNB_SPEC_ELEMENT);
        TiXmlElement* control = appendElement(lnb, LNB_CONTROL_ELEMENT);
        const bool bothSwitches = v.has(HI_VOLTAGE_SWITCH) && v.has(POLARITY_SWITCHING_VOLTAGE);
        writeValues(spec, FilePart::LNB_SPEC, -1, [this, spec, bothSwitches](const FileValue& row) {
            const char* pair = voltagePair(v.flag(HI_VOLTAGE_SWITCH), v.flag(POLARITY_SWITCHING_VOLTAGE));
            if (bothSwitches && pair != nullptr) {
                setText(spec, row.name, pair);
            }
        });
        writeValues(control, FilePart::LNB_CONTROL, -1, [this, control](const FileValue& row) {
            if (v.has(HI_VOLTAGE_SWITCH) && !v.has(POLARITY_SWITCHING_VOLTAGE)) {
                setText(control, row.name, writtenText(row, v.value(row.parameter, -1)));
            }
        });
        writeValues(signal, FilePart::SIGNAL, -1, [this, signal](const FileValue& row) {
            if (row.parameter == DVB_SIGNAL_TYPE_CONTROL) {
                setText(signal, row.name, searchType(v.number(row.parameter)));
            } else if (row.parameter == INPUT_STREAM_IDENTIFIER && v.has(ISI_ENABLE) && v.flag(ISI_ENABLE)) {
                setText(signal, row.name, v.text(row.parameter));
            }
        });
        // The carrier's side is written from the number of CARRIER_OVER_LO: any but 0 is at or
        // above the LO.
        writeValues(satellite, FilePart::SATELLITE, -1, [this, satellite](const FileValue& row) {
            if (v.has(row.parameter)) {
                appendTextElement(satellite, row.name, v.number(row.parameter) != 0 ? row.setText : row.clearText);
            }
        });
    }

    // Both switches set have no pair of their own: the attribute is left out.
    static const char* voltagePair(bool high, bool polarity) {
        if (high && !polarity) {
            return VOLTAGES_12_20;
        }
        if (!high && polarity) {
            return VOLTAGES_11_15;
        }
        return high ? nullptr : VOLTAGES_13_18;
    }

    static const char* searchType(int16_t control) {
        switch (control) {
        case DVBS:
            return SEARCH_DVBS;
        case DVBS2:
            return SEARCH_DVBS2;
        default:
            return SEARCH_AUTO;
        }
    }

    void writeContent(TiXmlElement* content) {
        writeTransportStream(appendElement(content, TRANSPORT_STREAM_ELEMENT));
        if (v.has(SIZE_MINI_PAT_LIST)) {
            writePATs(appendElement(content, "PATS"));
        }
        if (v.has(SIZE_CA_PROGRAM_LIST)) {
            writeCAM(appendElement(content, CAM_ELEMENT));
        }
        if (v.has(SIZE_IP_REMAP_LIST)) {
            writeRemapTable(appendElement(content, "IP_REMAP_TABLE"));
        }
        if (v.has(CIPHER_SABER_ITERATIONS)) {
            writeValues(appendElement(content, CIPHER_SABER_ELEMENT), FilePart::CIPHER_SABER);
        }
    }

    void writeTransportStream(TiXmlElement* stream) {
        const char* mode = fileValue(FilePart::TRANSPORT_STREAM, FORWARD_ALL_FLAG).name;
        if (v.has(FORWARD_ALL_FLAG) && v.flag(FORWARD_ALL_FLAG)) {
            const bool nulls = v.has(FORWARD_NULLS_FLAG) && v.flag(FORWARD_NULLS_FLAG);
            setText(stream, mode, nulls ? FORWARDING_ALL : FORWARDING_ALL_MINUS_NULL);
            writeValues(appendElement(stream, DESTINATION_ELEMENT), FilePart::STREAM_DESTINATION);
        } else if (v.has(VPROGRAM_TYPE)) {
            setText(stream, mode, FORWARDING_BY_VPROGRAM);
            writeTypedPrograms(stream);
        } else {
            setText(stream, mode, v.has(SIZE_PID_LIST) ? FORWARDING_SELECTED : FORWARDING_BY_PROGRAM);
            writePIDs(stream);
            writePlainPrograms(stream);
        }
    }

    void writePIDs(TiXmlElement* stream) {
        const int dests = v.size(SIZE_DESTINATION_LIST);
        uint16_t usedDestinations = 0;
        for (int i = 0; i < v.size(SIZE_PID_LIST); ++i) {
            if (v.number(PID, i) == NULL_PID) {
                continue;
            }
            TiXmlElement* entry = new TiXmlElement("PID");
            setText(entry, "Number", v.text(PID, i));
            const bool raw = v.has(RAW_FORWARD_FLAG) && v.flag(RAW_FORWARD_FLAG, i);
            setText(entry, "Processing", raw ? PROCESSING_RAW : PROCESSING_MPE);
            const uint16_t mask = raw ? static_cast<uint16_t>(v.number(DESTINATION_MASK, i)) : 0;
            for (int d = 0; d < dests && mask != 0; ++d) {
                const uint16_t bit = FIRST_DESTINATION_BIT >> d;
                if (mask & bit) {
                    usedDestinations |= bit;
                    appendDestination(entry, v.text(PID_DESTINATION_IP, d), v.text(PID_DESTINATION_PORT, d));
                }
            }
            stream->LinkEndChild(entry);
        }
        if (usedDestinations == ALL_DESTINATION_BITS) {
            return;
        }
        // The null entry keeps the destinations no written PID uses.
        TiXmlElement* nullEntry = appendElement(stream, "PID");
        setText(nullEntry, "Number", NULL_ENTRY_NUMBER);
        setText(nullEntry, "Processing", PROCESSING_RAW);
        for (int d = 0; d < dests; ++d) {
            const uint16_t bit = FIRST_DESTINATION_BIT >> d;
            if (!(usedDestinations & bit) && v.number(PID_DESTINATION_PORT, d) != 0) {
                appendDestination(nullEntry, v.text(PID_DESTINATION_IP, d), v.text(PID_DESTINATION_PORT, d));
            }
        }
    }

    void writePlainPrograms(TiXmlElement* stream) {
        for (int i = 0; i < v.size(SIZE_VPROGRAM_LIST); ++i) {
            if (v.number(VPROGRAM_NUMBER, i) == 0) {
                continue;
            }
            TiXmlElement* program = appendElement(stream, "PROGRAM");
            setText(program, "Number", v.text(VPROGRAM_NUMBER, i));
            if (v.has(VPROGRAM_DESTINATION_PORT) && v.number(VPROGRAM_DESTINATION_PORT, i) != 0) {
                setText(program, "IPAddress", v.text(VPROGRAM_DESTINATION_IP, i));
                setText(program, "Port", v.text(VPROGRAM_DESTINATION_PORT, i));
            }
        }
    }

    void writeTypedPrograms(TiXmlElement* stream) {
        const int pids = v.size(SIZE_VPROGRAM_PID_LIST);
        for (int i = 0; i < v.size(SIZE_VPROGRAM_LIST); ++i) {
            const int16_t type = v.number(VPROGRAM_TYPE, i);
            if (type == 0) {
                continue;
            }
            TiXmlElement* program = appendElement(stream, "PROGRAM");
            setText(program, "Type", v.text(VPROGRAM_TYPE, i));
            switch (type) {
            case GENERIC_MPE:
                appendTextElement(program, "PID", v.text(VPROGRAM_NUMBER, i));
                break;
            case GENERIC_PID:
                writeProgramDestination(program, i);
                writeProgramPIDs(program, "PID", i, pids);
                break;
            case VIDEO_STREAM:
                appendTextElement(program, "PROGRAM_NUMBER", v.text(VPROGRAM_NUMBER, i));
                writeProgramDestination(program, i);
                writeProgramFlags(appendElement(program, "FLAGS"), i);
                writeProgramPIDs(program, "AUDIO_PID", i, pids);
                break;
            case DATA_STREAM:
                appendTextElement(program, "PROGRAM_NUMBER", v.text(VPROGRAM_NUMBER, i));
                break;
            default:
                break;
            }
        }
    }

    void writeProgramDestination(TiXmlElement* program, int i) {
        TiXmlElement* destination = appendElement(program, "DESTINATION");
        setText(destination, "IPAddress", v.text(VPROGRAM_DESTINATION_IP, i));
        setText(destination, "Port", v.text(VPROGRAM_DESTINATION_PORT, i));
        if (v.has(VPROGRAM_DESTINATION_TTL)) {
            setText(destination, "TTL", v.text(VPROGRAM_DESTINATION_TTL, i));
        }
    }

    void writeProgramPIDs(TiXmlElement* program, const char* name, int i, int pids) {
        for (int j = 0; j < pids; ++j) {
            if (v.number(VPROGRAM_PID, i, j) != NULL_PID) {
                appendTextElement(program, name, v.text(VPROGRAM_PID, i, j));
            }
        }
    }

    void writeProgramFlags(TiXmlElement* flags, int i) {
        static const struct {
            const char* element;
            ReceiverParameter flag;
        } FLAGS[] = {
            {"TELETEXT", VPROGRAM_TELETEXT_FLAG}, {"AUDIO", VPROGRAM_ALL_AUDIO_FLAG},
            {"CA_DESCRIPTORS", VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG},
            {"PMT", VPROGRAM_PMT_FLAG},           {"SDT", VPROGRAM_SDT_FLAG},
            {"NIT", VPROGRAM_NIT_FLAG},           {"CAT", VPROGRAM_CAT_FLAG},
            {"TDT", VPROGRAM_TDT_FLAG},
        };
        for (const auto& f : FLAGS) {
            appendTextElement(flags, f.element, v.text(f.flag, i));
        }
    }

    void writePATs(TiXmlElement* pats) {
        for (int i = 0; i < v.size(SIZE_MINI_PAT_LIST); ++i) {
            if (v.number(PROGRAM_NUMBER, i) != 0) {
                TiXmlElement* pat = appendElement(pats, "PAT");
                setText(pat, "ProgramNumber", v.text(PROGRAM_NUMBER, i));
                setText(pat, "PMTPID", v.text(PMT_PID, i));
            }
        }
    }

    void writeCAM(TiXmlElement* cam) {
        writeValues(cam, FilePart::CAM);
        for (int i = 0; i < v.size(SIZE_CA_PROGRAM_LIST); ++i) {
            if (v.number(CA_PROGRAM_NUMBER, i) != 0) {
                setText(appendElement(cam, "Program"), "Number", v.text(CA_PROGRAM_NUMBER, i));
            }
        }
    }

    void writeRemapTable(TiXmlElement* table) {
        setText(table, "Enabled", trueFalse(v.flag(IP_REMAP_ENABLE)));
        if (v.has(MCAST_SOURCE_REMAP)) {
            setText(table, "RemapSourceIP", trueFalse(v.flag(MCAST_SOURCE_REMAP)));
        }
        for (int i = 0; i < v.size(SIZE_IP_REMAP_LIST); ++i) {
            if (v.text(ORIGINAL_IP, i) == "0.0.0.0") {
                continue;
            }
            TiXmlElement* rule = appendElement(table, "IP_Remap_Rule");
            setText(rule, "Original_IP", v.text(ORIGINAL_IP, i));
            optionalEntry(rule, "Original_Port", ORIGINAL_PORT, i);
            setText(rule, "New_IP", v.text(NEW_IP, i));
            optionalEntry(rule, "New_Port", NEW_PORT, i);
            setText(rule, "Mask", v.text(IP_REMAP_MASK, i));
            setText(rule, "TTL", v.text(IP_REMAP_TTL, i));
            setText(rule, "Action", v.text(IP_REMAP_ACTION, i));
            optionalEntry(rule, "Source_Remap", SOURCE_REMAP, i);
            optionalEntry(rule, "Gateway", REMAP_GATEWAY, i);
        }
    }

    void optionalEntry(TiXmlElement* e, const char* attribute, ReceiverParameter p, int i) {
        if (v.has(p)) {
            setText(e, attribute, v.text(p, i));
        }
    }

    ConfigValues v;
};

}  // namespace

int Receiver::saveConfigToXML(std::string file_path) {
    TiXmlDocument doc(file_path.c_str());
    if (!ConfigWriter(*this).build(doc)) {
        return -1;
    }
    // A save that fails part-way leaves the file as it was, not cut short.
    return replaceFile(file_path, [&doc](FILE* file) { return doc.SaveFile(file); }) ? 0 : -1;
}
