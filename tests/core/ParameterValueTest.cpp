/*
 * Pins how a text parameter converts to integers, a float and a flag. Each test stores a text with
 * setM_value, directly or through valueOf, and checks what the typed getters read. Two things
 * steer a conversion: the set mark, without which the numbers read zero, and a "." in the text,
 * which sends the integer getters through rounding. The table runs one text through both signed
 * widths; the tests after it cover matching low bits, single precision, the unsigned range and the
 * flag.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "ParameterValue.h"
#include "support/CaseNames.h"

namespace {

// Storing the text also marks the value set, so the conversions read the text instead of the zero
// of an unset value.
ParameterValue valueOf(const std::string& text) {
    ParameterValue v;
    v.setM_value(text);
    return v;
}

TEST(ParameterValue, NewValueIsEmptyAndUnset) {
    ParameterValue v;
    EXPECT_FALSE(v.isSet());
    EXPECT_EQ("", v.asString());
    EXPECT_EQ("", v.getM_value());
}

TEST(ParameterValue, SetMarksSetEvenForEmptyTextAndUnsetKeepsText) {
    ParameterValue v;
    v.setM_value("");
    EXPECT_TRUE(v.isSet());
    v.setM_value("42");
    // The mark is cleared after the text is stored, because storing sets it again.
    v.setM_isSet(false);
    EXPECT_FALSE(v.isSet());
    EXPECT_EQ("42", v.asString());
    EXPECT_EQ("42", v.getM_value());
}

TEST(ParameterValue, UnsetValueConvertsToZeroWhateverItsText) {
    ParameterValue v;
    // Were the value set, this text would read 123, so the zeros below come from the cleared mark
    // alone.
    v.setM_value("123.4");
    v.setM_isSet(false);
    EXPECT_EQ(0, v.asShort());
    EXPECT_EQ(0, v.asLong());
    EXPECT_EQ(0u, v.asUI64());
    EXPECT_EQ(0.0, v.asFloat());
    EXPECT_FALSE(v.asFlag());
}

// One number is cut to two widths: 65537 keeps 1 in 16 bits and stays 65537 in 32.
struct IntegerCase {
    const char* text;
    int16_t asShort;
    int32_t asLong;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IntegerCase.
void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParameterValueIntegers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParameterValueIntegers, ConvertAsTheReceiversToolsDo) {
    const IntegerCase& c = GetParam();
    ParameterValue v = valueOf(c.text);
    EXPECT_EQ(c.asShort, v.asShort()) << c.text;
    EXPECT_EQ(c.asLong, v.asLong()) << c.text;
}

// For example, -12.7 plus one half is -12.2, cut to -12. For -2147483649 the low 32 bits are
// 0x7FFFFFFF and the low 16 are 0xFFFF, hence 2147483647 and -1. Saturation gives all ones below
// the sign bit at the top (-1) and all zeros at the bottom (0).
INSTANTIATE_TEST_SUITE_P(
    Table, ParameterValueIntegers,
    ::testing::Values(
        // A text with "." is rounded through single precision: add one half, cut toward zero.
        IntegerCase{"27.5", 28, 28}, IntegerCase{"-12.7", -12, -12}, IntegerCase{"-0.6", 0, 0},
        IntegerCase{"0.49", 0, 0}, IntegerCase{"192.168.1.1", 192, 192},
        // Otherwise a decimal number whose low bits are kept.
        IntegerCase{"abc", 0, 0}, IntegerCase{"No Action", 0, 0}, IntegerCase{"", 0, 0},
        IntegerCase{"65535", -1, 65535}, IntegerCase{"65536", 0, 65536}, IntegerCase{"65537", 1, 65537},
        IntegerCase{"39316", static_cast<int16_t>(0x9994), 39316}, IntegerCase{"-45", -45, -45},
        IntegerCase{"  17xyz", 17, 17}, IntegerCase{"+8", 8, 8}, IntegerCase{"4294967297", 1, 1},
        IntegerCase{"-2147483649", -1, 2147483647},
        // Beyond 64 bits the number saturates, then its low bits are kept: no undefined result.
        IntegerCase{"99999999999999999999", -1, -1}, IntegerCase{"-99999999999999999999", 0, 0},
        IntegerCase{"1e30.", -1, -1}, IntegerCase{"-1e30.", 0, 0}, IntegerCase{"inf.", -1, -1},
        IntegerCase{"nan.", 0, 0}), namedBy([](const IntegerCase& c) { return textName(c.text); }));

// 70000.4 rounds to 70000, and both texts then lose 65536 and read 4464 as a short. 3000000000 is
// exact in single precision, so the detour through float costs nothing here.
TEST(ParameterValue, RoundedTextKeepsTheSameLowBitsAsTheInteger) {
    EXPECT_EQ(valueOf("70000").asShort(), valueOf("70000.4").asShort());
    EXPECT_EQ(valueOf("-70000").asShort(), valueOf("-70000.6").asShort());
    EXPECT_EQ(valueOf("3000000000").asLong(), valueOf("3000000000.0").asLong());
}

// The expected values are floats widened to double, since 0.1f and 0.1 differ as doubles. Leading
// blanks and trailing letters are skipped, but a text that starts with letters has no number.
TEST(ParameterValue, FloatScansSinglePrecision) {
    EXPECT_DOUBLE_EQ(static_cast<double>(192.168f), valueOf("192.168.1.1").asFloat());
    EXPECT_DOUBLE_EQ(static_cast<double>(27.5f), valueOf("27.5").asFloat());
    EXPECT_DOUBLE_EQ(static_cast<double>(0.1f), valueOf(" 0.1MHz").asFloat());
    EXPECT_DOUBLE_EQ(-3.0, valueOf("-3").asFloat());
    EXPECT_EQ(0.0, valueOf("MHz 12").asFloat());
    EXPECT_EQ(0.0, valueOf("").asFloat());
}

TEST(ParameterValue, UI64ReadsTheWholeUnsignedRange) {
    EXPECT_EQ(UINT64_MAX, valueOf("18446744073709551615").asUI64());
    EXPECT_EQ(1234567890123ull, valueOf("1234567890123").asUI64());
    // Rounded as in the signed getters: 3.7 plus one half is 4.2, cut to 4.
    EXPECT_EQ(4u, valueOf("3.7").asUI64());
    EXPECT_EQ(0u, valueOf("abc").asUI64());
    // Out of range: saturates rather than wraps; a negative rounded text reads 0.
    EXPECT_EQ(UINT64_MAX, valueOf("99999999999999999999999").asUI64());
    EXPECT_EQ(UINT64_MAX, valueOf("1e30.").asUI64());
    EXPECT_EQ(0u, valueOf("-12.7").asUI64());
    EXPECT_EQ(0u, valueOf("nan.").asUI64());
}

// The flag does not round: 0.9 scans as 0 and is false, though asLong would round it to 1. Nor is
// it cut to 32 bits: 4294967296 has 32 zero low bits and is still true.
TEST(ParameterValue, FlagIsTheScannedIntegerNotZero) {
    EXPECT_TRUE(valueOf("2").asFlag());
    EXPECT_TRUE(valueOf("1").asFlag());
    EXPECT_TRUE(valueOf("-1").asFlag());
    EXPECT_FALSE(valueOf("0").asFlag());
    EXPECT_FALSE(valueOf("0.9").asFlag());
    EXPECT_FALSE(valueOf("").asFlag());
    EXPECT_FALSE(valueOf("on").asFlag());
    EXPECT_TRUE(valueOf("4294967296").asFlag());
}

}  // namespace
