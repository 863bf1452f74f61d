/*
 * Runs validIP and validMask over one table of texts, so each row pins both verdicts on the same
 * input. The rows show where the two rules part, mostly at the first and last numbers, and that
 * malformed text fails both. Null is tested apart from the table.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "LoginCommands.h"
#include "support/CaseNames.h"

namespace {

struct AddressCase {
    const char* text;
    bool validAddress;
    bool validMaskText;
};

// GoogleTest finds this by the argument's namespace. The text is printed in quotes, which makes a
// trailing space or an empty text visible in a failure.
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.text));
}

class AddressCheckTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressCheckTest, ChecksEachNumberAgainstItsRange) {
    EXPECT_EQ(GetParam().validAddress, validIP(GetParam().text));
    EXPECT_EQ(GetParam().validMaskText, validMask(GetParam().text));
}

// The last number separates the checks: 0 passes only as a mask, 252 passes as both, and 253 to
// 255 pass only as an address.
INSTANTIATE_TEST_SUITE_P(
    Texts, AddressCheckTest,
    ::testing::ValuesIn(std::vector<AddressCase>{AddressCase{"10.0.0.5", true, true},
                      AddressCase{"192.168.1.0", false, true},  // a network, not a receiver
                      AddressCase{"0.1.2.3", false, false},
                      AddressCase{"256.1.1.1", false, false},
                      AddressCase{"1.0.0.255", true, false},
                      AddressCase{"255.255.255.252", true, true},
                      AddressCase{"255.255.255.253", true, false},
                      AddressCase{"255.0.255.0", false, true},  // contiguous bits are not asked for
                      AddressCase{"255.255.255.254", true, false},
                      AddressCase{"1.256.0.1", false, false},
                      AddressCase{"-1.0.0.1", false, false},
                      // One strict parser: leading zeros are decimal, nothing may follow.
                      AddressCase{"010.001.002.003", true, true},
                      AddressCase{"10.0.0.5junk", false, false},
                      AddressCase{"10.0.0.5 ", false, false},
                      AddressCase{"10.0.0", false, false},
                      AddressCase{"10..0.5", false, false},
                      AddressCase{"", false, false}}), namedBy([](const AddressCase& c) { return textName(c.text); }));

// Kept out of the table because PrintTo builds a std::string from the text, which must not be
// null.
TEST(AddressCheck, NoTextIsInvalid) {
    EXPECT_FALSE(validIP(nullptr));
    EXPECT_FALSE(validMask(nullptr));
}

}  // namespace
