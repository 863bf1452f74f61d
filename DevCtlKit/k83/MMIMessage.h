#ifndef MMIMESSAGE_H
#define MMIMESSAGE_H

#include <string>

// A reader of one MMI object of a CAM (EN 50221): a menu, a list or an enquiry, with its texts.
// It is bound to a buffer it does not own and never reads past the given length. A tag is three
// bytes, big-endian; a length is one byte below 0x80, 0x82 and two bytes, or any other byte with
// bit 7 set and one byte after it.
class MMIMessage {
public:
    static constexpr int MENU_LAST = 0x9F8809;
    static constexpr int LIST_LAST = 0x9F880C;
    static constexpr int ENQ = 0x9F8807;
    static constexpr int TEXT_LAST = 0x9F8803;
    static constexpr int MAX_ITEMS = 256;

    MMIMessage(const unsigned char* buffer, int length);

    // False for an object that is neither menu, list nor enquiry, or a menu or list whose
    // title, subtitle or bottom text does not read; an item that does not read ends the items.
    bool parse();

    int type() const { return m_type_tag; }
    int itemCount() const { return m_item_nb; }
    bool blind() const { return m_blind; }
    int answerLength() const { return m_answer_length; }
    const std::string& title() const { return m_title; }
    const std::string& subtitle() const { return m_subtitle; }
    const std::string& bottom() const { return m_bottom; }
    // REQUIRES: 0 <= i < itemCount().
    const std::string& item(int i) const { return m_items[i]; }
    const std::string& question() const { return m_question; }

private:
    // Each answers false, reading nothing more, where its element would pass the buffer's end.
    bool parseTag(int& tag);
    bool parseLength(int& length);
    bool parseText(std::string& text);
    bool parseByte(int& value);
    // At most 255 characters of count bytes at the read position, cut at the first zero.
    std::string textAt(int count) const;

    const unsigned char* m_buffer;
    int m_buffer_length;
    int m_type_tag;
    int m_length;
    int m_index;
    int m_item_nb;
    int m_item_count;
    std::string m_title;
    std::string m_subtitle;
    std::string m_bottom;
    std::string m_items[MAX_ITEMS];
    bool m_blind;
    int m_answer_length;
    std::string m_question;
};

#endif
