/*
 * Converts integers, IPv4 addresses, MACs and hex text to and from the bytes of a packet. The
 * 32-bit forms are built on the 16-bit ones, and the bounded readers check the length before they
 * call the plain ones. The strict parsers check the whole text before they write, while putAddress
 * and putAddressParts write all four bytes whatever the text holds.
 */
#include "WireFormat.h"

#include <cstdio>
#include <cstring>

namespace {

const int ADDRESS_SIZE = 4;
const int MAC_SIZE = 6;
const size_t MAX_ADDRESS_PART_DIGITS = 3;

bool fits(size_t len, size_t offset, size_t width) {
    // Subtracting after the first test keeps the unsigned arithmetic from wrapping, as offset +
    // width could for a huge offset.
    return offset <= len && len - offset >= width;
}

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

void put16(unsigned char* dst, uint16_t value) {
    dst[0] = static_cast<unsigned char>(value >> 8);
    dst[1] = static_cast<unsigned char>(value);
}

void put32(unsigned char* dst, uint32_t value) {
    put16(dst, static_cast<uint16_t>(value >> 16));
    put16(dst + 2, static_cast<uint16_t>(value));
}

uint16_t get16(const unsigned char* src) {
    return static_cast<uint16_t>((src[0] << 8) | src[1]);
}

uint32_t get32(const unsigned char* src) {
    // Widened before the shift: a high word of 0x8000 or more would not fit a signed int once
    // shifted.
    return (static_cast<uint32_t>(get16(src)) << 16) | get16(src + 2);
}

bool get16(const unsigned char* buffer, size_t len, size_t offset, uint16_t& value) {
    if (!fits(len, offset, 2)) {
        return false;
    }
    value = get16(buffer + offset);
    return true;
}

bool get32(const unsigned char* buffer, size_t len, size_t offset, uint32_t& value) {
    if (!fits(len, offset, 4)) {
        return false;
    }
    value = get32(buffer + offset);
    return true;
}

bool parseAddress(const std::string& text, unsigned char out[4]) {
    unsigned char parsed[ADDRESS_SIZE];
    size_t pos = 0;
    for (int part = 0; part < ADDRESS_SIZE; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') {
                return false;
            }
            ++pos;
        }
        size_t start = pos;
        unsigned value = 0;
        // The digit limit keeps value at 999 or less. A fourth digit stays unread and fails the
        // dot or end test that follows.
        while (pos < text.size() && isDecimalDigit(text[pos]) && pos - start < MAX_ADDRESS_PART_DIGITS) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
        }
        if (pos == start || value > 255) {
            return false;
        }
        parsed[part] = static_cast<unsigned char>(value);
    }
    if (pos != text.size()) {
        return false;
    }
    memcpy(out, parsed, ADDRESS_SIZE);
    return true;
}

std::string canonicalAddress(const std::string& text) {
    unsigned char bytes[ADDRESS_SIZE];
    return parseAddress(text, bytes) ? addressText(bytes) : std::string();
}

bool putAddress(unsigned char* dst, const std::string& text) {
    if (parseAddress(text, dst)) {
        return true;
    }
    // parseAddress leaves dst as it was on a refusal, so old bytes would stay without this.
    memset(dst, 0, ADDRESS_SIZE);
    return false;
}

bool putAddressParts(unsigned char* dst, const std::string& text) {
    int parts[ADDRESS_SIZE] = {};
    char separators[ADDRESS_SIZE - 1];
    int read = sscanf(text.c_str(), "%d%c%d%c%d%c%d", &parts[0], &separators[0], &parts[1], &separators[1],
                      &parts[2], &separators[2], &parts[3]);
    for (int i = 0; i < ADDRESS_SIZE; ++i) {
        dst[i] = static_cast<unsigned char>(parts[i]);
    }
    return read == 2 * ADDRESS_SIZE - 1;
}

std::string addressText(const unsigned char* src) {
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", src[0], src[1], src[2], src[3]);
    return text;
}

std::string macText(const unsigned char* src) {
    char text[18];
    snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", src[0], src[1], src[2], src[3], src[4],
             src[5]);
    return text;
}

bool parseMac(const std::string& text, unsigned char out[6]) {
    const size_t MAC_TEXT_SIZE = 3 * MAC_SIZE - 1;
    if (text.size() != MAC_TEXT_SIZE) {
        return false;
    }
    std::string digits;
    for (size_t pos = 0; pos < MAC_TEXT_SIZE; pos += 3) {
        // Pairs start at 0, 3, up to 15. The last has no separator after it, which the bound
        // allows for.
        if (pos + 2 < MAC_TEXT_SIZE && text[pos + 2] != '-') {
            return false;
        }
        digits.append(text, pos, 2);
    }
    return parseHexBytes(digits, out, MAC_SIZE);
}

bool parseHexBytes(const char* text, unsigned char* out, size_t count) {
    // The terminator is no hex digit, so a short text ends the loop before anything past it is
    // read. Checking all digits first also keeps out unwritten on a refusal.
    for (size_t i = 0; i < 2 * count; ++i) {
        if (hexDigitValue(text[i]) < 0) {
            return false;
        }
    }
    if (text[2 * count] != '\0') {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<unsigned char>(hexDigitValue(text[2 * i]) << 4 | hexDigitValue(text[2 * i + 1]));
    }
    return true;
}

bool parseHexBytes(const std::string& text, unsigned char* out, size_t count) {
    // The size test also refuses a text with a NUL right after its digits, which the C string form
    // would take for the end.
    return text.size() == 2 * count && parseHexBytes(text.c_str(), out, count);
}
