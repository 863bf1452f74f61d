/*
 * Checks number-to-text conversion, in-place reversal and time stamps. The conversion is tested
 * twice: a table gives exact texts, limits and bad radixes included, and a sweep over the radixes
 * reads each result back with strtol. Time stamps are tested with fixed moments first, then
 * against the clock, where only the form and the second can be foretold.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "core/TimeStampText.h"
#include "itoa.h"
#include "support/CaseNames.h"
#include "timestamp.h"

namespace {

struct ItoaCase {
    int n;
    int radix;
    const char* text;
};

// GoogleTest finds this by name and argument type and describes the case with it in failure
// messages.
void PrintTo(const ItoaCase& c, std::ostream* os) {
    *os << c.n << " radix " << c.radix;
}

std::string itoaName(const ItoaCase& c) {
    return textName(std::to_string(c.n)) + "_Radix" + textName(std::to_string(c.radix));
}

class ItoaTable : public ::testing::TestWithParam<ItoaCase> {};

TEST_P(ItoaTable, WritesTheDigitsMostSignificantFirst) {
    const ItoaCase& c = GetParam();
    // The 8 spare bytes keep the check behind the terminator inside the array. The longest text is
    // INT_MIN in radix 2: a sign, 32 digits and the terminator.
    char text[ITOA_BUFFER_SIZE + 8];
    memset(text, '#', sizeof text);
    EXPECT_EQ(text, itoa(c.n, text, c.radix));
    EXPECT_STREQ(c.text, text);
    // Nothing is written past the terminator.
    EXPECT_EQ('#', text[strlen(text) + 1]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ItoaTable,
    ::testing::ValuesIn(std::vector<ItoaCase>{ItoaCase{0, 10, "0"}, ItoaCase{7, 10, "7"}, ItoaCase{-45, 10, "-45"}, ItoaCase{255, 16, "ff"},
                      ItoaCase{-255, 16, "-ff"}, ItoaCase{5, 2, "101"}, ItoaCase{35, 36, "z"},
                      ItoaCase{INT_MAX, 10, "2147483647"}, ItoaCase{INT_MIN, 10, "-2147483648"},
                      ItoaCase{INT_MIN, 2, "-10000000000000000000000000000000"},
                      ItoaCase{INT_MIN, 16, "-80000000"}, ItoaCase{-1, 16, "-1"},
                      // A radix outside 2..36 gives the empty text.
                      ItoaCase{12, 1, ""}, ItoaCase{12, 0, ""}, ItoaCase{12, 37, ""}, ItoaCase{-12, -10, ""}}),
    namedBy(itoaName));

TEST(Itoa, AgreesWithTheLibraryForEveryRadix) {
    // INT_MIN is left out because the loop also negates each value, and -INT_MIN overflows int.
    const int values[] = {1, 9, 10, 35, 36, 1000, 123456789, INT_MAX};
    for (int radix = 2; radix <= 36; ++radix) {
        for (int v : values) {
            char text[ITOA_BUFFER_SIZE];
            itoa(v, text, radix);
            EXPECT_EQ(static_cast<long>(v), strtol(text, nullptr, radix)) << v << " radix " << radix;
            itoa(-v, text, radix);
            EXPECT_EQ(-static_cast<long>(v), strtol(text, nullptr, radix)) << -v << " radix " << radix;
        }
    }
}

TEST(Reverse, ReversesInPlace) {
    char odd[] = "abcde";
    reverse(odd);
    EXPECT_STREQ("edcba", odd);
    char even[] = "ab";
    reverse(even);
    EXPECT_STREQ("ba", even);
    char empty[] = "";
    reverse(empty);
    EXPECT_STREQ("", empty);
}

TEST(Timestamp, FormatsUtcWithoutLeadingZeroOnTheHour) {
    // 2026-03-07 09:05:03 UTC (date -u -d @1772874303)
    timeval moment{1772874303, 42999};
    // 42999 microseconds are 42.999 ms and show as .042: the fraction is cut, not rounded.
    EXPECT_EQ("2026/03/07 9:05:03.042", timestamp(moment));
    timeval evening{1772874303 + 14 * 3600, 999999};
    EXPECT_EQ("2026/03/07 23:05:03.999", timestamp(evening));
    timeval epoch{0, 0};
    EXPECT_EQ("1970/01/01 0:00:00.000", timestamp(epoch));
}

TEST(Timestamp, NowHasTheFormAndTheCurrentSecond) {
    timeval before{};
    gettimeofday(&before, nullptr);
    std::string now = timestamp();
    timeval after{};
    gettimeofday(&after, nullptr);
    EXPECT_TRUE(isTimeStampText(now)) << now;
    // Equal to the text of one of the moments around the call, to the second.
    std::string seconds = now.substr(0, now.size() - 4);
    std::string low = timestamp(before);
    std::string high = timestamp(after);
    // The second may turn during the call: with 9:05:03.999 before and 9:05:04.001 after, either
    // second is right. The 4 characters cut off are the fraction, such as ".042".
    EXPECT_TRUE(seconds == low.substr(0, low.size() - 4) || seconds == high.substr(0, high.size() - 4)) << now;
}

}  // namespace
