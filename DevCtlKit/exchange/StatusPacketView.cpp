/*
 * Reads fields of a received status packet by byte offset and turns them into numbers or text. The
 * packet pointer and its received length are set once in the constructor, and the readers check
 * each access against that length. text() is the table-driven entrance: the kind of a StatusField
 * selects the reader and the formatting. The view does not copy the packet, so the buffer must
 * outlive it.
 */
#include "StatusPacketView.h"

#include <cstdio>
#include <cstdlib>

#include "Tenths.h"
#include "WireFormat.h"

namespace {

std::string formatReal(const char* format, double value) {
    // The first call only measures, so a value of any magnitude fits. The text is then given one
    // extra byte for the terminator snprintf writes, and the resize removes it again.
    int length = snprintf(nullptr, 0, format, value);
    if (length < 0) {
        return "";
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    snprintf(&text[0], text.size(), format, value);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

// A null packet counts as zero bytes received, so holds refuses every field before the pointer is
// used.
StatusPacketView::StatusPacketView(const unsigned char* packet, size_t received)
    : m_packet(packet), m_received(packet != nullptr ? received : 0) {}

bool StatusPacketView::holds(size_t offset, size_t width) const {
    // Comparing the offset first keeps the subtraction from wrapping; offset + width could
    // overflow for a huge offset.
    return offset <= m_received && m_received - offset >= width;
}

unsigned StatusPacketView::byteAt(size_t offset) const {
    return holds(offset, 1) ? m_packet[offset] : 0;
}

uint16_t StatusPacketView::word(size_t offset) const {
    uint16_t value = 0;
    get16(m_packet, m_received, offset, value);
    return value;
}

int16_t StatusPacketView::signedWord(size_t offset) const {
    // Reinterprets the same 16 bits: 0xFFFF reads as -1.
    return static_cast<int16_t>(word(offset));
}

uint32_t StatusPacketView::longWord(size_t offset) const {
    uint32_t value = 0;
    get32(m_packet, m_received, offset, value);
    return value;
}

std::string StatusPacketView::address(size_t offset) const {
    return holds(offset, 4) ? addressText(m_packet + offset) : std::string();
}

uint64_t StatusPacketView::counterOfWords(size_t offset) const {
    uint64_t value = 0;
    // Starts at the last word because it is the most significant: words 5, 1, 0, 0 give 1 * 65536
    // + 5 = 65541.
    for (int i = 3; i >= 0; --i) {
        value = (value << 16) | word(offset + 2 * static_cast<size_t>(i));
    }
    return value;
}

uint64_t StatusPacketView::counterOfWordsHighFirst(size_t offset) const {
    uint64_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = (value << 16) | word(offset + 2 * i);
    }
    return value;
}

uint64_t StatusPacketView::counterOfHalves(size_t offset) const {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(longWord(offset + 4)) << 32) | longWord(offset);
}

std::string StatusPacketView::text(const StatusField& field, int index) const {
    switch (field.kind) {
    case StatusFieldKind::BYTE_BITS:
        return std::to_string((byteAt(field.offset) >> field.shift) & field.mask);
    case StatusFieldKind::WORD_BITS:
        return std::to_string((static_cast<unsigned>(word(field.offset)) >> field.shift) & field.mask);
    case StatusFieldKind::SIGNED_WORD:
        return std::to_string(signedWord(field.offset));
    case StatusFieldKind::WORD_TENTHS:
        return tenthsText(word(field.offset));
    case StatusFieldKind::ADDRESS:
        return address(field.offset);
    case StatusFieldKind::COUNTER_OF_WORDS:
        return std::to_string(counterOfWords(field.offset));
    case StatusFieldKind::COUNTER_OF_WORDS_HIGH_FIRST:
        return std::to_string(counterOfWordsHighFirst(field.offset));
    case StatusFieldKind::MAGNITUDE:
        // Widened to int first, so -32768 gives 32768, which a 16-bit signed value cannot hold.
        return std::to_string(std::abs(static_cast<int>(signedWord(field.offset))));
    case StatusFieldKind::NOT_NEGATIVE:
        return signedWord(field.offset) < 0 ? "0" : "1";
    case StatusFieldKind::PROGRAM_STATUS_LIST:
        // The index comes from the caller and is checked before the cast, where a negative one
        // would become a huge offset.
        if (index < 0 || index >= PROGRAM_STATUS_ENTRIES) {
            return "0";
        }
        return std::to_string(word(field.offset + 2 * static_cast<size_t>(index)));
    }
    return "";
}

std::string fixedPointText(double value) {
    return formatReal("%f", value);
}

std::string exponentText(double value) {
    return formatReal("%.2e", value);
}
