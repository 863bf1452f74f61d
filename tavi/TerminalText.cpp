#include "TerminalText.h"

namespace {

const char SHOWN_INSTEAD = '?';
const unsigned char DEL = 0x7F;
const unsigned char LAST_C1 = 0x9F;
// U+0080 to U+009F in UTF-8: this lead byte, then 0x80 to 0x9F.
const unsigned char C1_LEAD = 0xC2;

bool continuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence that starts at text[i], or 0 when none does (a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, a cut sequence).
size_t utf8Length(const std::string& text, size_t i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The range the second byte must lie in narrows for some leads.
    unsigned char lowest = 0x80;
    unsigned char highest = 0xBF;
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = lead == 0xE0 ? 0xA0 : lowest;
        highest = lead == 0xED ? 0x9F : highest;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = lead == 0xF0 ? 0x90 : lowest;
        highest = lead == 0xF4 ? 0x8F : highest;
    }
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    const unsigned char second = static_cast<unsigned char>(text[i + 1]);
    if (second < lowest || second > highest) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (!continuationByte(static_cast<unsigned char>(text[i + k]))) {
            return 0;
        }
    }
    return length;
}

// Whether the sequence of the given length at text[i] (0: a byte outside any valid sequence)
// is a control character.
bool isControl(const std::string& text, size_t i, size_t length) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    switch (length) {
    case 0:
        return byte <= LAST_C1;
    case 1:
        return byte < 0x20 || byte == DEL;
    default:
        return byte == C1_LEAD && static_cast<unsigned char>(text[i + 1]) <= LAST_C1;
    }
}

}  // namespace

std::string terminalText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : utf8Length(text, i);
        const size_t taken = length == 0 ? 1 : length;
        if (isControl(text, i, length)) {
            shown += SHOWN_INSTEAD;
        } else {
            shown.append(text, i, taken);
        }
        i += taken;
    }
    return shown;
}
