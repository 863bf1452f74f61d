// Receiver::saveConfigToXML: the configuration file from the current values. The attribute
// words alone decide what is written, so one writer serves every family.

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ConfigFileTexts.h"
#include "ConfigRootName.h"
#include "ConfigFileValues.h"
#include "DataTypes.h"
#include "FileAccess.h"
#include "Receiver.h"
#include "ValueEnums.h"
#include "ValueNames.h"
#include "ValueRules.h"

namespace {

// Destination 0 is the top bit of a PID's DESTINATION_MASK and each later one is the next bit
// down: destination 2 is 0x8000 >> 2 = 0x2000.
const uint16_t FIRST_DESTINATION_BIT = 0x8000;
// The value the union of used bits reaches when sixteen destinations are all taken by written
// PIDs.
const uint16_t ALL_DESTINATION_BITS = 0xFFFF;

// The current values the file carries. A value of a parameter the model has that was never
// read from the receiver would be written as an empty text and reloaded as 0, so the writer
// remembers it and the save fails instead.
class ConfigValues {
public:
    explicit ConfigValues(Receiver& receiver) : m_receiver(receiver) {}

    // Tells whether the model has p at all, not whether a value for it was ever read; checked()
    // looks at the second.
    bool has(ReceiverParameter p) { return m_receiver.hasParameter(p); }
    // p, or its entry `entry` (-1: p itself).
    const ParameterValue& value(ReceiverParameter p, int entry) { return entry < 0 ? value(p) : this->entry(p, entry); }
    std::string text(ReceiverParameter p) { return value(p).asString(); }
    bool flag(ReceiverParameter p) { return value(p).asFlag(); }
    // The result is signed, so a caller that wants a bit mask casts it back to uint16_t.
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

    // Final only after the last value has been read, since a later read can still turn it false.
    bool complete() const { return m_complete; }

private:
    const ParameterValue& value(ReceiverParameter p) { return checked(p, m_receiver.getParameter(p, CURRENT)); }
    const ParameterValue& entry(ReceiverParameter p, int i) {
        return checked(p, m_receiver.getIndexedParameter(p, i, CURRENT));
    }
    // The reads of this class pass through here. An unset value of a parameter the model lacks is
    // let through without a mark, which lets callers read a parameter first and test has() later.
    // The value itself is returned unchanged, so the tree is still built to its end.
    const ParameterValue& checked(ReceiverParameter p, const ParameterValue& v) {
        if (has(p) && !v.isSet()) {
            m_complete = false;
        }
        return v;
    }

    Receiver& m_receiver;
    // Goes from true to false once and is not set back, so one ConfigValues serves one save.
    bool m_complete = true;
};

TiXmlElement* appendElement(TiXmlElement* parent, const char* name) {
    TiXmlElement* element = new TiXmlElement(name);
    // The parent owns the element from here on and deletes it with itself, so the returned pointer
    // is for filling only.
    parent->LinkEndChild(element);
    return element;
}

void appendTextElement(TiXmlElement* parent, const char* name, const std::string& text) {
    // An empty text still gives the element, so the name stays in the file.
    appendElement(parent, name)->LinkEndChild(new TiXmlText(text.c_str()));
}

void setText(TiXmlElement* element, const char* attribute, const std::string& text) {
    element->SetAttribute(attribute, text.c_str());
}

// Fills the tree from the root down, section by section. For most values the FileValue rows of a
// FilePart give name, order and holder; the methods add what rows cannot express, such as which
// list entries count and which forwarding mode applies. Reads go through the one ConfigValues v,
// so a single missing value in a written section makes build() answer false.
class ConfigWriter {
public:
    explicit ConfigWriter(Receiver& receiver) : v(receiver) {}

