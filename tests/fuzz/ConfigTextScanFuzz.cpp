// The scan before a configuration file's parse: TinyXML never nests deeper than the scan says,
// so a text the scan lets through never takes the parse past the reader's bound; TinyXML, given
// the scan's text, meets a fault where it meets it in the text as written; where it names no place
// for one, it stops where the scan says; and each '&' the scan refuses TinyXML drops.
#include <tinyxml.h>

#include <cstdlib>
#include <string>

#include "ConfigTextParse.h"
#include "ConfigTextScan.h"
#include "FuzzInput.h"
#include "support/ParsedXmlDepth.h"
#include "support/ScanFaults.h"

namespace {

const int MAX_NESTING = 256;
const int MAX_ATTRIBUTES = 64;
const char BYTE_ORDER_MARK[] = "\xef\xbb\xbf";

bool faultPlacedAsWritten(const std::string& text, const ConfigTextScan& scan) {
    TiXmlDocument asWritten;
    TiXmlDocument parsed;
    parseConfigText(text.compare(0, 3, BYTE_ORDER_MARK) == 0 ? text.substr(3) : text, asWritten);
    parseConfigText(scan.parsedText(), parsed);
    if (parsed.ErrorId() != asWritten.ErrorId()) {
        return false;
    }
    if (asWritten.ErrorRow() == 0) {
        return true;
    }
    const TextPlace place = scan.placeInFile({parsed.ErrorRow(), parsed.ErrorCol()}, parsed.TabSize());
    return place.line == asWritten.ErrorRow() && place.column == asWritten.ErrorCol();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ConfigTextScan scan(text, MAX_NESTING, MAX_ATTRIBUTES);
    bool whole = false;
    if (scan.withinLimits() && parsedXmlDepth(scan.parsedText(), whole) > scan.deepest()) {
        abort();
    }
    if (scan.withinLimits() && !faultPlacedAsWritten(text, scan)) {
        abort();
    }
    const std::string asWritten = text.compare(0, 3, BYTE_ORDER_MARK) == 0 ? text.substr(3) : text;
    if (scan.withinLimits() &&
        !(unplacedFaultWhereTheScanStops(asWritten, scan) && refusedAmpersandDropped(asWritten, scan))) {
        abort();
    }
    return 0;
}
