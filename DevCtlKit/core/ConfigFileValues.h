#ifndef CONFIGFILEVALUES_H
#define CONFIGFILEVALUES_H

// The values of a configuration file, read for one receiver. A number must be the whole text,
// in the form the writer writes it (decimal digits, a real number with an optional fraction),
// within its wire field and the range of the switch that sets the same value; an address must
// be dotted decimal; a name must be one the writer writes, exactly. Anything else would reach
// the receiver cut to its field or taken as another setting, so the file is refused instead.

#include <string>

#include "ReceiverParameter.h"

class Receiver;
class TiXmlElement;

class ConfigFileValues {
public:
    explicit ConfigFileValues(Receiver& receiver) : r(receiver) {}

    // The attribute's text, the empty text when it is absent. A present one of a parameter the
    // model has that is no value the file may hold refuses the file.
    std::string attribute(ReceiverParameter p, const TiXmlElement* e, const char* name);
    // The same for an attribute every model reads.
    std::string attribute(const TiXmlElement* e, const char* name);
    // The same for the element's text (textOf).
    std::string text(ReceiverParameter p, const TiXmlElement* e);
    // The element's text: its text children joined (CDATA is text; comments, processing
    // instructions and child elements are passed over), its white space folded as an XML reader
    // folds it: each run of blanks, tabs and line ends one blank, none at either end.
    static std::string textOf(const TiXmlElement* e);
    // Refuses the file for a text of the element's attribute (name "" for its text), for the
    // reason `fault` gives. Only the first refusal is named, to the library's report.
    void refuse(const TiXmlElement* e, const char* name, const std::string& text, const std::string& fault);
    bool refused() const { return m_refused; }

    // Why the text is no value the element's attribute ("" for its text) may hold: a phrase
    // such as "it must be a whole number from 0 to 255"; "" when it may hold it, or no rule
    // names the attribute.
    static std::string fault(const std::string& element, const std::string& attribute, const std::string& text);
    // A file's text as a message may show it: printable ASCII, every other byte '?', cut short.
    static std::string shown(const std::string& text);

private:
    void check(const TiXmlElement* e, const char* name, const std::string& text);

    Receiver& r;
    bool m_refused = false;
};

#endif