    // The document, or none when the model has no root name.
    bool build(TiXmlDocument& doc) {
        // The device type is read through v as well, so an unset one also counts as a missing
        // value.
        const std::string name = configRootName(v.number(DEVICE_TYPE));
        if (name.empty()) {
            return false;
        }
        TiXmlElement* root = new TiXmlElement(name.c_str());
        // Linked before it is filled, so the document owns the whole tree even when build()
        // answers false.
        doc.LinkEndChild(root);
        writeValues(appendElement(root, NETWORK_ELEMENT), FilePart::NETWORK);
        writeSatellite(appendElement(root, SATELLITE_ELEMENT));
        writeContent(appendElement(root, CONTENT_ELEMENT));
        // Asked last, because each section above may have met an unset value.
        return v.complete();
    }

private:
    // The part's values in e, from p or its entry `entry` (-1: p itself), as its rows say; a row
    // written beside the rows is written by `beside` at its place.
    template <class Beside>
    void writeValues(TiXmlElement* e, FilePart part, int entry, Beside beside) {
        for (const FileValue& row : fileValues(part)) {
            // Such a row reaches the callback without a has() test, so the callback must decide by
            // itself whether the model has the value. Calling it inside the loop keeps the
            // attributes in row order.
            if (row.written == Written::BESIDE) {
                beside(row);
            } else if (row.written == Written::ALWAYS || v.has(row.parameter)) {
                // A row marked ALWAYS gets here even for a parameter the model lacks; checked()
                // does not count that as missing.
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

    // For parts whose rows need no special handling: the empty callback writes nothing for a
    // BESIDE row. The default entry of -1 reads the parameter itself, not a list entry.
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
        // Decides between two places for the voltage: the spec element when both switches exist,
        // the control element when only HI_VOLTAGE_SWITCH does. A model with
        // POLARITY_SWITCHING_VOLTAGE alone gets neither.
        const bool bothSwitches = v.has(HI_VOLTAGE_SWITCH) && v.has(POLARITY_SWITCHING_VOLTAGE);
        writeValues(spec, FilePart::LNB_SPEC, -1, [this, spec, bothSwitches](const FileValue& row) {
            // The flags are read even where a switch is absent, and two clear flags already make a
            // pair, so the test of bothSwitches below is what keeps a pair out of such a model's
            // file.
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
                // No has() test here: the search type is written for a model without the parameter
                // too.
                setText(signal, row.name, searchType(v.number(row.parameter)));
            } else if (row.parameter == INPUT_STREAM_IDENTIFIER && v.has(ISI_ENABLE) && v.flag(ISI_ENABLE)) {
                // The stream identifier is written only while ISI_ENABLE is set; otherwise the
                // attribute is left out, not written as 0.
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
        // Only equal flags get this far: both clear give VOLTAGES_13_18, both set give null, which
        // the caller tests before it writes.
        return high ? nullptr : VOLTAGES_13_18;
    }

    static const char* searchType(int16_t control) {
        switch (control) {
        case DVBS:
            return SEARCH_DVBS;
        case DVBS2:
            return SEARCH_DVBS2;
        // Any number but the two above is written as SEARCH_AUTO, so the file does not show which
        // number it was.
        default:
            return SEARCH_AUTO;
        }
    }

    void writeContent(TiXmlElement* content) {
        writeTransportStream(appendElement(content, TRANSPORT_STREAM_ELEMENT));
        // The presence of the size parameter decides, not the size: a model whose list is empty
        // still gets the element, without children. The CAM and remap sections follow the same
        // rule.
        if (v.has(SIZE_MINI_PAT_LIST)) {
            writePATs(appendElement(content, PATS_ELEMENT));
        }
        if (v.has(SIZE_CA_PROGRAM_LIST)) {
            writeCAM(appendElement(content, CAM_ELEMENT));
        }
        if (v.has(SIZE_IP_REMAP_LIST)) {
            writeRemapTable(appendElement(content, IP_REMAP_TABLE_ELEMENT));
        }
        if (v.has(CIPHER_SABER_ITERATIONS)) {
            writeValues(appendElement(content, CIPHER_SABER_ELEMENT), FilePart::CIPHER_SABER);
        }
    }

    // Picks one of three layouts. Forwarding everything is tested first and wins over the program
    // lists, which are then neither written nor checked for unset values. Typed programs come
    // next, and the PID list with plain programs is what remains.
    void writeTransportStream(TiXmlElement* stream) {
        // The mode attribute takes its name from the FORWARD_ALL_FLAG row in each of the three
        // layouts, so the name is kept in one place.
        const char* mode = fileValue(FilePart::TRANSPORT_STREAM, FORWARD_ALL_FLAG).name;
        if (v.has(FORWARD_ALL_FLAG) && v.flag(FORWARD_ALL_FLAG)) {
            // A model without FORWARD_NULLS_FLAG counts as not forwarding nulls and gets
            // FORWARDING_ALL_MINUS_NULL.
            const bool nulls = v.has(FORWARD_NULLS_FLAG) && v.flag(FORWARD_NULLS_FLAG);
            setText(stream, mode, nulls ? FORWARDING_ALL : FORWARDING_ALL_MINUS_NULL);
            writeValues(appendElement(stream, DESTINATION_ELEMENT), FilePart::STREAM_DESTINATION);
        } else if (v.has(VPROGRAM_TYPE)) {
            setText(stream, mode, FORWARDING_BY_VPROGRAM);
            writeTypedPrograms(stream);
        } else {
            // Both writers below run whichever text is chosen; size() answers 0 for a list the
            // model lacks, so its loop is empty.
            setText(stream, mode, v.has(SIZE_PID_LIST) ? FORWARDING_SELECTED : FORWARDING_BY_PROGRAM);
            writePIDs(stream);
            writePlainPrograms(stream);
        }
    }

    // Writes the PIDs in use with their destinations, and collects in usedDestinations the bits
    // they take. The null entry at the end depends on that union, so it has to come after the
    // loop.
    void writePIDs(TiXmlElement* stream) {
        const int dests = v.size(SIZE_DESTINATION_LIST);
        uint16_t usedDestinations = 0;
        for (int i = 0; i < v.size(SIZE_PID_LIST); ++i) {
            // A slot holding NULL_PID is unused; the null entry is written separately below.
            if (v.number(PID, i) == NULL_PID) {
                continue;
            }
            TiXmlElement* entry = new TiXmlElement(PID_ELEMENT);
            // Without RAW_FORWARD_FLAG in the model, no PID counts as raw, so none has
            // destinations.
            const bool raw = v.has(RAW_FORWARD_FLAG) && v.flag(RAW_FORWARD_FLAG, i);
            writeValues(entry, FilePart::PID_ENTRY, i, [entry, raw](const FileValue& processing) {
                setText(entry, processing.name, raw ? processing.setText : processing.clearText);
            });
            // A PID that is not raw gets mask 0: it writes no destination and marks none as used,
            // whatever its stored mask holds. For a raw one, mask 0xA000 means destinations 0
            // (0x8000) and 2 (0x2000).
            const uint16_t mask = raw ? static_cast<uint16_t>(v.number(DESTINATION_MASK, i)) : 0;
            for (int d = 0; d < dests && mask != 0; ++d) {
                const uint16_t bit = FIRST_DESTINATION_BIT >> d;
                if (mask & bit) {
                    usedDestinations |= bit;
                    // The destination list is shared by all PIDs, so its entry is d, not the PID's
                    // index i.
                    writeValues(appendElement(entry, DESTINATION_ELEMENT), FilePart::PID_DESTINATION, d);
                }
            }
            // Ownership passes to the stream only here; a continue or return added after the
            // entry's creation would have to delete it first.
            stream->LinkEndChild(entry);
        }
        // Holds only when all sixteen bits are taken. With four destinations, all used, the union
        // is 0xF000, so the null entry is still written, without children.
        if (usedDestinations == ALL_DESTINATION_BITS) {
            return;
        }
        // The null entry keeps the destinations no written PID uses.
        TiXmlElement* nullEntry = appendElement(stream, PID_ELEMENT);
        const FileValue& processing = fileValue(FilePart::PID_ENTRY, RAW_FORWARD_FLAG);
        setText(nullEntry, fileValue(FilePart::PID_ENTRY, PID).name, NULL_ENTRY_NUMBER);
        // The null entry carries the raw text, as do the other entries that can have destinations.
        setText(nullEntry, processing.name, processing.setText);
        for (int d = 0; d < dests; ++d) {
            const uint16_t bit = FIRST_DESTINATION_BIT >> d;
            // A port of 0 marks a destination that is not set up, so there is nothing to keep for
            // it.
            if (!(usedDestinations & bit) && v.number(PID_DESTINATION_PORT, d) != 0) {
                writeValues(appendElement(nullEntry, DESTINATION_ELEMENT), FilePart::PID_DESTINATION, d);
            }
        }
    }

    // A program's destination is written where it has a port.
    void writePlainPrograms(TiXmlElement* stream) {
        for (int i = 0; i < v.size(SIZE_VPROGRAM_LIST); ++i) {
            // Program number 0 marks an unused slot, which leaves no element.
            if (v.number(VPROGRAM_NUMBER, i) == 0) {
                continue;
            }
            TiXmlElement* program = appendElement(stream, PROGRAM_ELEMENT);
            const bool destination = v.has(VPROGRAM_DESTINATION_PORT) && v.number(VPROGRAM_DESTINATION_PORT, i) != 0;
            // The callback is handed only the row, so the entry index i is captured to read the
            // same program's value.
            writeValues(program, FilePart::PLAIN_PROGRAM, i, [this, program, destination, i](const FileValue& row) {
                if (destination) {
                    setText(program, row.name, v.text(row.parameter, i));
                }
            });
        }
    }

    void writeTypedPrograms(TiXmlElement* stream) {
        // One PID count holds for every program; unused places in a program's row hold the null
        // PID.
        const int pids = v.size(SIZE_VPROGRAM_PID_LIST);
        // These names come from the rows, although the values are written by hand, because the
        // layout depends on the type.
        const char* type = fileValue(FilePart::TYPED_PROGRAM, VPROGRAM_TYPE).name;
        const char* number = fileValue(FilePart::TYPED_PROGRAM, VPROGRAM_NUMBER).name;
        for (int i = 0; i < v.size(SIZE_VPROGRAM_LIST); ++i) {
            const int16_t typeNumber = v.number(VPROGRAM_TYPE, i);
            // Type 0 is an unused slot. It is skipped before the element is made, so the file has
            // no trace of it.
            if (typeNumber == 0) {
                continue;
            }
            TiXmlElement* program = appendElement(stream, PROGRAM_ELEMENT);
            setText(program, type, v.text(VPROGRAM_TYPE, i));
            switch (typeNumber) {
            case GENERIC_MPE:
                // The program's number is a PID, in the element that holds a PID.
                appendTextElement(program, fileValue(FilePart::PROGRAM_PIDS, VPROGRAM_PID).name,
                                  v.text(VPROGRAM_NUMBER, i));
                break;
            case GENERIC_PID:
                writeValues(appendElement(program, DESTINATION_ELEMENT), FilePart::PROGRAM_DESTINATION, i);
                writeProgramPIDs(program, FilePart::PROGRAM_PIDS, i, pids);
                break;
            case VIDEO_STREAM:
                appendTextElement(program, number, v.text(VPROGRAM_NUMBER, i));
                writeValues(appendElement(program, DESTINATION_ELEMENT), FilePart::PROGRAM_DESTINATION, i);
                writeValues(appendElement(program, FLAGS_ELEMENT), FilePart::PROGRAM_FLAGS, i);
                writeProgramPIDs(program, FilePart::AUDIO_PIDS, i, pids);
                break;
            case DATA_STREAM:
                appendTextElement(program, number, v.text(VPROGRAM_NUMBER, i));
                break;
            // A type this switch does not know keeps its element with the type attribute alone.
            default:
                break;
            }
        }
    }

    // The PIDs of entry i but the null PID, each an element of the part's one row.
    void writeProgramPIDs(TiXmlElement* program, FilePart part, int i, int pids) {
        const char* name = fileValue(part, VPROGRAM_PID).name;
        for (int j = 0; j < pids; ++j) {
            // The comparison reads through v, so an unset PID marks the save as incomplete.
            if (v.number(VPROGRAM_PID, i, j) != NULL_PID) {
                appendTextElement(program, name, v.text(VPROGRAM_PID, i, j));
            }
        }
    }

    void writePATs(TiXmlElement* pats) {
        for (int i = 0; i < v.size(SIZE_MINI_PAT_LIST); ++i) {
            // Unused slots have program number 0. The file holds no slot index, so the entries
            // written close up over the gaps.
            if (v.number(PROGRAM_NUMBER, i) != 0) {
                writeValues(appendElement(pats, PAT_ELEMENT), FilePart::PAT, i);
            }
        }
    }

    void writeCAM(TiXmlElement* cam) {
        writeValues(cam, FilePart::CAM);
        for (int i = 0; i < v.size(SIZE_CA_PROGRAM_LIST); ++i) {
            // Same rule as for the PATs: number 0 is an unused slot.
            if (v.number(CA_PROGRAM_NUMBER, i) != 0) {
                writeValues(appendElement(cam, CAM_PROGRAM_ELEMENT), FilePart::CAM_PROGRAM, i);
            }
        }
    }

    void writeRemapTable(TiXmlElement* table) {
        writeValues(table, FilePart::IP_REMAP_TABLE);
        for (int i = 0; i < v.size(SIZE_IP_REMAP_LIST); ++i) {
            // An unused rule is known by this exact address text, since the list has no number to
            // test.
            if (v.text(ORIGINAL_IP, i) != "0.0.0.0") {
                writeValues(appendElement(table, IP_REMAP_RULE_ELEMENT), FilePart::IP_REMAP_RULE, i);
            }
        }
    }

    ConfigValues v;
};

}  // namespace

// Answers 0 on success and -1 for any failure: no root name, a value never read, or a file that
// could not be replaced.
int Receiver::saveConfigToXML(std::string file_path) {
    TiXmlDocument doc(file_path.c_str());
    // The tree is complete in memory before the file is touched, so a refused build leaves an
    // existing file alone. The writer is a temporary and is gone after this test; doc holds its
    // own copies of the texts.
    if (!ConfigWriter(*this).build(doc)) {
        return -1;
    }
    // A save that fails part-way leaves the file as it was, not cut short.
    return replaceFile(file_path, [&doc](FILE* file) { return doc.SaveFile(file); }) ? 0 : -1;
}
