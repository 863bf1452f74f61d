// Expected requests come from witness/discovery_witness.py (hashlib).
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "MessageRandom.h"
#include "DiscoverRequestMSG.h"
#include "support/CaseNames.h"

namespace {

// Reads the message as it lies in memory, two digits a byte with the high half first, so the
// comparison covers field order and any padding too.
std::string hex(const DiscoverRequestMSG& msg) {
    static const char DIGITS[] = "0123456789abcdef";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&msg);
    std::string text;
    for (size_t i = 0; i < sizeof msg; ++i) {
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 15];
    }
    return text;
}

struct RequestCase {
    uint16_t word;
    const char* bytes;
};

// Padded to four digits, so 0x00FF gives Word00FF.
std::string wordName(const RequestCase& c) {
    char name[16];
    snprintf(name, sizeof name, "Word%04X", c.word);
    return name;
}

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << wordName(c);
}

class DiscoverRequestTest : public ::testing::TestWithParam<RequestCase> {};

// For 0x1234 the text begins 800c, then 3412 for the word, and the remaining 40 digits are the
// 20-byte digest. The scripted word must be set before the request is built.
TEST_P(DiscoverRequestTest, CarriesOpcodeWordLowByteFirstAndDigestOfFirstFourBytes) {
    setMessageRandomSequence({GetParam().word});
    DiscoverRequestMSG msg;
    buildDiscoverRequest(msg);
    EXPECT_EQ(GetParam().bytes, hex(msg));
}

INSTANTIATE_TEST_SUITE_P(Witness, DiscoverRequestTest,
                         ::testing::ValuesIn(std::vector<RequestCase>{RequestCase{0x1234, "800c3412072b2d4562b8c0746171fe574f557336e687549d"},
                                           RequestCase{0x00FF, "800cff008926907aecd8276fff2adc91e4f73a307dec1836"}}),
                         namedBy(wordName));

// Skipping 8 digits drops the opcode and the word, so the last check shows that the digests
// themselves differ.
TEST(DiscoverRequest, EachRequestDrawsAFreshWord) {
    setMessageRandomSequence({1, 2});
    DiscoverRequestMSG first;
    DiscoverRequestMSG second;
    buildDiscoverRequest(first);
    buildDiscoverRequest(second);
    EXPECT_EQ(1, first.Random[0]);
    EXPECT_EQ(2, second.Random[0]);
    EXPECT_NE(hex(first).substr(8), hex(second).substr(8));
}

}  // namespace
