// The MMI object reader: menus, lists and enquiries as a CAM sends them, and objects that end
// early or lie about their lengths.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "k83/MMIMessage.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Encodes one text object: the tag 9F 88 03, a single length byte, then the characters, so "One"
// becomes 9F 88 03 03 4F 6E 65. Strings must stay under 128 characters, since a length byte from
// 0x80 up introduces the longer forms.
Bytes text(const std::string& s) {
    Bytes t = {0x9F, 0x88, 0x03, static_cast<unsigned char>(s.size())};
    t.insert(t.end(), s.begin(), s.end());
    return t;
}

// Wraps a choice count and text objects into one object, with tagLow 0x09 for a menu and 0x0C for
// a list. The count is written as given and never checked against texts, which lets tests claim
// more or fewer items than they supply.
Bytes menu(unsigned tagLow, unsigned char choices, const std::vector<std::string>& texts) {
    Bytes body = {choices};
    for (const std::string& s : texts) {
        Bytes t = text(s);
        body.insert(body.end(), t.begin(), t.end());
    }
    // 0x81 announces one length byte, so the body may reach 255 bytes; a longer one would be cut
    // by the cast and state a wrong length.
    Bytes object = {0x9F, 0x88, static_cast<unsigned char>(tagLow), 0x81, static_cast<unsigned char>(body.size())};
    object.insert(object.end(), body.begin(), body.end());
    return object;
}

// The object's length in each of its forms; the reader reads the length and goes on after it.
TEST(MMIMessageTest, LengthForms) {
    // The number beside each form only labels failures. The first three lengths, 32, 200 and 256,
    // exceed the five bytes that follow, so the reader has to stop at the buffer's end instead of
    // trusting them.
    const std::vector<std::pair<Bytes, int>> forms = {
        {{0x20}, 32}, {{0x81, 0xC8}, 200}, {{0x82, 0x01, 0x00}, 256}, {{0x83, 0x05}, 5}};
    for (const auto& form : forms) {
        Bytes object = {0x9F, 0x88, 0x07};
        object.insert(object.end(), form.first.begin(), form.first.end());
        Bytes rest = {0x01, 0x04, 'a', 'b', 'c'};
        object.insert(object.end(), rest.begin(), rest.end());
        MMIMessage message(object.data(), static_cast<int>(object.size()));
        ASSERT_TRUE(message.parse()) << form.second;
        EXPECT_EQ(message.type(), MMIMessage::ENQ);
        EXPECT_EQ(message.answerLength(), 4) << form.second;
        EXPECT_EQ(message.question(), "abc") << "never past the buffer";
    }
}

// The first three texts are title, subtitle and bottom line, and items count from zero after them,
// so item(2) is the sixth text.
TEST(MMIMessageTest, MenuAndList) {
    Bytes object = menu(0x09, 3, {"Title", "Sub", "Bottom", "One", "Two", "Three"});
    MMIMessage message(object.data(), static_cast<int>(object.size()));
    ASSERT_TRUE(message.parse());
    EXPECT_EQ(message.type(), MMIMessage::MENU_LAST);
    EXPECT_EQ(message.itemCount(), 3);
    EXPECT_EQ(message.title(), "Title");
    EXPECT_EQ(message.subtitle(), "Sub");
    EXPECT_EQ(message.bottom(), "Bottom");
    EXPECT_EQ(message.item(2), "Three");
    object = menu(0x0C, 1, {"T", "S", "B", "Only"});
    MMIMessage list(object.data(), static_cast<int>(object.size()));
    ASSERT_TRUE(list.parse());
    EXPECT_EQ(list.type(), MMIMessage::LIST_LAST);
}

// choice_nb 0xFF: as many items as read; an item that does not read ends them.
TEST(MMIMessageTest, ItemsEndWhereTheyStopReading) {
    Bytes object = menu(0x09, 0xFF, {"T", "S", "B", "One", "Two"});
    // A menu tag stands where a third text could come, so it must end the items at two.
    object.insert(object.end(), {0x9F, 0x88, 0x09, 0x00});
    MMIMessage unknown(object.data(), static_cast<int>(object.size()));
    ASSERT_TRUE(unknown.parse());
    EXPECT_EQ(unknown.itemCount(), 2);
    object = menu(0x09, 5, {"T", "S", "B", "One", "Two"});
    object.push_back(0x9F);  // a tag cut short
    MMIMessage fewer(object.data(), static_cast<int>(object.size()));
    ASSERT_TRUE(fewer.parse());
    EXPECT_EQ(fewer.itemCount(), 2);
    // A text that claims more bytes than arrived is not read.
    object = menu(0x09, 1, {"T", "S", "B"});
    // The length byte claims 127 characters but one follows. The item is dropped, yet the menu
    // itself still parses.
    object.insert(object.end(), {0x9F, 0x88, 0x03, 0x7F, 'x'});
    MMIMessage past(object.data(), static_cast<int>(object.size()));
    ASSERT_TRUE(past.parse());
    EXPECT_EQ(past.itemCount(), 0);
}

// Unlike a bad item, a fault in the tag, the length or a heading text refuses the whole object.
// The empty vector may hand over a null pointer, so the reader has to check the length before it
// reads a byte.
TEST(MMIMessageTest, RefusedObjects) {
    Bytes badSubtitle = menu(0x09, 1, {"T"});
    badSubtitle.insert(badSubtitle.end(), {0x9F, 0x88, 0x01, 0x00});
    Bytes unknownTag = {0x9F, 0x88, 0x10, 0x00};
    Bytes cutTag = {0x9F, 0x88};
    Bytes cutLength = {0x9F, 0x88, 0x07, 0x82, 0x01};
    for (const Bytes& object : {badSubtitle, unknownTag, cutTag, cutLength, Bytes{}}) {
        MMIMessage message(object.data(), static_cast<int>(object.size()));
        EXPECT_FALSE(message.parse());
    }
}

TEST(MMIMessageTest, Enquiry) {
    // The length 14 covers the flag byte, the answer length and the 12 characters of the question.
    Bytes object = {0x9F, 0x88, 0x07, 14, 0x01, 4};
    std::string question = "Enter PIN...";
    object.insert(object.end(), question.begin(), question.end());
    MMIMessage blind(object.data(), static_cast<int>(object.size()));
    ASSERT_TRUE(blind.parse());
    EXPECT_TRUE(blind.blind());
    EXPECT_EQ(blind.answerLength(), 4);
    EXPECT_EQ(blind.question(), question);
    // Index 4 is the flag byte, after three tag bytes and one length byte. 0xFE clears only the
    // lowest bit, so that bit alone must decide whether the enquiry is blind.
    object[4] = 0xFE;
    MMIMessage open(object.data(), static_cast<int>(object.size()));
    ASSERT_TRUE(open.parse());
    EXPECT_FALSE(open.blind());
}

}  // namespace
