#ifndef WIREFORMAT_H
#define WIREFORMAT_H

// Wire fields are big-endian; 16- and 32-bit writers and readers come in pairs.
// An IPv4 address travels as four bytes in dotted order; a MAC as six bytes, shown as
// six lower-case hex pairs joined by "-".
// Readers that walk a received buffer take its length and answer false rather than read past it.

#include <cstddef>
#include <cstdint>
#include <string>

// REQUIRES: dst has 2 (put16) or 4 (put32) writable bytes.
void put16(unsigned char* dst, uint16_t value);
void put32(unsigned char* dst, uint32_t value);
// REQUIRES: src has 2 (get16) or 4 (get32) readable bytes.
uint16_t get16(const unsigned char* src);
uint32_t get32(const unsigned char* src);

// Bounded forms: false (value untouched) when offset + width exceeds len.
bool get16(const unsigned char* buffer, size_t len, size_t offset, uint16_t& value);
bool get32(const unsigned char* buffer, size_t len, size_t offset, uint32_t& value);

// Strict dotted-decimal: exactly four parts of 1 to 3 decimal digits, each 0..255, joined by
// single dots, nothing before or after (no blanks, signs or empty parts). A leading zero is
// read as decimal, never octal: "010" is 10. out is untouched when the text is refused.
bool parseAddress(const std::string& text, unsigned char out[4]);
// Canonical dotted-decimal text of a valid address ("010.0.0.1" gives "10.0.0.1"), "" for an invalid one.
std::string canonicalAddress(const std::string& text);
// REQUIRES: dst has 4 writable bytes. Writes 0.0.0.0 and answers false for an invalid text.
bool putAddress(unsigned char* dst, const std::string& text);
// REQUIRES: dst has 4 writable bytes. The lenient form of the table writers: up to four decimal
// numbers with any one separator character between them, each byte the low 8 bits of its
// number; a part that is missing or not a number is 0. True when all four were read.
bool putAddressParts(unsigned char* dst, const std::string& text);
// REQUIRES: src has 4 readable bytes.
std::string addressText(const unsigned char* src);
// REQUIRES: src has 6 readable bytes.
std::string macText(const unsigned char* src);
// Six pairs of hex digits (either case) joined by "-", nothing else; false (out untouched) otherwise.
bool parseMac(const std::string& text, unsigned char out[6]);
// REQUIRES: out has count writable bytes. Exactly 2 * count hex digits (either case), the bytes
// in order; false (out untouched) otherwise.
bool parseHexBytes(const std::string& text, unsigned char* out, size_t count);
// The same over a C string, which it copies nowhere: for a secret's text, whose copy would stay
// behind in the heap.
bool parseHexBytes(const char* text, unsigned char* out, size_t count);

#endif
