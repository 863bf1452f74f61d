#ifndef TERMINALTEXT_H
#define TERMINALTEXT_H

#include <string>

// A receiver's text as it may be shown: control characters (C0 and DEL) become '?', so a
// name or version string can never move the cursor, clear the screen or end a CSV record.
// For output only; what is stored or sent keeps its bytes.
std::string terminalText(const std::string& text);

#endif
