// Receiver::loadConfigFromXML: a configuration file into the pending values. Nothing is sent;
// each setting is taken as far as the loading model has the parameter.

#include <tinyxml.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "ConfigFileGroup.h"
#include "ConfigFileTexts.h"
#include "ConfigFileValues.h"
#include "ConfigRootName.h"
#include "ConfigTextParse.h"
#include "ConfigTextScan.h"
#include "FileAccess.h"
#include "LibraryReport.h"
#include "NumberText.h"
#include "Receiver.h"
#include "ValueEnums.h"
#include "ValueRules.h"
#include "itoa.h"

namespace {

// What loadConfigFromXML answers for a file it does not read whole, in the order it tests them
// (0 for a file read whole); the library's report says why.
enum LoadRefusal {
    // Not opened, not a regular file, too large, too intricate, not well-formed, or with a
    // character reference no saved file holds.
    DOCUMENT_NOT_LOADED = 2,
    // The first node is no configuration's root element (configRootModel).
    NO_CONFIGURATION_ROOT = 3,
    OTHER_MODEL_GROUP = 14,
    CONTENT_MISSING = 4,
    SATELLITE_MISSING = 5,
    LNB_MISSING = 6,
    LNB_SPEC_MISSING = 7,
    LNB_CONTROL_MISSING = 8,
    SIGNAL_MISSING = 9,
    // Only where the network is loaded.
    NETWORK_MISSING = 13,
    TRANSPORT_STREAM_MISSING = 12,
    // A whole-stream forwarding mode without the stream's destination.
    STREAM_DESTINATION_MISSING = 16,
    // A value that does not fit its setting, or a required value absent.
    VALUE_REFUSED = 15,
};
// A symbol rate below the lowest rate in thousands of symbols per second is in millions.
const float LOWEST_RATE_IN_THOUSANDS = static_cast<float>(symbolRateInThousands(SYMBOL_RATE_MSPS.lowest));
const uint16_t FIRST_DESTINATION_BIT = 0x8000;
// A file's input stream identifier is matched on all of its bits.
const char EVERY_STREAM_ID_BIT[] = "255";
// TinyXML parses nested elements recursively, so a file nested deep enough exhausts the stack;
// a configuration file is six levels deep.
const int MAX_NESTING = 256;
// TinyXML looks each attribute up among those before it, so an element's attributes cost the
// square of their number; no element of the format has more than ten.
const int MAX_ATTRIBUTES = 64;
// Far beyond the largest file any model writes (about 44 KB: a KTab receiver sending every PID
// raw to every destination), yet small enough that, within the bounds above, the worst file
// loads in about 85 ms (scripts/bench-reader). Only a regular file is read, so /dev/zero or a FIFO is no file.
const size_t MAX_FILE_BYTES = 256 * 1024;

// What is wrong with a file that begins with no markup, in the words of TinyXML's descriptions.
const char BYTE_ORDER_MARK_INSIDE[] = "A byte order mark that does not begin the file";
const char TEXT_FIRST[] = "Text before the root element";

// A port's text read as the destination table reads its entries, its 16 bits unsigned.
uint16_t portNumber(const std::string& text) {
    ParameterValue port;
    port.setM_value(text);
    return static_cast<uint16_t>(port.asShort());
}

std::string decimal(int n) {
    char text[ITOA_BUFFER_SIZE];
    return itoa(n, text, 10);
}

FileRefusal refusalOf(FileRead read) {
    switch (read) {
    case FileRead::NOT_OPENED:
        return FileRefusal::NOT_OPENED;
    case FileRead::NOT_REGULAR:
        return FileRefusal::NOT_REGULAR;
    case FileRead::TOO_LARGE:
        return FileRefusal::TOO_LARGE;
    case FileRead::READ:
    case FileRead::FAILED:
        break;
    }
    return FileRefusal::NOT_READ;
}

// TinyXML's fault in the scan's text, at its place in the file as written.
void reportNotWellFormed(const TiXmlDocument& doc, const ConfigTextScan& scan) {
    if (doc.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY && scan.beginsWithText()) {
        // TinyXML says no more than that it found no document.
        const TextPlace at = scan.leadingTextPlace(doc.TabSize());
        libraryReport().fileNotWellFormed(scan.leadingTextIsByteOrderMark() ? BYTE_ORDER_MARK_INSIDE : TEXT_FIRST,
                                          at.line, at.column);
        return;
    }
    // Where TinyXML names no place (a reference it cannot read, a file that ends inside an
    // element), the scan met the fault.
    TextPlace at = {0, 0};
    if (doc.ErrorRow() > 0) {
        at = scan.placeInFile({doc.ErrorRow(), doc.ErrorCol()}, doc.TabSize());
    } else if (scan.endsUnread()) {
        at = scan.unreadPlace(doc.TabSize());
    }
    libraryReport().fileNotWellFormed(doc.ErrorDesc(), at.line, at.column);
}

// The file, read once and whole, when it is a regular file within the bounds; a refusal is named
// to the library's report.
bool readDocument(const std::string& path, std::string& text) {
    const FileRead read = readRegularFile(path, MAX_FILE_BYTES, text);
    const int error = read == FileRead::NOT_OPENED || read == FileRead::FAILED ? errno : 0;
    if (read != FileRead::READ) {
        libraryReport().fileRefused(refusalOf(read), error);
        return false;
    }
    return true;
}

// TinyXML parses the very bytes read as it would the file. A refusal is named to the library's
// report, at its place in the file as written.
bool parseDocument(const ConfigTextScan& scan, TiXmlDocument& doc) {
    if (!scan.withinLimits()) {
        libraryReport().fileRefused(FileRefusal::TOO_INTRICATE, 0);
        return false;
    }
    if (!parseConfigText(scan.parsedText(), doc)) {
        if (doc.Error()) {
            reportNotWellFormed(doc, scan);
        } else {
            libraryReport().fileRefused(FileRefusal::NOT_READ, errno);
        }
        return false;
    }
    const TextPlace at = scan.referencePlace(doc.TabSize());
    const std::string reference = ConfigFileValues::shown(scan.refusedReference());
    switch (scan.refusedReferenceKind()) {
    case ConfigTextScan::Reference::NONE_REFUSED:
        return true;
    case ConfigTextScan::Reference::OUTSIDE_ASCII:
        libraryReport().fileReferenceRefused(reference, at.line, at.column);
        break;
    case ConfigTextScan::Reference::NO_REFERENCE:
        libraryReport().fileAmpersandRefused(reference, at.line, at.column);
        break;
    }
    return false;
}

// What the document begins with, where it is no configuration's root element.
FileStart startOf(const TiXmlDocument& doc) {
    const TiXmlNode* first = doc.FirstChild();
    if (first == nullptr || first->ToElement() != nullptr) {
        return FileStart::OTHER_ELEMENT;
    }
    if (first->ToDeclaration() != nullptr) {
        return FileStart::DECLARATION;
    }
    if (first->ToComment() != nullptr) {
        return FileStart::COMMENT;
    }
    // TinyXML keeps other markup as an unknown node: its text after the '<'.
    const std::string markup = first->ToUnknown() != nullptr ? first->Value() : "";
    if (markup.compare(0, strlen("!DOCTYPE"), "!DOCTYPE") == 0) {
        return FileStart::DOCTYPE;
    }
    return markup.compare(0, 1, "?") == 0 ? FileStart::PROCESSING_INSTRUCTION : FileStart::OTHER_MARKUP;
}

// The element's first child of that name; where it has none, the report names it missing.
const TiXmlElement* requiredChild(const TiXmlElement* element, const char* name) {
    const TiXmlElement* child = element->FirstChildElement(name);
    if (child == nullptr) {
        libraryReport().fileElementMissing(ConfigFileValues::shown(element->Value()), name, "", "");
    }
    return child;
}

// The reading steps of one file, over the receiver's pending values.
class ConfigFileReader {
public:
    ConfigFileReader(Receiver& receiver, const ConfigFileValues::ContentAsWritten& contentAsWritten)
        : r(receiver), values(receiver, contentAsWritten) {}

