#ifndef CONFIGTEXTPARSE_H
#define CONFIGTEXTPARSE_H

// TinyXML's parse of a configuration file's text as the scan before it gives it
// (ConfigTextScan::parsedText), the one parse the reader makes.

#include <string>

class TiXmlDocument;

// False where TinyXML stops at a fault (doc's error says where), or, with doc holding no error,
// where the text cannot be opened as a stream (the errno says why).
bool parseConfigText(std::string text, TiXmlDocument& doc);

#endif
