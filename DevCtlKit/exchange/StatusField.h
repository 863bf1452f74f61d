#ifndef STATUSFIELD_H
#define STATUSFIELD_H

#include <cstddef>

#include "ReceiverParameter.h"

// A status parameter whose text comes straight from one field of a status packet. The status
// decoders keep such parameters as tables of these and compute only the rest.

enum class StatusFieldKind {
    BYTE_BITS,            // (byte >> shift) & mask, decimal
    WORD_BITS,            // (unsigned 16-bit word >> shift) & mask, decimal
    SIGNED_WORD,          // signed 16-bit word, decimal
    WORD_TENTHS,          // unsigned 16-bit word in tenths: whole units, ".d" added when not whole
    ADDRESS,              // four bytes, dotted
    COUNTER_OF_WORDS,     // 64-bit count: four 16-bit words, least significant first
    COUNTER_OF_WORDS_HIGH_FIRST,  // 64-bit count: four 16-bit words, most significant first
    MAGNITUDE,            // |signed 16-bit word|, decimal
    NOT_NEGATIVE,         // "1" when the signed 16-bit word is 0 or above, else "0"
    PROGRAM_STATUS_LIST,  // PROGRAM_STATUS_ENTRIES unsigned words picked by the index, "0" outside
};

const int PROGRAM_STATUS_ENTRIES = 16;

struct StatusField {
    ReceiverParameter parameter;
    StatusFieldKind kind;
    size_t offset;
    unsigned shift;
    unsigned mask;
};

constexpr StatusField byteField(ReceiverParameter p, size_t offset) {
    return {p, StatusFieldKind::BYTE_BITS, offset, 0, 0xFF};
}
constexpr StatusField byteBits(ReceiverParameter p, size_t offset, unsigned shift, unsigned mask) {
    return {p, StatusFieldKind::BYTE_BITS, offset, shift, mask};
}
constexpr StatusField byteBit(ReceiverParameter p, size_t offset, unsigned bit) {
    return byteBits(p, offset, bit, 1);
}
constexpr StatusField wordField(ReceiverParameter p, size_t offset) {
    return {p, StatusFieldKind::WORD_BITS, offset, 0, 0xFFFF};
}
constexpr StatusField wordBit(ReceiverParameter p, size_t offset, unsigned bit) {
    return {p, StatusFieldKind::WORD_BITS, offset, bit, 1};
}
constexpr StatusField statusField(ReceiverParameter p, StatusFieldKind kind, size_t offset) {
    return {p, kind, offset, 0, 0};
}

// The entry for p in a decoder's table, or nullptr.
template <size_t N>
const StatusField* findStatusField(const StatusField (&table)[N], ReceiverParameter p) {
    for (const StatusField& entry : table) {
        if (entry.parameter == p) {
            return &entry;
        }
    }
    return nullptr;
}

#endif