    // The file does not carry the broadcast status port: it keeps the receiver's.
    void network(const TiXmlElement* e, const std::string& broadcastPort) {
        takeValues(e, FilePart::NETWORK);
        r.setParameter(BROADCAST_STATUS_PORT, broadcastPort);
    }

    void signal(const TiXmlElement* e) {
        takeValues(e, FilePart::SIGNAL, -1, [this, e](const FileValue& row) {
            switch (row.parameter) {
            case SYMBOL_RATE:
                symbolRate(row, e);
                break;
            case DVB_SIGNAL_TYPE_CONTROL:
                searchType(row, e);
                break;
            case TARGET_MODCOD:
                modcod(row, e);
                break;
            case INPUT_STREAM_IDENTIFIER:
                streamIdentifier(row, e);
                break;
            default:
                break;
            }
        });
    }

    // The voltages come from HiVoltageMode where it is given, else from the pair of voltages.
    void lnb(const TiXmlElement* spec, const TiXmlElement* control) {
        takeValues(spec, FilePart::LNB_SPEC);
        takeValues(control, FilePart::LNB_CONTROL);
        const FileValue& modeRow = fileValue(FilePart::LNB_CONTROL, HI_VOLTAGE_SWITCH);
        const std::string hiVoltageMode = values.text(modeRow, control);
        if (!hiVoltageMode.empty()) {
            r.setParameter(HI_VOLTAGE_SWITCH, hiVoltageMode == modeRow.setText ? "1" : "0");
            return;
        }
        static const struct {
            const char* text;
            const char* hiVoltage;
            const char* polarity;
        } PAIRS[] = {{VOLTAGES_11_15, "0", "1"}, {VOLTAGES_13_18, "0", "0"}, {VOLTAGES_12_20, "1", "0"}};
        const std::string pair =
            values.text(fileValue(FilePart::LNB_SPEC, POLARITY_SWITCHING_VOLTAGE), spec,
                        r.hasParameter(HI_VOLTAGE_SWITCH) ? HI_VOLTAGE_SWITCH : POLARITY_SWITCHING_VOLTAGE);
        for (const auto& p : PAIRS) {
            if (pair == p.text) {
                r.setParameter(HI_VOLTAGE_SWITCH, p.hiVoltage);
                r.setParameter(POLARITY_SWITCHING_VOLTAGE, p.polarity);
            }
        }
    }

