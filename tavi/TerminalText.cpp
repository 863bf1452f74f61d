#include "TerminalText.h"

std::string terminalText(const std::string& text) {
    std::string shown(text);
    for (char& c : shown) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return shown;
}
