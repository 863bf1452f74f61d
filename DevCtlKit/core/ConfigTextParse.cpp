#include "ConfigTextParse.h"

#include <tinyxml.h>

#include <cstdio>

bool parseConfigText(std::string text, TiXmlDocument& doc) {
    // Read as a file, TinyXML ends each line with LF alone, as it would the file.
    FILE* bytes = fmemopen(&text[0], text.size(), "rb");
    if (bytes == nullptr) {
        return false;
    }
    // Folding, TinyXML would drop the white space beside a comment inside a text; the reader folds
    // each text once its parts are joined (ConfigFileValues::textOf).
    const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    // The legacy encoding takes each byte as one character, as the scan does; in UTF-8 TinyXML
    // would take a lead byte's next bytes with it, a quote or a '<' among them.
    const bool parsed = doc.LoadFile(bytes, TIXML_ENCODING_LEGACY);
    TiXmlBase::SetCondenseWhiteSpace(condensed);
    fclose(bytes);
    return parsed;
}