    // The carrier's side of the LO.
    void satellite(const TiXmlElement* satellite) { takeValues(satellite, FilePart::SATELLITE); }

    void cam(const TiXmlElement* cam) {
        takeValues(cam, FilePart::CAM);
        takeEntries(cam, CAM_PROGRAM_ELEMENT, FilePart::CAM_PROGRAM);
    }

    void pats(const TiXmlElement* pats) { takeEntries(pats, PAT_ELEMENT, FilePart::PAT); }

    // False where the model would forward the whole stream with no destination to send it to.
    bool forwardingMode(const TiXmlElement* stream) {
        // Every model reads the mode: it also decides whether the stream destination is taken.
        const FileValue& modeRow = fileValue(FilePart::TRANSPORT_STREAM, FORWARD_ALL_FLAG);
        const std::string mode = values.textForEveryModel(modeRow, stream);
        const bool withoutNulls = mode == FORWARDING_ALL_MINUS_NULL;
        if (mode == FORWARDING_ALL || withoutNulls) {
            r.setParameter(FORWARD_ALL_FLAG, "1");
            r.setParameter(FORWARD_NULLS_FLAG, withoutNulls ? "0" : "1");
            const TiXmlElement* destination = stream->FirstChildElement(DESTINATION_ELEMENT);
            if (destination != nullptr) {
                takeValues(destination, FilePart::STREAM_DESTINATION);
            } else if (r.hasParameter(FORWARD_ALL_FLAG) && r.hasParameter(STREAM_DESTINATION_IP)) {
                // The cleared destination would go out as 0.0.0.0:0, or be refused at the write.
                libraryReport().fileElementMissing(stream->Value(), DESTINATION_ELEMENT, modeRow.name, mode);
                return false;
            }
            return true;
        }
        r.setParameter(FORWARD_ALL_FLAG, "0");
        r.setParameter(FORWARD_NULLS_FLAG, "0");
        // Only the whole-stream modes write the stream destination, yet a KRow receiver sends
        // its selected PIDs there too: the one the receiver has stays rather than going out
        // cleared.
        for (const FileValue& row : fileValues(FilePart::STREAM_DESTINATION)) {
            const ParameterValue& current = r.getParameter(row.parameter, CURRENT);
            if (current.isSet()) {
                r.setParameter(row.parameter, current.getM_value());
            }
        }
        return true;
    }

