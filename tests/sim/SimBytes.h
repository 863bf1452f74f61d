#ifndef SIMBYTES_H
#define SIMBYTES_H

// The simulated receivers' own field access, kept apart from the library's so that a wrong
// layout cannot pass on both sides: big-endian 16- and 32-bit words, addresses as four bytes
// in dotted order. Every access is checked against the buffer's size (std::out_of_range).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SimIdentity.h"

namespace simbytes {

inline void put8(std::vector<uint8_t>& b, size_t at, uint8_t v) { b.at(at) = v; }

inline void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b.at(at + 1) = static_cast<uint8_t>(v);
    b.at(at) = static_cast<uint8_t>(v >> 8);
}

inline uint16_t get16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>((b.at(at) << 8) | b.at(at + 1));
}

inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, static_cast<uint16_t>(v >> 16));
    put16(b, at + 2, static_cast<uint16_t>(v));
}

inline uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return (static_cast<uint32_t>(get16(b, at)) << 16) | get16(b, at + 2);
}

template <size_t N>
inline void putBytes(std::vector<uint8_t>& b, size_t at, const std::array<uint8_t, N>& bytes) {
    for (size_t i = 0; i < N; ++i) {
        b.at(at + i) = bytes[i];
    }
}

template <size_t N>
inline std::array<uint8_t, N> getBytes(const std::vector<uint8_t>& b, size_t at) {
    std::array<uint8_t, N> bytes{};
    for (size_t i = 0; i < N; ++i) {
        bytes[i] = b.at(at + i);
    }
    return bytes;
}

// A 64-bit counter as four big-endian 16-bit words, least significant word first.
inline void put64WordsLowFirst(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    for (size_t word = 0; word < 4; ++word) {
        put16(b, at + 2 * word, static_cast<uint16_t>(v >> (16 * word)));
    }
}

// The same counter with its most significant word first.
inline void put64WordsHighFirst(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    for (size_t word = 0; word < 4; ++word) {
        put16(b, at + 2 * word, static_cast<uint16_t>(v >> (16 * (3 - word))));
    }
}

inline std::string dotted(const SimAddress& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

}  // namespace simbytes

#endif
