// What a shown text keeps and what becomes '?': C0, DEL and the C1 controls, whether written in
// UTF-8 or as bare bytes, and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "TerminalText.h"

namespace {

TEST(TerminalText, ControlsBecomeQuestionMarksAndEveryOtherCharacterStays) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain name.xml", "plain name.xml"},
        {"s\x1b[31mRED", "s?[31mRED"},
        {std::string("nul\0tab\tend\n", 12), "nul?tab?end?"},
        {"del\x7f", "del?"},
        // U+009B, the 8-bit CSI in UTF-8, and the first and last C1 controls.
        {"csi\xc2\x9b" "31m", "csi?31m"},
        {"\xc2\x80|\xc2\x9f", "?|?"},
        // Bare C1 bytes outside any UTF-8 sequence: alone, after a lead byte they cannot follow,
        // in an overlong form and in a cut sequence.
        {"raw\x9b" "31m", "raw?31m"},
        {"\x85\x90", "??"},
        {"\xe0\x9b\xbf", "\xe0?\xbf"},
        {"\xc0\x9b", "\xc0?"},
        {"\xe2\x80", "\xe2?"},
        // Printable characters next to the C1 range, and longer sequences whose continuation
        // bytes fall in 0x80 to 0x9F.
        {"\xc2\xa0\xc2\xbf\xc3\xa9", "\xc2\xa0\xc2\xbf\xc3\xa9"},
        {"\xe2\x80\x9b|\xe2\x82\xac|\xf0\x9f\x98\x80", "\xe2\x80\x9b|\xe2\x82\xac|\xf0\x9f\x98\x80"},
        // Latin-1 text that is not UTF-8 keeps its printable bytes.
        {"caf\xe9 \xff", "caf\xe9 \xff"},
        // A surrogate and a code point past U+10FFFF are no valid sequence.
        {"\xed\xa0\x80", "\xed\xa0?"},
        {"\xf4\x90\x80\x80", "\xf4???"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminalText(c.text), c.shown) << testing::PrintToString(c.text);
    }
}

}  // namespace