    // Every model with the PID list reads each entry's processing.
    void pids(const TiXmlElement* stream) {
        const FileValue& number = fileValue(FilePart::PID_ENTRY, PID);
        const FileValue& processing = fileValue(FilePart::PID_ENTRY, RAW_FORWARD_FLAG);
        const FileValue& ip = fileValue(FilePart::PID_DESTINATION, PID_DESTINATION_IP);
        const FileValue& port = fileValue(FilePart::PID_DESTINATION, PID_DESTINATION_PORT);
        int k = 0;
        for (const TiXmlElement* p = stream->FirstChildElement(PID_ELEMENT); p != nullptr;
             p = p->NextSiblingElement(PID_ELEMENT), ++k) {
            if (values.text(processing, p, PID) != processing.setText) {
                values.take(number, p, k);
                r.setIndexedParameter(RAW_FORWARD_FLAG, k, "0");
                continue;
            }
            if (!r.hasParameter(RAW_FORWARD_FLAG)) {
                continue;
            }
            const bool nullEntry = ConfigFileValues::textIn(number, p) == NULL_ENTRY_NUMBER;
            if (!nullEntry) {
                values.take(number, p, k);
                r.setIndexedParameter(RAW_FORWARD_FLAG, k, "1");
            }
            for (const TiXmlElement* d = p->FirstChildElement(DESTINATION_ELEMENT); d != nullptr;
                 d = d->NextSiblingElement(DESTINATION_ELEMENT)) {
                const int slot = destinationSlot(values.text(ip, d), values.text(port, d));
                if (slot >= 0 && !nullEntry) {
                    const uint16_t mask = static_cast<uint16_t>(r.getIndexedParameter(DESTINATION_MASK, k, PENDING).asShort());
                    r.setIndexedParameter(DESTINATION_MASK, k, decimal(mask | (FIRST_DESTINATION_BIT >> slot)));
                }
            }
        }
    }

    void plainPrograms(const TiXmlElement* stream) {
        const int size = listSize(SIZE_VPROGRAM_LIST);
        int k = 0;
        for (const TiXmlElement* p = stream->FirstChildElement(PROGRAM_ELEMENT); p != nullptr && k < size;
             p = p->NextSiblingElement(PROGRAM_ELEMENT), ++k) {
            takeValues(p, FilePart::PLAIN_PROGRAM, k);
        }
    }

    // Inside a program a missing child reads as one without attributes and text.
    void typedPrograms(const TiXmlElement* stream) {
        const int size = listSize(SIZE_VPROGRAM_LIST);
        const bool hasDestination = r.hasParameter(VPROGRAM_DESTINATION_PORT);
        const FileValue& typeRow = fileValue(FilePart::TYPED_PROGRAM, VPROGRAM_TYPE);
        int k = 0;
        for (const TiXmlElement* p = stream->FirstChildElement(PROGRAM_ELEMENT); p != nullptr && k < size;
             p = p->NextSiblingElement(PROGRAM_ELEMENT), ++k) {
            // The writer leaves a type without a name empty; such a program is not taken.
            const bool named = !ConfigFileValues::textIn(typeRow, p).empty();
            const int type = named ? r.stringToEnum(VPROGRAM_TYPE, values.text(typeRow, p)) : -1;
            if (type == VIDEO_STREAM && hasDestination) {
                r.setIndexedParameter(VPROGRAM_TYPE, k, decimal(type));
                values.take(fileValue(FilePart::TYPED_PROGRAM, VPROGRAM_NUMBER), p, k);
                takeValues(p->FirstChildElement(DESTINATION_ELEMENT), FilePart::PROGRAM_DESTINATION, k);
                takeValues(p->FirstChildElement(FLAGS_ELEMENT), FilePart::PROGRAM_FLAGS, k);
                programPIDs(k, p, FilePart::AUDIO_PIDS);
            } else if (type == DATA_STREAM) {
                r.setIndexedParameter(VPROGRAM_TYPE, k, decimal(type));
                values.take(fileValue(FilePart::TYPED_PROGRAM, VPROGRAM_NUMBER), p, k);
            } else if (type == GENERIC_MPE) {
                // The program's number is the PID its one PID element holds.
                r.setIndexedParameter(VPROGRAM_TYPE, k, decimal(type));
                const FileValue& pid = fileValue(FilePart::PROGRAM_PIDS, VPROGRAM_PID);
                r.setIndexedParameter(VPROGRAM_NUMBER, k,
                                      values.text(pid, ConfigFileValues::holderIn(pid, p), VPROGRAM_NUMBER));
            } else if (type == GENERIC_PID && hasDestination) {
                r.setIndexedParameter(VPROGRAM_TYPE, k, decimal(type));
                takeValues(p->FirstChildElement(DESTINATION_ELEMENT), FilePart::PROGRAM_DESTINATION, k);
                programPIDs(k, p, FilePart::PROGRAM_PIDS);
            }
        }
        for (; k < size; ++k) {
            r.setIndexedParameter(VPROGRAM_TYPE, k, "0");
        }
    }

