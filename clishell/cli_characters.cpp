#include "cli_characters.h"

#include <termios.h>
#include <unistd.h>

namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

bool cli_input_is_utf8()
{
    struct termios settings;
    return tcgetattr(STDIN_FILENO, &settings) == 0 && (settings.c_iflag & IUTF8);
}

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

size_t characterCount(const char* line, size_t from, size_t to, bool utf8)
{
    if (!utf8) {
        return to - from;
    }
    size_t count = 0;
    for (size_t at = from; at < to; ++at) {
        count += at == 0 || !isContinuationByte(line[at]) ? 1 : 0;
    }
    return count;
}
