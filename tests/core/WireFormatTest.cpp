/*
 * Exercises the helpers that move integers, IPv4 addresses and MACs between packet bytes and text.
 * Integers are written and read back, first without a length and then through the readers that
 * take one. Addresses, MACs and hex strings go through their parsers, and valid ones are also
 * compared with their printed form. Output buffers are filled with marker values beforehand, so a
 * refused input shows whether anything was written. The parsers leave the output alone on refusal,
 * while putAddress clears it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WireFormat.h"

namespace {

TEST(WireFormatTest, FieldsAreBigEndianAndRoundTrip) {
    unsigned char buffer[6] = {};
    // The high byte goes first: 0x1f90 becomes 1f 90. The 32-bit field starts at offset 2,
    // directly after it.
    put16(buffer, 0x1f90);
    put32(buffer + 2, 0xc0a80a01);
    const unsigned char expected[6] = {0x1f, 0x90, 0xc0, 0xa8, 0x0a, 0x01};
    EXPECT_EQ(0, memcmp(buffer, expected, sizeof buffer));
    EXPECT_EQ(get16(buffer), 0x1f90);
    EXPECT_EQ(get32(buffer + 2), 0xc0a80a01u);
    put16(buffer, 0xffff);
    EXPECT_EQ(get16(buffer), 0xffff);
}

TEST(WireFormatTest, BoundedReadersStopAtTheReceivedLength) {
    const unsigned char buffer[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    struct Case {
        size_t len;
        size_t offset;
        bool get16Ok;
        bool get32Ok;
    };
    // A read needs offset plus width within len: with 6 bytes, offset 4 leaves two, enough for
    // get16 but not for get32. At SIZE_MAX, adding the width wraps round (SIZE_MAX + 2 is 1), so a
    // check written as offset + 2 <= len would wrongly pass.
    const Case cases[] = {
        {6, 0, true, true},     {6, 2, true, true},   {6, 3, true, false}, {6, 4, true, false},
        {6, 5, false, false},   {6, 6, false, false}, {6, 7, false, false}, {0, 0, false, false},
        {6, SIZE_MAX, false, false}, {6, SIZE_MAX - 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("len " + std::to_string(c.len) + " offset " + std::to_string(c.offset));
        uint16_t v16 = 0xbeef;
        uint32_t v32 = 0xdeadbeef;
        EXPECT_EQ(get16(buffer, c.len, c.offset, v16), c.get16Ok);
        EXPECT_EQ(get32(buffer, c.len, c.offset, v32), c.get32Ok);
        // The unbounded reader runs only where the bounded one should succeed, so the test itself
        // reads nothing outside the buffer. Otherwise the marker must still be there.
        EXPECT_EQ(v16, c.get16Ok ? get16(buffer + c.offset) : 0xbeef);
        EXPECT_EQ(v32, c.get32Ok ? get32(buffer + c.offset) : 0xdeadbeefu);
    }
}

TEST(WireFormatTest, ParseAddressAcceptsStrictDottedDecimal) {
    struct Case {
        const char* text;
        unsigned char bytes[4];
        const char* canonical;
    };
    const Case cases[] = {
        {"192.168.10.1", {192, 168, 10, 1}, "192.168.10.1"},
        {"0.0.0.0", {0, 0, 0, 0}, "0.0.0.0"},
        {"255.255.255.255", {255, 255, 255, 255}, "255.255.255.255"},
        {"010.001.000.099", {10, 1, 0, 99}, "10.1.0.99"},  // decimal, never octal
        {"127.0.0.008", {127, 0, 0, 8}, "127.0.0.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        unsigned char out[4] = {};
        ASSERT_TRUE(parseAddress(c.text, out));
        EXPECT_EQ(0, memcmp(out, c.bytes, 4));
        EXPECT_EQ(canonicalAddress(c.text), c.canonical);
        EXPECT_EQ(addressText(out), c.canonical);
    }
}

TEST(WireFormatTest, ParseAddressRejectsEverythingElse) {
    // "1.2.3.0255" has a value in range but four digits in a field. 4294967297 is 2^32 + 1 and
    // would become 1 if it wrapped in 32 bits. The explicit length 8 keeps the trailing NUL in the
    // string, which a plain literal would lose.
    const std::vector<std::string> rejected = {
        "",           "1.2.3",        "1.2.3.4.5",   "1.2.3.4.",    ".1.2.3.4",    "1..2.3",
        "256.1.1.1",  "1.2.3.256",    "1.2.3.999",   "1.2.3.0255",  "1.2.3.4x",    "1.2.3.4 ",
        " 1.2.3.4",   "+1.2.3.4",     "1.-2.3.4",    "0x1.2.3.4",   "1.2.3.4\n",   "a.b.c.d",
        "1,2,3,4",    "4294967297.0.0.1", "1.2.3.4/24", std::string("1.2.3.4\0", 8),
    };
    for (const std::string& text : rejected) {
        SCOPED_TRACE("\"" + text + "\"");
        // Several texts fail only in the last field, after three good ones, so the nines show that
        // no partial address is stored.
        unsigned char out[4] = {9, 9, 9, 9};
        EXPECT_FALSE(parseAddress(text, out));
        EXPECT_EQ(out[0], 9);
        EXPECT_EQ(out[3], 9);
        EXPECT_EQ(canonicalAddress(text), "");
    }
}

TEST(WireFormatTest, PutAddressWritesZerosForAnInvalidText) {
    unsigned char dst[4] = {1, 1, 1, 1};
    EXPECT_TRUE(putAddress(dst, "10.0.0.2"));
    const unsigned char valid[4] = {10, 0, 0, 2};
    EXPECT_EQ(0, memcmp(dst, valid, 4));
    EXPECT_FALSE(putAddress(dst, "10.0.0.300"));
    const unsigned char zero[4] = {};
    EXPECT_EQ(0, memcmp(dst, zero, 4));
}

TEST(WireFormatTest, MacTextIsLowerCaseHexPairsJoinedByDashes) {
    const unsigned char mac[6] = {0x02, 0x47, 0x19, 0xab, 0x0c, 0xff};
    EXPECT_EQ(macText(mac), "02-47-19-ab-0c-ff");

    unsigned char out[6] = {};
    ASSERT_TRUE(parseMac("02-47-19-AB-0c-fF", out));
    EXPECT_EQ(0, memcmp(out, mac, 6));

    // Two of these have the right 17 characters but misplaced dashes, so checking the length alone
    // would not refuse them.
    const std::vector<std::string> rejected = {
        "", "02-47-19-ab-0c", "02-47-19-ab-0c-ff-", "02:47:19:ab:0c:ff", "02-47-19-ab-0c-fg",
        "2-47-19-ab-0c-ff0", "02-47-19-ab-0c-f", "0247-19-ab-0c-ff-",
    };
    for (const std::string& text : rejected) {
        SCOPED_TRACE("\"" + text + "\"");
        unsigned char untouched[6] = {7, 7, 7, 7, 7, 7};
        EXPECT_FALSE(parseMac(text, untouched));
        EXPECT_EQ(untouched[0], 7);
        EXPECT_EQ(untouched[5], 7);
    }
}

TEST(WireFormatTest, ParseHexBytesTakesExactlyTwoDigitsPerByte) {
    unsigned char out[3] = {};
    ASSERT_TRUE(parseHexBytes("0aFf10", out, 3));
    const unsigned char expected[3] = {0x0a, 0xff, 0x10};
    EXPECT_EQ(0, memcmp(out, expected, 3));
    // The last three have the right six characters; a number parser that skips blanks or takes an
    // 0x prefix would let two of them through.
    for (const char* text : {"0aff1", "0aff100", "0aff1g", "0x0aff", " 0aff1"}) {
        SCOPED_TRACE(text);
        unsigned char untouched[3] = {5, 5, 5};
        EXPECT_FALSE(parseHexBytes(text, untouched, 3));
        EXPECT_EQ(untouched[0], 5);
    }
}

}  // namespace