    void remapTable(const TiXmlElement* table) {
        takeValues(table, FilePart::IP_REMAP_TABLE);
        takeEntries(table, IP_REMAP_RULE_ELEMENT, FilePart::IP_REMAP_RULE);
    }

    void cipher(const TiXmlElement* cipher) { takeValues(cipher, FilePart::CIPHER_SABER); }

    // Whether a value of the file was refused; the first one refused was named to the report.
    bool refused() const { return values.refused(); }

private:
    // The part's values in e into their parameters, or into their entries `entry` (-1: the
    // parameters themselves), as its rows say; a row taken beside the rows is taken by `beside`
    // at its place.
    template <class Beside>
    void takeValues(const TiXmlElement* e, FilePart part, int entry, Beside beside) {
        for (const FileValue& row : fileValues(part)) {
            if (row.takenBeside) {
                beside(row);
            } else {
                values.take(row, e, entry);
            }
        }
    }

    void takeValues(const TiXmlElement* e, FilePart part, int entry = -1) {
        takeValues(e, part, entry, [](const FileValue&) {});
    }

    // Each child `name` of parent in turn as entry k = 0, 1, ... of the part's values.
    void takeEntries(const TiXmlElement* parent, const char* name, FilePart part) {
        int k = 0;
        for (const TiXmlElement* e = parent->FirstChildElement(name); e != nullptr;
             e = e->NextSiblingElement(name), ++k) {
            takeValues(e, part, k);
        }
    }

    // In thousands of symbols per second; a rate below LOWEST_RATE_IN_THOUSANDS is in
    // millions. An empty or absent rate reads as 0, the automatic rate: a model without one
    // refuses an absent rate.
    void symbolRate(const FileValue& row, const TiXmlElement* e) {
        const std::string text = ConfigFileValues::textIn(row, e);
        float rate = 0.0f;
        const bool number = text.empty() || readDigitsWithFraction(text, rate);
        if (rate < LOWEST_RATE_IN_THOUSANDS) {
            rate = symbolRateInThousands(rate);
        }
        const bool automatic = r.hasParameter(AUTO_SYMBOL_RATE);
        const std::string range = "it must be " + ruleRange(row.rule) + " MSPS";
        const bool present = ConfigFileValues::holds(row, e);
        const bool checked = r.parameterWriteable(SYMBOL_RATE);
        if (checked && !present && row.required && !automatic) {
            values.refuseMissing(row, e, range);
        } else if (checked && present && !(number && acceptedSymbolRate(symbolRateInMillions(rate), automatic))) {
            values.refuse(row, e, text, automatic ? range + ", or 0 for automatic" : range);
        }
        char rateText[64];
        snprintf(rateText, sizeof rateText, "%f", rate);
        r.setParameter(SYMBOL_RATE, rateText);
    }

    // Absent, no MODCOD of its own.
    void modcod(const FileValue& row, const TiXmlElement* e) {
        if (!ConfigFileValues::holds(row, e)) {
            r.setParameter(TARGET_MODCOD, "0");
        } else if (r.hasParameter(TARGET_MODCOD)) {
            const int number = r.stringToEnum(TARGET_MODCOD, values.text(row, e));
            if (number >= 0) {
                r.setParameter(TARGET_MODCOD, decimal(number));
            }
        }
    }

    // A file's identifier filters the stream on all of its bits; absent, none filters it.
    void streamIdentifier(const FileValue& row, const TiXmlElement* e) {
        if (r.hasParameter(ISI_ENABLE)) {
            const bool isi = ConfigFileValues::holds(row, e);
            r.setParameter(ISI_ENABLE, isi ? "1" : "0");
            r.setParameter(INPUT_STREAM_IDENTIFIER, isi ? values.text(row, e) : "0");
            r.setParameter(INPUT_STREAM_IDENTIFIER_MASK, isi ? EVERY_STREAM_ID_BIT : "0");
        }
    }

