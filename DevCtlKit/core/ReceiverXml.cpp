/*
 * Turns a receiver's current values into one of four XML reports. buildReport walks the parameter
 * numbers twice, first for identifiers and then for what selected() admits, so each report opens
 * with the receiver's identity. The overloads that fill a document do the work; the FILE* and path
 * overloads hand them as member pointers to printReport or saveReport, so all three outputs have
 * the same content.
 */
#include <tinyxml.h>

#include "Receiver.h"
#include "ValueNames.h"
#include "itoa.h"
#include "timestamp.h"

namespace {

// Names what the second pass of buildReport lets in; identifiers are in every report and need no
// selection.
enum class Selection { STATUS, CONFIG, DEFINITION, EVERYTHING };

bool selected(Receiver& r, ReceiverParameter p, Selection selection) {
    // The first pass has written the identifiers already, so admitting them here would put them in
    // twice.
    if (r.parameterIsIdentifier(p))
        return false;
    switch (selection) {
    case Selection::STATUS:
        return r.parameterIsStatus(p) && !r.parameterIsIndexed(p);
    case Selection::CONFIG:
        return r.parameterIsConfig(p);
    case Selection::DEFINITION:
        return r.parameterIsDefinition(p);
    case Selection::EVERYTHING:
        return !r.parameterIsIndexed(p);
    }
    return false;
}

// A receiver's text can hold bytes that XML 1.0 cannot carry even as references; the report
// shows them as '?' so that it stays well-formed.
std::string xmlSafeText(const std::string& text) {
    std::string safe = text;
    for (char& c : safe) {
        unsigned char byte = static_cast<unsigned char>(c);
        bool allowedControl = byte == '\t' || byte == '\n' || byte == '\r';
        if ((byte < 0x20 && !allowedControl) || byte >= 0x7F)
            c = '?';
    }
    return safe;
}

void appendParameter(Receiver& r, TiXmlElement* parent, ReceiverParameter p, bool onlySet) {
    const ParameterValue& value = r.getParameter(p, CURRENT);
    // Tested before the element is made, so there is nothing to free on this way out.
    if (onlySet && !value.isSet())
        return;
    TiXmlElement* element = new TiXmlElement(enumToString(ALL_PARAMETERS, p).c_str());
    element->LinkEndChild(new TiXmlText(xmlSafeText(value.asString()).c_str()));
    parent->LinkEndChild(element);
}

// CA_PROGRAM_NUMBER goes first, and VPROGRAM_NUMBER at the same index stands in where the model
// lacks it. The cast keeps large numbers positive: -25536 becomes 40000 again. 0 means no program,
// and the caller skips it.
uint16_t caProgramNumber(Receiver& r, int i) {
    if (r.hasParameter(CA_PROGRAM_NUMBER))
        return static_cast<uint16_t>(r.getIndexedParameter(CA_PROGRAM_NUMBER, i, CURRENT).asShort());
    if (r.hasParameter(VPROGRAM_NUMBER))
        return static_cast<uint16_t>(r.getIndexedParameter(VPROGRAM_NUMBER, i, CURRENT).asShort());
    return 0;
}

void appendCAProgramStates(Receiver& r, TiXmlElement* root) {
    TiXmlElement* list = new TiXmlElement("CA_PROGRAM_STATUS_LIST");
    int size = r.getParameter(SIZE_CA_PROGRAM_LIST, CURRENT).asShort();
    char number[16];
    for (int i = 0; i < size; i++) {
        const ParameterValue& state = r.getIndexedParameter(CA_PROGRAM_STATUS, i, CURRENT);
        if (!state.isSet())
            continue;
        uint16_t program = caProgramNumber(r, i);
        if (program == 0)
            continue;
        TiXmlElement* entry = new TiXmlElement("CA_PROGRAM_STATUS");
        // Skipped slots leave gaps, so the slot's own index is written: with slot 1 unused, the
        // entries carry 0 and 2.
        entry->SetAttribute("Index", i);
        TiXmlElement* programNumber = new TiXmlElement("PROGRAM_NUMBER");
        // The text node copies the digits, so one buffer can serve every round.
        programNumber->LinkEndChild(new TiXmlText(itoa(program, number, 10)));
        TiXmlElement* programStatus = new TiXmlElement("PROGRAM_STATUS");
        programStatus->LinkEndChild(new TiXmlText(xmlSafeText(state.asString()).c_str()));
        entry->LinkEndChild(programNumber);
        entry->LinkEndChild(programStatus);
        list->LinkEndChild(entry);
    }
    // The list is added even when no entry qualified, so it may be an empty element.
    root->LinkEndChild(list);
}

// The status report writes every selected value, set or not; the other reports only set ones.
void buildReport(Receiver& r, TiXmlDocument* doc, const char* rootName, Selection selection, bool stamped) {
    bool onlySet = selection != Selection::STATUS;
    TiXmlElement* root = new TiXmlElement(rootName);
    if (stamped)
        root->SetAttribute("TIME_STAMP", timestamp().c_str());
    for (int p = 0; p < MAX_RECEIVER_PARAM; p++) {
        ReceiverParameter parameter = static_cast<ReceiverParameter>(p);
        if (r.hasParameter(parameter) && r.parameterIsIdentifier(parameter))
            appendParameter(r, root, parameter, onlySet);
    }
    for (int p = 0; p < MAX_RECEIVER_PARAM; p++) {
        ReceiverParameter parameter = static_cast<ReceiverParameter>(p);
        if (r.hasParameter(parameter) && selected(r, parameter, selection))
            appendParameter(r, root, parameter, onlySet);
    }
    // The status selection leaves out indexed parameters, so the state of each program is added
    // here, with the program number it belongs to.
    if (selection == Selection::STATUS && r.hasParameter(SIZE_CA_PROGRAM_LIST) && r.hasParameter(CA_PROGRAM_STATUS))
        appendCAProgramStates(r, root);
    doc->LinkEndChild(root);
}

// The parameter's type selects the document overload when a caller passes the address of an
// overloaded name such as statusToXML.
int printReport(void (Receiver::*build)(TiXmlDocument*), Receiver& r, FILE* f) {
    TiXmlDocument doc;
    (r.*build)(&doc);
    doc.Print(f);
    return 0;
}

int saveReport(void (Receiver::*build)(TiXmlDocument*), Receiver& r, const std::string& file_path) {
    TiXmlDocument doc(file_path.c_str());
    (r.*build)(&doc);
    // SaveFile without an argument writes to the path given to the document's constructor.
    return doc.SaveFile() ? 0 : -1;
}

}  // namespace

