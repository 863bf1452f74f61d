/*
 * Checks the rules that turn raw status bytes and typed text into the values shown or sent, with
 * no receiver or network. Byte arrays built in the tests go through a StatusPacketView, and its
 * readings feed the counter, bit error rate and carrier-to-noise checks. Frequencies are held as
 * whole tenths, and the tests cover both text to tenths and tenths back to text.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ParameterValue.h"
#include "SignalQuality.h"
#include "StatusPacketView.h"
#include "Tenths.h"
#include "support/CaseNames.h"

namespace {

TEST(StatusPacketView, CountersReadInEitherWordOrder) {
    const unsigned char words[8] = {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04};
    StatusPacketView view(words, sizeof words);
    EXPECT_EQ(view.counterOfWords(0), 0x0004000300020001ull);
    EXPECT_EQ(view.counterOfWordsHighFirst(0), 0x0001000200030004ull);
    EXPECT_EQ(view.text(statusField(TOTAL_DVB_PACKETS_ACCEPTED, StatusFieldKind::COUNTER_OF_WORDS_HIGH_FIRST, 0), 0),
              "281483566841860");
}

// The view is given 6 of the 8 bytes, so the word 0x0004 lies past its end. It reads as zero in
// the lowest place when the high word comes first, and in the highest place otherwise.
TEST(StatusPacketView, ACounterPastTheReceivedBytesReadsItsMissingWordsAsZero) {
    const unsigned char words[8] = {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04};
    StatusPacketView view(words, 6);
    EXPECT_EQ(view.counterOfWordsHighFirst(0), 0x0001000200030000ull);
    EXPECT_EQ(view.counterOfWords(0), 0x0000000300020001ull);
}

struct TenthsCase {
    const char* megahertz;
    long tenths;
};

void PrintTo(const TenthsCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.megahertz));
}

class NearestTenths : public testing::TestWithParam<TenthsCase> {};

TEST_P(NearestTenths, AWriterSendsTheNearestTenth) {
    ParameterValue value;
    value.setM_value(GetParam().megahertz);
    EXPECT_EQ(nearestTenths(value), GetParam().tenths);
}

// A half rounds up: 950.45 is 9504.5 tenths and gives 9505, while 950.44 gives 9504. Text that is
// no number, or one far too large such as 1e30, gives 0.
INSTANTIATE_TEST_SUITE_P(Values, NearestTenths,
                         testing::Values(TenthsCase{"1234", 12340}, TenthsCase{"1234.5", 12345},
                                         TenthsCase{"950.45", 9505}, TenthsCase{"950.44", 9504},
                                         TenthsCase{"no number", 0}, TenthsCase{"1e30", 0}),
                         namedBy([](const TenthsCase& c) { return textName(c.megahertz); }));

TEST(Tenths, ADecoderKeepsTheTenth) {
    EXPECT_EQ(tenthsText(12340), "1234");
    EXPECT_EQ(tenthsText(12345), "1234.5");
    EXPECT_EQ(tenthsText(0), "0");
}

struct BerCase {
    unsigned mantissa;
    unsigned exponent;
    const char* ber;
    const char* carrierToNoise;
};

void PrintTo(const BerCase& c, std::ostream* os) {
    *os << "mantissa " << c.mantissa << " exponent " << c.exponent;
}

class ViterbiRules : public testing::TestWithParam<BerCase> {};

TEST_P(ViterbiRules, BitErrorRateAndCarrierToNoise) {
    const BerCase& c = GetParam();
    // The mantissa takes three bytes, high byte first, and the exponent one, so 1500 and 9 read as
    // 1500 / 10^9 = 1.50e-06.
    const unsigned char bytes[4] = {static_cast<unsigned char>(c.mantissa >> 16),
                                    static_cast<unsigned char>(c.mantissa >> 8), static_cast<unsigned char>(c.mantissa),
                                    static_cast<unsigned char>(c.exponent)};
    StatusPacketView view(bytes, sizeof bytes);
    float ber = viterbiBitErrorRate(view, 0, 3);
    EXPECT_EQ(exponentText(ber), c.ber);
    EXPECT_EQ(carrierToNoiseText(true, ber), c.carrierToNoise);
    EXPECT_EQ(carrierToNoiseText(false, ber), "100.0");
}

// Between the limits the expected figure is 4 + 0.625 * -log10(rate): 1e-4 gives 4 + 2.5 = 6.5.
// The edges are fixed texts: 2e-2 gives 0.0, while 1e-8 and a zero rate give 50.0.
INSTANTIATE_TEST_SUITE_P(Readings, ViterbiRules,
                         testing::Values(BerCase{1, 4, "1.00e-04", "6.500000"}, BerCase{1, 6, "1.00e-06", "7.750000"},
                                         BerCase{1500, 9, "1.50e-06", "7.639943"},
                                         BerCase{1, 2, "1.00e-02", "5.250000"}, BerCase{2, 2, "2.00e-02", "0.0"},
                                         BerCase{1, 8, "1.00e-08", "50.0"}, BerCase{2, 8, "2.00e-08", "8.811856"},
                                         BerCase{0, 0, "0.00e+00", "50.0"}),
                         namedBy([](const BerCase& c) { return textName(c.ber); }));

}  // namespace
