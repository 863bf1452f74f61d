// Each number grammar takes the whole text in its own form and nothing else.
#include <gtest/gtest.h>

#include <climits>

#include "NumberText.h"

namespace {

// Pins down which texts each number reader accepts, which value it gives, and how it reports a
// number too large for its type. Readers return whether they took the text and put the number in
// an argument; the C-notation ones also set a separate out-of-range flag. The tests go from the
// strict grammars, which must match the whole text, to the reader that takes a leading number and
// ignores the rest. Each table row runs one text through the readers under test.
TEST(NumberText, EachGrammarTakesItsOwnFormsOnly) {
    const struct {
        const char* text;
        bool digits;
        bool digitsWithFraction;
        bool decimalInteger;
        bool cReal;
    } cases[] = {
        {"0", true, true, true, true},
        {"0950", true, true, true, true},
        {"27.5", false, true, false, true},
        {"27500.000000", false, true, false, true},
        {"27.", false, false, false, true},
        {".5", false, false, false, true},
        {"", false, false, false, false},
        {"-1", false, false, true, true},
        {"+1", false, false, true, true},
        {"1e3", false, false, false, true},
        {"0x10", false, false, false, true},
        {" 1", false, false, true, true},
        {"1 ", false, false, true, true},
        {"1 2", false, false, false, false},
        {"nan", false, false, false, false},
        {"inf", false, false, false, false},
        {"1e39", false, false, false, false},  // beyond single precision
        {"99999999999999999999", true, true, false, true},
        {"1,5", false, false, false, false},
    };
    for (const auto& c : cases) {
        // Only acceptance is checked in this loop, so the two float readers can share one
        // variable.
        double whole = 0;
        float real = 0;
        long integer = 0;
        EXPECT_EQ(readDigits(c.text, whole), c.digits) << c.text;
        EXPECT_EQ(readDigitsWithFraction(c.text, real), c.digitsWithFraction) << c.text;
        // Twenty nines exceed a long and are refused here, while readDigits takes them because it
        // saturates instead.
        EXPECT_EQ(readDecimalInteger(c.text, integer), c.decimalInteger) << c.text;
        EXPECT_EQ(readCReal(c.text, real), c.cReal) << c.text;
    }
}

TEST(NumberText, TheReadersGiveTheNumbers) {
    double whole = 0;
    EXPECT_TRUE(readDigits("0950", whole));
    EXPECT_EQ(whole, 950);
    EXPECT_TRUE(readDigits(std::string(40, '9'), whole));
    EXPECT_EQ(whole, 1e12);  // saturated far beyond every field
    float real = 0;
    EXPECT_TRUE(readDigitsWithFraction("27.5", real));
    // 27.5 has an exact binary form, so comparing for equality needs no tolerance.
    EXPECT_EQ(real, 27.5f);
    long integer = 0;
    EXPECT_TRUE(readDecimalInteger("010", integer));
    EXPECT_EQ(integer, 10);  // decimal, not octal
    EXPECT_TRUE(readCReal("0x10", real));
    EXPECT_EQ(real, 16.0f);
}

// The typed grammars read what the C library reads, and tell a number too large apart from a
// text that is none.
TEST(NumberText, TheCNotationReadersTellOutOfRangeApartFromMalformed) {
    const struct {
        const char* text;
        bool integer;  // a C-notation integer
        bool real;     // a C-notation real number
        bool outOfRange;
    } cases[] = {
        {"017", true, true, false},  {"0x1F", true, true, false}, {"-3 ", true, true, false},
        {"2.5", false, true, false}, {"inf", false, true, false}, {"", false, false, false},
        {"12abc", false, false, false}, {"99999999999999999999", true, true, true},
    };
    for (const auto& c : cases) {
        long integer = 0;
        double real = 0;
        // Each reader has a flag of its own because the same text can overflow one type and fit
        // the other: twenty nines are too many for a long but only about 1e20 as a double.
        bool integerOutOfRange = false;
        bool realOutOfRange = false;
        EXPECT_EQ(readCInteger(c.text, integer, integerOutOfRange), c.integer) << c.text;
        EXPECT_EQ(readCDouble(c.text, real, realOutOfRange), c.real) << c.text;
        // The table's flag speaks of the integer reading alone, and is compared only where that
        // reader took the text.
        if (c.integer) {
            EXPECT_EQ(integerOutOfRange, c.outOfRange) << c.text;
        }
    }
    long integer = 0;
    bool outOfRange = false;
    EXPECT_TRUE(readCInteger("017", integer, outOfRange));
    // The leading 0 makes it octal, 1 * 8 + 7, whereas readDecimalInteger above reads 010 as ten.
    EXPECT_EQ(integer, 15);
    double real = 0;
    // Too large for a double, whose limit is about 1.8e308, yet still taken as a number: the
    // result is true and the flag tells of the overflow.
    EXPECT_TRUE(readCDouble("1e999", real, outOfRange));
    EXPECT_TRUE(outOfRange);
}

// A switch's value among others: the number the text begins with, whatever follows it.
TEST(NumberText, TheLeadingIntegerIsTheNumberTheTextBeginsWith) {
    const struct {
        const char* text;
        bool read;
        long value;
        bool outOfRange;
    } cases[] = {
        {"12abc", true, 12, false}, {"0x1Fz", true, 31, false}, {"017", true, 15, false},
        {" -3", true, -3, false},   {"2.5", true, 2, false},    {"99999999999999999999", true, LONG_MAX, true},
        {"abc", false, 0, false},   {"", false, 0, false},      {"-", false, 0, false},
    };
    for (const auto& c : cases) {
        // Set anew for each row, so a value or flag from the row before cannot pass for this
        // one's.
        long value = 0;
        bool outOfRange = false;
        EXPECT_EQ(readLeadingCInteger(c.text, value, outOfRange), c.read) << c.text;
        // Reading stops at the first character that cannot continue the number: 0x1Fz gives 1 * 16
        // + 15 = 31, and 2.5 gives 2. A number too large is clamped to LONG_MAX and still counts
        // as read, while a text with no leading digits, such as a lone minus sign, leaves 0 and no
        // flag.
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(outOfRange, c.outOfRange) << c.text;
    }
}

}  // namespace
