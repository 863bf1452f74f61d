#ifndef CONFIGFILEVALUES_H
#define CONFIGFILEVALUES_H

// The values of a configuration file, one row each: the attribute (or the child element whose
// text) holds it, the parameter it carries, its rule, whether a file must hold it, and how the
// writer writes it. The writer writes each element's rows in their order and the reader takes
// them back; a value that is not one parameter's plain text has a row for its name and rule,
// and code of its own beside the rows.
//
// A number must be the whole text, in the form the writer writes it (decimal digits, a real
// number with an optional fraction), within its wire field and the range of the switch that
// sets the same value; an address must be dotted decimal; a name must be one the writer writes,
// exactly. Anything else would reach the receiver cut to its field or taken as another setting,
// so the file is refused instead.

#include <functional>
#include <string>
#include <utility>

#include "ReceiverParameter.h"
#include "ValueRules.h"

class Receiver;
class TiXmlElement;

// The elements that hold other elements or several values; an element that holds one text is
// named by its row.
constexpr char NETWORK_ELEMENT[] = "NETWORK";
constexpr char SATELLITE_ELEMENT[] = "SATELLITE";
constexpr char SIGNAL_ELEMENT[] = "SIGNAL";
constexpr char LNB_ELEMENT[] = "LNB";
constexpr char LNB_SPEC_ELEMENT[] = "LNBSpec";
constexpr char LNB_CONTROL_ELEMENT[] = "LNBControl";
constexpr char CONTENT_ELEMENT[] = "CONTENT";
constexpr char TRANSPORT_STREAM_ELEMENT[] = "TRANSPORT_STREAM";
constexpr char DESTINATION_ELEMENT[] = "DESTINATION";
constexpr char PID_ELEMENT[] = "PID";
constexpr char PROGRAM_ELEMENT[] = "PROGRAM";
constexpr char FLAGS_ELEMENT[] = "FLAGS";
constexpr char PATS_ELEMENT[] = "PATS";
constexpr char PAT_ELEMENT[] = "PAT";
constexpr char CAM_ELEMENT[] = "CAM";
constexpr char CAM_PROGRAM_ELEMENT[] = "Program";
constexpr char IP_REMAP_TABLE_ELEMENT[] = "IP_REMAP_TABLE";
constexpr char IP_REMAP_RULE_ELEMENT[] = "IP_Remap_Rule";
constexpr char CIPHER_SABER_ELEMENT[] = "CIPHER_SABER";
// The attributes several elements have.
constexpr char NUMBER_ATTRIBUTE[] = "Number";
constexpr char IP_ADDRESS_ATTRIBUTE[] = "IPAddress";
constexpr char PORT_ATTRIBUTE[] = "Port";
constexpr char TTL_ATTRIBUTE[] = "TTL";

// Where a row's value stands: an element in its place, since a DESTINATION or a PROGRAM carries
// other parameters in each.
enum class FilePart {
    NETWORK,
    SATELLITE,
    SIGNAL,
    LNB_SPEC,
    LNB_CONTROL,
    TRANSPORT_STREAM,
    STREAM_DESTINATION,
    PID_ENTRY,
    PID_DESTINATION,
    PLAIN_PROGRAM,
    TYPED_PROGRAM,
    PROGRAM_DESTINATION,
    PROGRAM_FLAGS,
    PROGRAM_PIDS,
    AUDIO_PIDS,
    PAT,
    CAM,
    CAM_PROGRAM,
    IP_REMAP_TABLE,
    IP_REMAP_RULE,
    CIPHER_SABER,
};

// How the writer writes a value from its parameter's current value, and the reader takes it back.
enum class FileText {
    CURRENT,  // the current text, taken back as it stands
    NAME,     // the current text, one of the parameter's value names, taken back as its number
    FLAG,     // the flag's set or clear text, taken back as "1" for the set text and "0" else
};

// When the writer writes a value.
enum class Written {
    ALWAYS,     // with its element, in the empty or clear form where the model lacks the parameter
    MODEL_HAS,  // when the model has the parameter
    BESIDE,     // by code of its own
};

// What holds a value in its element.
enum class Holder {
    ATTRIBUTE,   // the attribute of the row's name
    CHILD_TEXT,  // the text of the child element of the row's name
};

// A flag's texts, set and clear, and the rule that takes them.
struct FlagTexts {
    const char* set;
    const char* clear;
    ValueRule rule;
};

struct FileValue {
    const char* name;
    Holder holder;
    ReceiverParameter parameter;
    ValueRule rule;
    bool checked;  // whether a present text must pass the rule, where the model has the parameter
    FileText text;
    const char* setText;    // FLAG only
    const char* clearText;  // FLAG only
    Written written;
    bool takenBeside;  // read by code of its own
    // What an absent value reads as; nullptr sets nothing. A required one that the model can write
    // refuses the file instead.
    const char* absent;
    bool required;
    bool emptyIsAbsent;

