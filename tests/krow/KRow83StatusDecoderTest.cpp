// KRow83StatusMSG fields as texts, from packets built byte by byte at the wire offsets.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "krow/KRow83StatusDecoder.h"
#include "support/CaseNames.h"
#include "support/StatusPacketBytes.h"

namespace {

// The one length the decoder accepts; the length test below shows that 129 and 131 bytes both give
// empty text.
const size_t SIZE = 130;

// Writes six decimals, so 8.5 becomes "8.500000". The carrier-to-noise cases compare whole
// strings, so this format must match the decoder's exactly.
std::string fixed(double value) {
    char text[32];
    snprintf(text, sizeof text, "%f", value);
    return text;
}

struct DecodeCase {
    const char* name;
    std::function<void(StatusPacketBytes&)> fill;
    ReceiverParameter parameter;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class KRow83StatusDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KRow83StatusDecoderTest, Decodes) {
    const DecodeCase& c = GetParam();
    StatusPacketBytes packet(SIZE);
    c.fill(packet);
    // A fixed clock replaces the real time, so the Timestamp case can expect the exact text
    // "clock".
    KRow83StatusDecoder decoder([] { return std::string("clock"); });
    EXPECT_EQ(decoder.decode(c.parameter, packet.bytes.data(), SIZE), c.expected);
}

// The closure captures offset and value by copy, because it is stored in CASES and runs long after
// this call has returned.
auto word(size_t offset, unsigned value) {
    return [=](StatusPacketBytes& p) { p.word(offset, value); };
}
auto bytes(size_t offset, std::initializer_list<unsigned> values) {
    // The array behind an initializer_list dies with the full expression that made it, so the
    // closure must own a copy. Capturing the list itself would leave it dangling by the time a
    // test runs.
    std::vector<unsigned> copy(values);
    return [=](StatusPacketBytes& p) {
        for (size_t i = 0; i < copy.size(); ++i) {
            p.byte(offset + i, copy[i]);
        }
    };
}
// Sets the lock word at 54 together with the level at 78, as the level counts only under lock:
// without it the same level of -40 decodes as -100. The mask keeps the low 16 bits of a negative
// level, so -40 is written as 0xFFD8.
auto locked(int level) {
    return [=](StatusPacketBytes& p) { p.word(54, 1).word(78, static_cast<unsigned>(level) & 0xFFFF); };
}
// The frequency is in tenths of a megahertz, so 12345 shows as 1234 MHz in the carrier text,
// without its tenth. The offset is a signed 16-bit word in kilohertz: -25 is written as 0xFFE7 and
// reads back as -25000 hertz.
auto offsetOf(int kilohertz) {
    return [=](StatusPacketBytes& p) { p.word(30, 12345).word(56, static_cast<unsigned>(kilohertz) & 0xFFFF); };
}

// Many cases sit on both sides of a limit. The LO word is signed: 0xD9EA is -9750, giving LO 9750
// and flag 0, while zero counts as positive and gives flag 1. An error rate is in millionths, so
// 0x04D2, or 1234, gives 1.23e-03. Carrier to noise is in signed tenths, so 0xFFF4, or -12, gives
// -1.2. A gold code keeps 18 bits, hence 262143. Counters are four words with the lowest first, so
// a 1 in the second is 65536 and in the fourth 2 to the 48th.
const DecodeCase CASES[] = {
    {"LoBelowCarrier", bytes(34, {0xD9, 0xEA}), LO_FREQUENCY, "9750"},
    {"LoBelowCarrierFlag", bytes(34, {0xD9, 0xEA}), CARRIER_OVER_LO, "0"},
    {"LoAboveCarrierFlag", bytes(34, {0x26, 0x16}), CARRIER_OVER_LO, "1"},
    {"LoZeroFlag", word(34, 0), CARRIER_OVER_LO, "1"},
    // Tenths are kept, as the writer sends the nearest tenth.
    {"LBandTenths", word(30, 12345), LBAND_FREQUENCY, "1234.5"},
    {"LBandWhole", word(30, 12340), LBAND_FREQUENCY, "1234"},
    {"CarrierAbove", offsetOf(25), CARRIER_FREQUENCY, "1234 MHz (+25 kHz)"},
    {"CarrierBelow", offsetOf(-25), CARRIER_FREQUENCY, "1234 MHz (-25 kHz)"},
    {"CarrierZero", offsetOf(0), CARRIER_FREQUENCY, "1234 MHz (0 kHz)"},
    {"OffsetInHertz", offsetOf(-25), FREQUENCY_OFFSET, "-25000"},
    {"NotLockedDbm", word(78, 0xFFD8), SIGNAL_STRENGTH_AS_DBM, "-100"},
    {"NotLocked", word(78, 0xFFD8), SIGNAL_LOCK, "0"},
    {"NotLockedData", word(78, 0xFFD8), DATA_LOCK, "0"},
    {"LockedLevel", locked(-40), SIGNAL_STRENGTH_AS_DBM, "-40"},
    {"LockedFour", locked(4), SIGNAL_STRENGTH_AS_DBM, "4"},
    {"LockedFive", locked(5), SIGNAL_STRENGTH_AS_DBM, "100"},
    {"LockedFlag", locked(-40), DATA_LOCK, "1"},
    {"PunctureThree", word(64, 3), VITERBI_RATE, "0"},
    {"PunctureFive", word(64, 5), VITERBI_RATE, "0"},
    {"PunctureSix", word(64, 6), VITERBI_RATE, "7"},
    {"PunctureNegative", word(64, 0xFFFF), VITERBI_RATE, "0"},
    {"ModcodTwentyEight", word(66, 28), MODCOD, "28"},
    {"ModcodTwentyNine", word(66, 29), MODCOD, "0"},
    {"Ber", bytes(82, {0x00, 0x00, 0x04, 0xD2}), VBER, "1.23e-03"},
    {"Per", bytes(82, {0x00, 0x00, 0x04, 0xD2}), PER, "1.23e-03"},
    {"CnPositive", word(80, 85), CARRIER_TO_NOISE, fixed(8.5)},
    {"CnNegative", word(80, 0xFFF4), CARRIER_TO_NOISE, fixed(-1.2)},
    {"DemodAllType", bytes(39, {0x0F}), DVB_SIGNAL_TYPE_CONTROL, "0"},
    {"DemodAllRate", bytes(39, {0x0F}), AUTO_SYMBOL_RATE, "1"},
    {"DemodAllIsi", bytes(39, {0x0F}), ISI_ENABLE, "1"},
    {"DemodS2Type", bytes(39, {0x04}), DVB_SIGNAL_TYPE_CONTROL, "2"},
    {"DemodS2Rate", bytes(39, {0x04}), AUTO_SYMBOL_RATE, "0"},
    {"DemodSType", bytes(39, {0x02}), DVB_SIGNAL_TYPE_CONTROL, "1"},
    {"GoldCodeHighBitsIgnored", bytes(40, {0xFF, 0xFF, 0xFF, 0xFF}), GOLD_CODE, "262143"},
    {"IsiLowByte", bytes(44, {0x12, 0x34}), INPUT_STREAM_IDENTIFIER, "52"},
    {"IsiMaskLowByte", bytes(46, {0x12, 0xFF}), INPUT_STREAM_IDENTIFIER_MASK, "255"},
    {"TargetModcod", word(48, 7), TARGET_MODCOD, "7"},
    {"CounterLow", [](StatusPacketBytes& p) { p.words(106, 1, 0, 0, 0); }, TOTAL_DVB_PACKETS_ACCEPTED, "1"},
    {"CounterSecondWord", [](StatusPacketBytes& p) { p.words(106, 0, 1, 0, 0); }, TOTAL_DVB_PACKETS_ACCEPTED,
     "65536"},
    {"CounterTop", [](StatusPacketBytes& p) { p.words(122, 0, 0, 0, 1); }, TOTAL_UNCORRECTABLE_TS_PACKETS,
     "281474976710656"},
    {"LnbFault", word(52, 0xFFFF), LNB_FAULT, "1"},
    {"LnbFine", word(52, 18), LNB_FAULT, "0"},
    {"LnbBits", bytes(38, {0x60}), BAND_SWITCHING_TONE_FREQUENCY, "1"},
    {"LnbPower", bytes(38, {0x01}), LNB_POWER, "1"},
    {"Igmp", bytes(104, {0x04}), IGMP_ENABLE, "1"},
    {"Subnet", bytes(14, {255, 255, 255, 0}), SUBNET_MASK, "255.255.255.0"},
    {"StatusPort", word(28, 6516), BROADCAST_STATUS_PORT, "6516"},
    {"Dsp", bytes(33, {0x2A}), DSP_REVISION, "10"},
    {"Pilots", word(70, 1), PILOT_SYMBOL_FLAG, "1"},
    {"Timestamp", word(0, 0), STATUS_TIMESTAMP, "clock"},
    {"NoReceiverIP", bytes(10, {10, 0, 0, 1}), RECEIVER_IP, ""},
    {"NoMac", bytes(4, {2, 0x47}), RECEIVER_MAC, ""},
    {"NoPidCount", word(0, 0), PID_COUNT, ""},
};

// GoogleTest needs each generated name to be unique within the suite and free of spaces and
// punctuation, so keep to that when adding a case.
INSTANTIATE_TEST_SUITE_P(Fields, KRow83StatusDecoderTest, ::testing::ValuesIn(CASES), caseNameField);

TEST(KRow83StatusDecoderLengthTest, OnlyAWholePacketIsDecoded) {
    StatusPacketBytes packet(SIZE);
    packet.word(36, 27500);
    KRow83StatusDecoder decoder;
    // Proves that the packet decodes at its right length, so the empty texts below come from the
    // length or the null pointer and not from the field.
    EXPECT_EQ(decoder.decode(SYMBOL_RATE, packet.bytes.data(), SIZE), "27500");
    for (size_t length : {size_t{0}, size_t{129}, size_t{131}, size_t{424}}) {
        // Each length gets a buffer made for it, so the data and the length passed agree.
        StatusPacketBytes other = packet.resized(length);
        EXPECT_EQ(decoder.decode(SYMBOL_RATE, other.bytes.data(), length), "") << length;
    }
    // The length is right here, so the null pointer alone must lead to the empty text.
    EXPECT_EQ(decoder.decode(SYMBOL_RATE, nullptr, SIZE), "");
}

}  // namespace