    // Absent, the receiver searches for either; a text the model need not read sets nothing.
    void searchType(const FileValue& row, const TiXmlElement* e) {
        if (!ConfigFileValues::holds(row, e)) {
            r.setParameter(DVB_SIGNAL_TYPE_CONTROL, "0");
            return;
        }
        const int control = searchControl(values.text(row, e));
        if (control >= 0) {
            r.setParameter(DVB_SIGNAL_TYPE_CONTROL, decimal(control));
        }
    }

    // -1 for a text that names none.
    static int searchControl(const std::string& text) {
        if (text == SEARCH_DVBS2) {
            return DVBS2;
        }
        if (text == SEARCH_DVBS) {
            return DVBS;
        }
        return text == SEARCH_AUTO ? AUTO : -1;
    }

    int listSize(ReceiverParameter sizeParameter) {
        return r.hasParameter(sizeParameter) ? r.getParameter(sizeParameter, CURRENT).asShort() : 0;
    }

    // The slot of the destination table that holds ip:port, else the first free one, which
    // takes it; -1 when none is left. 0.0.0.0:0 is no destination and takes no slot.
    int destinationSlot(const std::string& ip, const std::string& portText) {
        const uint16_t port = portNumber(portText);
        if (ip == "0.0.0.0" && port == 0) {
            return -1;
        }
        const int slots = listSize(SIZE_DESTINATION_LIST);
        for (int d = 0; d < slots; ++d) {
            if (slotHolds(d, ip, port)) {
                return d;
            }
        }
        for (int d = 0; d < slots; ++d) {
            if (slotHolds(d, "0.0.0.0", 0)) {
                r.setIndexedParameter(PID_DESTINATION_IP, d, ip);
                r.setIndexedParameter(PID_DESTINATION_PORT, d, portText);
                return d;
            }
        }
        return -1;
    }

    bool slotHolds(int d, const std::string& ip, uint16_t port) {
        return r.getIndexedParameter(PID_DESTINATION_IP, d, PENDING).asString() == ip &&
               static_cast<uint16_t>(r.getIndexedParameter(PID_DESTINATION_PORT, d, PENDING).asShort()) == port;
    }

    // The PIDs of entry k, each element of the part's one row in turn; the null PID in the rest.
    void programPIDs(int k, const TiXmlElement* program, FilePart part) {
        const FileValue& row = fileValue(part, VPROGRAM_PID);
        const int pids = listSize(SIZE_VPROGRAM_PID_LIST);
        int j = 0;
        for (const TiXmlElement* pid = program->FirstChildElement(row.name); pid != nullptr && j < pids;
             pid = pid->NextSiblingElement(row.name), ++j) {
            r.setDblIndexedParameter(VPROGRAM_PID, k, j, values.text(row, pid));
        }
        for (; j < pids; ++j) {
            r.setDblIndexedParameter(VPROGRAM_PID, k, j, NULL_PID_TEXT);
        }
    }

    Receiver& r;
    ConfigFileValues values;
};

}  // namespace

