// The scan before a configuration file's parse: TinyXML never nests deeper than the scan says,
// so a text the scan lets through never takes the parse past the reader's bound.
#include <cstdlib>
#include <string>

#include "ConfigTextScan.h"
#include "FuzzInput.h"
#include "support/ParsedXmlDepth.h"

namespace {

const int MAX_NESTING = 256;
const int MAX_ATTRIBUTES = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ConfigTextScan scan(text, MAX_NESTING, MAX_ATTRIBUTES);
    bool whole = false;
    if (scan.withinLimits() && parsedXmlDepth(scan.parsedText(), whole) > scan.deepest()) {
        abort();
    }
    return 0;
}
