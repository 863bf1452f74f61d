/*
 * Cuts a line into characters by looking only at which bytes are UTF-8 continuation bytes, so
 * malformed input still splits into pieces that can be erased and counted. Boundaries and widths
 * are judged apart: characterEnd finds where a piece stops, and decode then decides whether that
 * piece earns a code point's width or the one cell of a malformed one.
 */
#include "cli_characters.h"

#include <termios.h>
#include <unistd.h>

#include "cli_display_width.h"

namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The code point that the bytes from `from` up to `to` encode, when they are exactly one
// well-formed UTF-8 sequence (no overlong form, no surrogate, none above U+10FFFF).
bool decode(const char* line, size_t from, size_t to, char32_t& c)
{
    // For E2 82 AC the lead leaves 0x02, and the two continuation bytes make it 0x82 and then
    // 0x20AC, which is above `least` (0x800) and so accepted.
    const unsigned char lead = static_cast<unsigned char>(line[from]);
    size_t length;
    char32_t least;
    if (lead < 0x80) {
        length = 1;
        least = 0;
        c = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
        least = 0x80;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        least = 0x800;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        least = 0x10000;
        c = lead & 0x07;
    } else {
        return false;
    }
    if (to - from != length) {
        return false;
    }
    for (size_t at = from + 1; at < to; ++at) {
        if (!isContinuationByte(line[at])) {
            return false;
        }
        c = (c << 6) | (static_cast<unsigned char>(line[at]) & 0x3F);
    }
    return c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

}  // namespace

// Where tcgetattr fails, as on a pipe, the answer is false and each byte counts as a character.
bool cli_input_is_utf8()
{
    struct termios settings;
    return tcgetattr(STDIN_FILENO, &settings) == 0 && (settings.c_iflag & IUTF8);
}

// For 61 C3 A9 and length 3 this steps over A9, stops at C3 and answers 1; length 0 stays 0.
size_t withoutLastCharacter(const char* line, size_t length, bool utf8)
{
    while (length > 0) {
        --length;
        if (!utf8 || !isContinuationByte(line[length])) {
            break;
        }
    }
    return length;
}

size_t characterEnd(const char* line, size_t length, size_t at, bool utf8)
{
    // Stepping once before the test guarantees progress, even when `at` is on a continuation byte.
    ++at;
    while (utf8 && at < length && isContinuationByte(line[at])) {
        ++at;
    }
    return at;
}

size_t characterLength(char lead, bool utf8)
{
    const unsigned char byte = static_cast<unsigned char>(lead);
    if (!utf8 || byte < 0xC0) {
        return 1;
    }
    return byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

size_t characterCells(const char* line, size_t from, size_t to, bool utf8)
{
    char32_t c;
    if (!utf8 || !decode(line, from, to, c)) {
        return 1;
    }
    return size_t(displayWidth(c));
}

size_t cellCount(const char* line, size_t from, size_t to, bool utf8)
{
    if (!utf8) {
        return to - from;
    }
    size_t count = 0;
    size_t at = from;
    // A continuation byte at `from` belongs to a character that starts before it.
    while (at < to && at > 0 && isContinuationByte(line[at])) {
        ++at;
    }
    while (at < to) {
        const size_t end = characterEnd(line, to, at, utf8);
        count += characterCells(line, at, end, utf8);
        at = end;
    }
    return count;
}