    constexpr FileValue named() const { return with(&FileValue::text, FileText::NAME); }
    constexpr FileValue readingAbsentAs(const char* text) const { return with(&FileValue::absent, text); }
    constexpr FileValue readingEmptyAsAbsent() const { return with(&FileValue::emptyIsAbsent, true); }
    constexpr FileValue requiredInFile() const { return with(&FileValue::required, true); }
    constexpr FileValue writtenBeside() const { return with(&FileValue::written, Written::BESIDE); }
    constexpr FileValue readBeside() const { return with(&FileValue::takenBeside, true); }
    constexpr FileValue unchecked() const { return with(&FileValue::checked, false); }
    constexpr FileValue inChildText() const { return with(&FileValue::holder, Holder::CHILD_TEXT); }

    // The row with one field changed.
    template <class T>
    constexpr FileValue with(T FileValue::*field, T value) const {
        FileValue v = *this;
        v.*field = value;
        return v;
    }
};

// A value in the attribute `name`, written as its current text.
constexpr FileValue attributeValue(const char* name, ReceiverParameter p, ValueRule rule,
                                   Written written = Written::ALWAYS) {
    return {name,    Holder::ATTRIBUTE, p,     rule, true, FileText::CURRENT, nullptr, nullptr,
            written, false,             "",    false, false};
}

// A value in the text of the child element `name`, written as its current text.
constexpr FileValue textValue(const char* name, ReceiverParameter p, ValueRule rule, Written written = Written::ALWAYS) {
    return attributeValue(name, p, rule, written).inChildText();
}

// A flag in the attribute `name`, written as its texts; an absent one is clear.
constexpr FileValue flagValue(const char* name, ReceiverParameter p, const FlagTexts& texts,
                              Written written = Written::ALWAYS) {
    FileValue v = attributeValue(name, p, texts.rule, written);
    v.text = FileText::FLAG;
    v.setText = texts.set;
    v.clearText = texts.clear;
    v.absent = texts.clear;
    return v;
}

// The rows of a part, in the order the writer writes them.
struct FileValues {
    const FileValue* first;
    const FileValue* last;
    const FileValue* begin() const { return first; }
    const FileValue* end() const { return last; }
};

FileValues fileValues(FilePart part);
// The part's row of p. REQUIRES: the part has one.
const FileValue& fileValue(FilePart part, ReceiverParameter p);

// The values of one file as one receiver reads them: each checked by its rule, the first refused
// named to the library's report.
class ConfigFileValues {
public:
    // An element's content as the file spells it, which a refusal quotes where TinyXML's text
    // of it is not what the file holds.
    using ContentAsWritten = std::function<std::string(const TiXmlElement*)>;

    ConfigFileValues(Receiver& receiver, ContentAsWritten contentAsWritten)
        : r(receiver), m_contentAsWritten(std::move(contentAsWritten)) {}

    // The element that holds the row's value in `element` (nullptr for an element the file
    // lacks): the element itself for an attribute, its first child of the row's name for a text;
    // nullptr when there is none.
    static const TiXmlElement* holderIn(const FileValue& row, const TiXmlElement* element);
    // Whether the holder (nullptr: none) holds the row's value.
    static bool holds(const FileValue& row, const TiXmlElement* holder);
    // The row's text in the holder as it stands; "" when the holder has none.
    static std::string textIn(const FileValue& row, const TiXmlElement* holder);
    // The same, refusing the file for a present text that the row's rule does not take, or for a
    // holder of a text that holds an element (quoting its content as written), where the model
    // has `checkedFor`.
    std::string text(const FileValue& row, const TiXmlElement* holder, ReceiverParameter checkedFor);
    std::string text(const FileValue& row, const TiXmlElement* holder) { return text(row, holder, row.parameter); }
    // The same for a value every model reads.
    std::string textForEveryModel(const FileValue& row, const TiXmlElement* holder);
    // Takes the row's value in `element` (nullptr: an element the file lacks) into its parameter,
    // or into its entry `entry` (-1: the parameter itself), as the row says.
    void take(const FileValue& row, const TiXmlElement* element, int entry = -1);

    // The element's text: its text children joined (CDATA is text; comments, processing
    // instructions and child elements are passed over), its white space folded as an XML reader
    // folds it: each run of blanks, tabs and line ends one blank, none at either end.
    static std::string textOf(const TiXmlElement* e);
    // Refuses the file for a text of the row's value in the holder, for the reason `fault` gives.
    // Only the first refusal is named, to the library's report.
    void refuse(const FileValue& row, const TiXmlElement* holder, const std::string& text, const std::string& fault);
    // The same for the row's value missing from `element`, which must hold it (`fault` says what
    // it must be).
    void refuseMissing(const FileValue& row, const TiXmlElement* element, const std::string& fault);
    bool refused() const { return m_refused; }

    // Why the text is no value the row may hold: a phrase such as "it must be a whole number from
    // 0 to 255"; "" when it may hold it, or the row is not checked.
    static std::string fault(const FileValue& row, const std::string& text);
    // A file's text as a message may show it: printable ASCII, every other byte '?', cut short.
    static std::string shown(const std::string& text);

private:
    Receiver& r;
    const ContentAsWritten m_contentAsWritten;
    bool m_refused = false;
};

#endif
