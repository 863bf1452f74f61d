/*
 * Parses a menu, list or enquiry object from a byte buffer. parse reads the type tag and length,
 * then the small readers take the fields in order, each moving m_index on and failing when too few
 * bytes are left.
 */
#include "MMIMessage.h"

#include <algorithm>
#include <cstring>

namespace {

const int TAG_BYTES = 3;
const int MAX_TEXT = 255;
const unsigned char LONG_LENGTH = 0x80;
const unsigned char TWO_LENGTH_BYTES = 0x82;

}  // namespace

// The buffer is not copied, so it has to outlive the object. A null buffer or negative length
// counts as empty, and parsing then fails at the first tag.
MMIMessage::MMIMessage(const unsigned char* buffer, int length)
    : m_buffer(buffer),
      m_buffer_length(buffer == nullptr ? 0 : std::max(length, 0)),
      m_type_tag(0),
      m_length(0),
      m_index(0),
      m_item_nb(255),
      m_item_count(0),
      m_blind(false),
      m_answer_length(255) {}

bool MMIMessage::parseByte(int& value) {
    if (m_index >= m_buffer_length) {
        return false;
    }
    value = m_buffer[m_index++];
    return true;
}

bool MMIMessage::parseTag(int& tag) {
    if (m_buffer_length - m_index < TAG_BYTES) {
        return false;
    }
    tag = m_buffer[m_index] << 16 | m_buffer[m_index + 1] << 8 | m_buffer[m_index + 2];
    m_index += TAG_BYTES;
    return true;
}

// A byte below 0x80 is the length itself; 0x82 announces two bytes, so 0x82 0x01 0x2C is 300. Any
// other first byte is followed by one length byte.
bool MMIMessage::parseLength(int& length) {
    int first = 0;
    if (!parseByte(first)) {
        return false;
    }
    if ((first & LONG_LENGTH) == 0) {
        length = first;
        return true;
    }
    int high = 0, low = 0;
    if (first == TWO_LENGTH_BYTES) {
        if (!parseByte(high) || !parseByte(low)) {
            return false;
        }
        length = high << 8 | low;
        return true;
    }
    return parseByte(length);
}

std::string MMIMessage::textAt(int count) const {
    const char* from = reinterpret_cast<const char*>(m_buffer + m_index);
    return std::string(from, strnlen(from, static_cast<size_t>(std::min(count, MAX_TEXT))));
}

bool MMIMessage::parseText(std::string& text) {
    int tag = 0, length = 0;
    if (!parseTag(tag) || tag != TEXT_LAST || !parseLength(length) || length > m_buffer_length - m_index) {
        return false;
    }
    text = textAt(length);
    // The index moves by the full length even if textAt stopped at a zero byte or at 255
    // characters, so the next text starts at its own tag.
    m_index += length;
    return true;
}

bool MMIMessage::parse() {
    m_index = 0;
    if (!parseTag(m_type_tag) || !parseLength(m_length)) {
        return false;
    }
    if (m_type_tag == MENU_LAST || m_type_tag == LIST_LAST) {
        if (!parseByte(m_item_nb) || !parseText(m_title) || !parseText(m_subtitle) || !parseText(m_bottom)) {
            return false;
        }
        for (m_item_count = 0; m_item_count < m_item_nb && m_item_count < MAX_ITEMS; ++m_item_count) {
            if (!parseText(m_items[m_item_count])) {
                break;
            }
        }
        // A broken item ends the list without failing the parse, and the count is set to the items
        // actually read.
        m_item_nb = m_item_count;
        return true;
    }
    if (m_type_tag == ENQ) {
        int flags = 0;
        if (!parseByte(flags) || !parseByte(m_answer_length)) {
            return false;
        }
        m_blind = (flags & 1) != 0;
        // The two bytes already read are part of m_length: 12 leaves 10 for the question, cut to
        // what the buffer holds.
        m_question = textAt(std::min(std::max(m_length - 2, 0), m_buffer_length - m_index));
        return true;
    }
    return false;
}
