#ifndef SCANFAULTS_H
#define SCANFAULTS_H

// What the scan before a configuration file's parse says of the file's faults, held against
// TinyXML's own reading of the text (as the reader parses, one byte a character): TinyXML keeps
// each node it began, so the tree it leaves shows where it stopped.

#include <tinyxml.h>

#include <algorithm>
#include <string>

#include "ConfigTextParse.h"
#include "ConfigTextScan.h"

// TinyXML's tab stops, as its places count them.
inline int tinyXmlTabSize() { return TiXmlDocument().TabSize(); }

// The tree TinyXML leaves of the text, printed, and whether it met a fault that it names no place
// for (other than finding no document).
inline std::string tinyXmlTree(const std::string& text, bool& unplacedFault) {
    TiXmlDocument doc;
    parseConfigText(text, doc);
    unplacedFault = doc.Error() && doc.ErrorRow() == 0 && doc.ErrorId() != TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY;
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
}

inline std::string tinyXmlTree(const std::string& text) {
    bool unplacedFault = false;
    return tinyXmlTree(text, unplacedFault);
}

// asWritten is the scan's text without a leading byte order mark.
//
// Where TinyXML names no place for its fault, the scan names one: the end of the text as TinyXML
// reads it, or a character reference or a declaration's attribute TinyXML cannot read, no earlier
// than it stops: the text cut there leaves the same tree.
inline bool unplacedFaultWhereTheScanStops(const std::string& asWritten, const ConfigTextScan& scan) {
    bool unplacedFault = false;
    const std::string tree = tinyXmlTree(asWritten, unplacedFault);
    if (!unplacedFault) {
        return true;
    }
    if (!scan.endsUnread()) {
        return false;
    }
    const size_t end = asWritten.find('\0');
    const size_t at = offsetOf(asWritten, 0, scan.unreadPlace(tinyXmlTabSize()), tinyXmlTabSize());
    if (at >= std::min(end, asWritten.size())) {
        return at == std::min(end, asWritten.size());
    }
    return tinyXmlTree(asWritten.substr(0, at)) == tree;
}

// The '&' the scan refuses for beginning no reference is one TinyXML drops: the text without it
// leaves the same tree.
inline bool refusedAmpersandDropped(const std::string& asWritten, const ConfigTextScan& scan) {
    if (scan.refusedReferenceKind() != ConfigTextScan::Reference::NO_REFERENCE) {
        return true;
    }
    const size_t at = offsetOf(asWritten, 0, scan.referencePlace(tinyXmlTabSize()), tinyXmlTabSize());
    // A letter before it keeps the text from being empty without it, which TinyXML reads apart.
    const std::string before = asWritten.substr(0, at) + "x";
    const std::string after = asWritten.substr(at + 1);
    return asWritten.compare(at, 1, "&") == 0 && tinyXmlTree(before + after) == tinyXmlTree(before + "&" + after);
}

#endif