int Receiver::loadConfigFromXML(std::string file_path, bool load_network) {
    std::string text;
    if (!readDocument(file_path, text)) {
        return DOCUMENT_NOT_LOADED;
    }
    const ConfigTextScan scan(text, MAX_NESTING, MAX_ATTRIBUTES);
    TiXmlDocument doc(file_path.c_str());
    if (!parseDocument(scan, doc)) {
        return DOCUMENT_NOT_LOADED;
    }
    const std::string broadcastPort =
        hasParameter(BROADCAST_STATUS_PORT) ? getParameter(BROADCAST_STATUS_PORT, CURRENT).asString() : "";
    clear(load_network);
    keepWhatNoFileCarries();

    const TiXmlElement* root = doc.FirstChild() != nullptr ? doc.FirstChild()->ToElement() : nullptr;
    const std::string rootName = root != nullptr ? root->Value() : "";
    const std::optional<int> fileModel = configRootModel(rootName);
    const int16_t ownModel = getParameter(DEVICE_TYPE, CURRENT).asShort();
    if (!fileModel) {
        libraryReport().fileRootMissing(startOf(doc), configRootName(ownModel));
        return NO_CONFIGURATION_ROOT;
    }
    if (configFileGroup(ownModel) != configFileGroup(*fileModel)) {
        libraryReport().fileRefused(FileRefusal::OTHER_MODEL_GROUP, 0);
        return OTHER_MODEL_GROUP;
    }

    const TiXmlElement* content = requiredChild(root, CONTENT_ELEMENT);
    if (content == nullptr) {
        return CONTENT_MISSING;
    }
    const TiXmlElement* satellite = requiredChild(root, SATELLITE_ELEMENT);
    if (satellite == nullptr) {
        return SATELLITE_MISSING;
    }
    const TiXmlElement* lnb = requiredChild(satellite, LNB_ELEMENT);
    if (lnb == nullptr) {
        return LNB_MISSING;
    }
    const TiXmlElement* spec = requiredChild(lnb, LNB_SPEC_ELEMENT);
    if (spec == nullptr) {
        return LNB_SPEC_MISSING;
    }
    const TiXmlElement* control = requiredChild(lnb, LNB_CONTROL_ELEMENT);
    if (control == nullptr) {
        return LNB_CONTROL_MISSING;
    }
    const TiXmlElement* signal = requiredChild(satellite, SIGNAL_ELEMENT);
    if (signal == nullptr) {
        return SIGNAL_MISSING;
    }

    ConfigFileReader reader(*this, [&scan, &doc](const TiXmlElement* e) {
        return scan.contentAsWritten({e->Row(), e->Column()}, doc.TabSize());
    });
    if (load_network) {
        const TiXmlElement* network = requiredChild(root, NETWORK_ELEMENT);
        if (network == nullptr) {
            return NETWORK_MISSING;
        }
        reader.network(network, broadcastPort);
    }
    reader.signal(signal);
    reader.lnb(spec, control);
    reader.satellite(satellite);
    const TiXmlElement* cam = content->FirstChildElement(CAM_ELEMENT);
    if (hasParameter(SIZE_CA_PROGRAM_LIST) && cam != nullptr) {
        reader.cam(cam);
    }
    const TiXmlElement* pats = content->FirstChildElement(PATS_ELEMENT);
    if (hasParameter(SIZE_MINI_PAT_LIST) && pats != nullptr) {
        reader.pats(pats);
    }
    const TiXmlElement* stream = requiredChild(content, TRANSPORT_STREAM_ELEMENT);
    if (stream == nullptr) {
        return TRANSPORT_STREAM_MISSING;
    }
    if (!reader.forwardingMode(stream)) {
        return STREAM_DESTINATION_MISSING;
    }
    if (hasParameter(SIZE_PID_LIST)) {
        reader.pids(stream);
    }
    if (hasParameter(VPROGRAM_TYPE)) {
        reader.typedPrograms(stream);
    } else if (hasParameter(SIZE_VPROGRAM_LIST)) {
        reader.plainPrograms(stream);
    }
    const TiXmlElement* remap = content->FirstChildElement(IP_REMAP_TABLE_ELEMENT);
    if (hasParameter(SIZE_IP_REMAP_LIST) && remap != nullptr) {
        reader.remapTable(remap);
    }
    const TiXmlElement* cipher = content->FirstChildElement(CIPHER_SABER_ELEMENT);
    if (hasParameter(CIPHER_SABER_ITERATIONS) && cipher != nullptr) {
        reader.cipher(cipher);
    }
    return reader.refused() ? VALUE_REFUSED : 0;
}

// After a model's clear: a file never names a key file, and the fixed-key table is not in the
// format, so both stay as the receiver has them instead of going out cleared.
void Receiver::keepWhatNoFileCarries() {
    if (setParameter(CIPHER_SABER_KEY_FILE, "")) {
        dirtyFlags[CIPHER_SABER_KEY_FILE] = false;
    }
    const int keys = hasParameter(SIZE_FIXED_KEY_LIST) ? getParameter(SIZE_FIXED_KEY_LIST, CURRENT).asShort() : 0;
    for (ReceiverParameter p : {FIXED_KEY_PID, FIXED_KEY, FIXED_KEY_SIGN}) {
        if (!hasParameter(p)) {
            continue;
        }
        for (int i = 0; i < keys; ++i) {
            const ParameterValue& current = getIndexedParameter(p, i, CURRENT);
            if (current.isSet()) {
                setIndexedParameter(p, i, current.getM_value());
            }
        }
        dirtyFlags[p] = false;
    }
}
