#ifndef STATUSPACKETBYTES_H
#define STATUSPACKETBYTES_H

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "ReceiverParameter.h"

// A status packet as a receiver sends it, built byte by byte at its wire offsets. The bytes
// live in a heap block of exactly the packet's size, so a decoder that reads past the end
// trips AddressSanitizer.
class StatusPacketBytes {
public:
    explicit StatusPacketBytes(size_t size) : bytes(size, 0) {}

    StatusPacketBytes& byte(size_t offset, unsigned value) {
        bytes.at(offset) = static_cast<unsigned char>(value);
        return *this;
    }
    // Big-endian, as every multi-byte field travels.
    StatusPacketBytes& word(size_t offset, unsigned value) {
        return byte(offset, (value >> 8) & 0xFF).byte(offset + 1, value & 0xFF);
    }
    // Consecutive bytes: an address, a MAC, a mantissa.
    StatusPacketBytes& bytesAt(size_t offset, std::initializer_list<unsigned> values) {
        for (unsigned value : values) {
            byte(offset++, value);
        }
        return *this;
    }
    // Four 16-bit words in packet order.
    StatusPacketBytes& words(size_t offset, unsigned w0, unsigned w1, unsigned w2, unsigned w3) {
        return word(offset, w0).word(offset + 2, w1).word(offset + 4, w2).word(offset + 6, w3);
    }
    // The same bytes cut or zero-extended to another length.
    StatusPacketBytes resized(size_t size) const {
        StatusPacketBytes other(size);
        for (size_t i = 0; i < size && i < bytes.size(); ++i) {
            other.bytes[i] = bytes[i];
        }
        return other;
    }

    std::vector<unsigned char> bytes;
};

struct ExpectedText {
    ReceiverParameter parameter;
    const char* text;
};

inline std::vector<ReceiverParameter> everyParameter() {
    std::vector<ReceiverParameter> all;
    for (int p = ALL_PARAMETERS; p < MAX_RECEIVER_PARAM; ++p) {
        all.push_back(static_cast<ReceiverParameter>(p));
    }
    return all;
}

#endif