void Receiver::statusToXML(TiXmlDocument* doc) { buildReport(*this, doc, "RECEIVER_STATUS", Selection::STATUS, true); }
int Receiver::statusToXML(FILE* f) { return printReport(&Receiver::statusToXML, *this, f); }
int Receiver::statusToXML(std::string file_path) { return saveReport(&Receiver::statusToXML, *this, file_path); }

// Not stamped, so a report of unchanged values has unchanged text.
void Receiver::configToXML(TiXmlDocument* doc) {
    buildReport(*this, doc, "RECEIVER_CONFIGURATION", Selection::CONFIG, false);
}
int Receiver::configToXML(FILE* f) { return printReport(&Receiver::configToXML, *this, f); }
int Receiver::configToXML(std::string file_path) { return saveReport(&Receiver::configToXML, *this, file_path); }

void Receiver::definitionToXML(TiXmlDocument* doc) {
    buildReport(*this, doc, "RECEIVER_DEFINITION", Selection::DEFINITION, false);
}
int Receiver::definitionToXML(FILE* f) { return printReport(&Receiver::definitionToXML, *this, f); }
int Receiver::definitionToXML(std::string file_path) {
    return saveReport(&Receiver::definitionToXML, *this, file_path);
}

void Receiver::toXML(TiXmlDocument* doc) { buildReport(*this, doc, "RECEIVER", Selection::EVERYTHING, true); }
int Receiver::toXML(FILE* f) { return printReport(&Receiver::toXML, *this, f); }
int Receiver::toXML(std::string file_path) { return saveReport(&Receiver::toXML, *this, file_path); }
