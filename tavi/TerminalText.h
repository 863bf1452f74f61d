#ifndef TERMINALTEXT_H
#define TERMINALTEXT_H

#include <string>

// A text from outside (a receiver's name or version, a typed argument, a file name) as it may
// be shown: every control character becomes '?', so that it can never move the cursor, clear
// the screen, colour the terminal or end a CSV record. Controls are C0, DEL and C1: U+0080 to
// U+009F written in UTF-8, and the bytes 0x80 to 0x9F outside a valid UTF-8 sequence, which an
// 8-bit terminal takes as C1 (0x9B opens a control sequence). Every other byte is kept.
// For output only; what is stored or sent keeps its bytes.
std::string terminalText(const std::string& text);

#endif
