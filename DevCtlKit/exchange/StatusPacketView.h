#ifndef STATUSPACKETVIEW_H
#define STATUSPACKETVIEW_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "StatusField.h"

// Read access to one received status packet that never reaches past its received bytes.
// A field that does not lie wholly within them reads as 0 (or ""): the decoders refuse a
// packet of the wrong length before they read anything, so this is the last line of defence.
class StatusPacketView {
public:
    // REQUIRES: packet has `received` readable bytes (or is null with 0).
    StatusPacketView(const unsigned char* packet, size_t received);

    unsigned byteAt(size_t offset) const;
    uint16_t word(size_t offset) const;
    int16_t signedWord(size_t offset) const;
    std::string address(size_t offset) const;
    // Eight bytes as four big-endian 16-bit words, least significant word first ...
    uint64_t counterOfWords(size_t offset) const;
    // ... or most significant word first.
    uint64_t counterOfWordsHighFirst(size_t offset) const;
    // Eight bytes as two big-endian 32-bit halves, low half first.
    uint64_t counterOfHalves(size_t offset) const;

    // The text of a table field; index picks the entry of a PROGRAM_STATUS_LIST field only.
    std::string text(const StatusField& field, int index) const;

private:
    bool holds(size_t offset, size_t width) const;
    uint32_t longWord(size_t offset) const;

    const unsigned char* m_packet;
    size_t m_received;
};

// Status texts of real numbers: "%f" and "%.2e".
std::string fixedPointText(double value);
std::string exponentText(double value);

#endif
