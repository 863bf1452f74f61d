/*
 * Each test builds a status reply byte by byte, asks K83StatusDecoder for one ReceiverParameter at
 * a time and compares the text it returns. The fixture supplies a fixed clock and two helpers, one
 * that starts a locked packet and one that passes bytes and length to the decoder. The cases cover
 * scaling, sign handling, word order, code tables and replies cut short. Expected values are
 * literals, so a changed format such as the number of decimals fails here as well as a wrong
 * value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "k83/K83StatusDecoder.h"
#include "support/StatusPacketBytes.h"

namespace {

// The last counter starts at 86 and takes four 16-bit words, so it ends exactly at 94.
const size_t STATUS_SIZE = 94;
const char* const CLOCK_TEXT = "2026/03/07 9:05:03.042";

// Wire offsets of the status reply, written out here so that a layout fault cannot pass on
// both sides.
const size_t LOCKED = 2;
// The _AT ending keeps an offset apart from the ReceiverParameter of the same name, which the
// tests use beside it.
const size_t FREQUENCY_OFFSET_AT = 4;
const size_t FOUND_SYMBOL_RATE = 6;
const size_t STANDARD = 8;
const size_t PUNCTURE_RATE = 10;
const size_t MOD_CODE = 12;
const size_t MODULATION_AT = 14;
const size_t PILOTS = 16;
const size_t FRAME_LENGTH_AT = 18;
const size_t SPECTRUM = 22;
const size_t SIGNAL_LEVEL = 24;
const size_t CN_RATIO = 26;
const size_t VITERBI_BER = 28;
const size_t LDPC_BER_AT = 32;
const size_t CARD_STATUS = 38;
// This field and the next are single bytes at neighbouring offsets, so they are written with
// byte() and not word().
const size_t MMI_FLAG_AT = 40;
const size_t CAM_TYPE_AT = 41;
const size_t LNB_VOLTAGE = 44;
const size_t DVB_ACCEPTED = 46;
const size_t ETHERNET_BAD_RX = 86;

class K83StatusDecoderTest : public ::testing::Test {
protected:
    // The decoder gets its time from this callable, which makes the timestamp text predictable.
    K83StatusDecoderTest() : decoder([] { return std::string(CLOCK_TEXT); }) {}

    // The length passed is the packet's own size, so a resized packet is enough to test a short
    // reply. The lband value shows up in the CARRIER_FREQUENCY text, and the default suits the
    // other parameters.
    std::string decode(const StatusPacketBytes& packet, ReceiverParameter p, float lband = 1200.0f) const {
        return decoder.decode(p, packet.bytes.data(), packet.bytes.size(), lband);
    }

    // The level is stored as a 16-bit two's complement word: -50 becomes 0xFFCE. STANDARD is left
    // alone, so a lock value of 1 already counts as data lock.
    static StatusPacketBytes locked(int signalLevel) {
        StatusPacketBytes packet(STATUS_SIZE);
        packet.word(0, 0x8002).word(LOCKED, 1).word(SIGNAL_LEVEL, static_cast<unsigned>(signalLevel) & 0xFFFF);
        return packet;
    }

    K83StatusDecoder decoder;
};

TEST_F(K83StatusDecoderTest, UnlockedReceiverShowsNoSignal) {
    StatusPacketBytes packet(STATUS_SIZE);
    // A plausible level of -40 is on the wire, but LOCKED is not set. The decoder must then show
    // its no-signal texts and ignore the level.
    packet.word(SIGNAL_LEVEL, static_cast<unsigned>(-40) & 0xFFFF);
    EXPECT_EQ(decode(packet, SIGNAL_STRENGTH_AS_DBM), "-100");
    EXPECT_EQ(decode(packet, SIGNAL_STRENGTH_AS_PERCENTAGE), "0.0");
    EXPECT_EQ(decode(packet, SIGNAL_LOCK), "0");
    EXPECT_EQ(decode(packet, DATA_LOCK), "0");
}

// The percentage is twice the distance above -75: -74 gives 2, -50 gives 50 and -25 gives 100.
// Anything stronger stays at 101. The dBm text follows the level up to 4, while 5 turns into 100.
TEST_F(K83StatusDecoderTest, SignalStrengthScale) {
    const struct {
        int level;
        const char* dbm;
        const char* percentage;
    } cases[] = {
        {-50, "-50", "50.000000"}, {-75, "-75", "0.000000"},  {-74, "-74", "2.000000"},    {-25, "-25", "100.000000"},
        {-24, "-24", "101.000000"}, {5, "100", "101.000000"}, {4, "4", "101.000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(locked(c.level), SIGNAL_STRENGTH_AS_DBM), c.dbm) << c.level;
        EXPECT_EQ(decode(locked(c.level), SIGNAL_STRENGTH_AS_PERCENTAGE), c.percentage) << c.level;
    }
}

// With STANDARD at 1, a LOCKED value of 1 means signal lock only and 2 is needed for data lock.
// SIGNAL_LOCK reads 1 in both states.
TEST_F(K83StatusDecoderTest, DataLockFollowsTheStandard) {
    StatusPacketBytes dvbs2 = locked(-50);
    dvbs2.word(STANDARD, 1);
    EXPECT_EQ(decode(dvbs2, SIGNAL_LOCK), "1");
    EXPECT_EQ(decode(dvbs2, DATA_LOCK), "0");
    dvbs2.word(LOCKED, 2);
    EXPECT_EQ(decode(dvbs2, SIGNAL_LOCK), "1");
    EXPECT_EQ(decode(dvbs2, DATA_LOCK), "1");
    EXPECT_EQ(decode(locked(-50), DATA_LOCK), "1");
}

TEST_F(K83StatusDecoderTest, ErrorRates) {
    StatusPacketBytes packet(STATUS_SIZE);
    // Error rates carry their high word first: 0x0098 and 0x9680 make 10000000, which is shown as
    // N/A. The value 2 below comes out as one half.
    packet.word(LDPC_BER_AT, 0x0098).word(LDPC_BER_AT + 2, 0x9680);
    EXPECT_EQ(decode(packet, LDPC_BER), "N/A");
    packet.word(LDPC_BER_AT, 0x0000).word(LDPC_BER_AT + 2, 0x0002);
    EXPECT_EQ(decode(packet, LDPC_BER), "5.000e-01");
    // 0x05DC is 1500 and yields 1.50e-06, so the unit is 1e-09. The next case puts 1 in the high
    // word, 65536 units, which proves the word order.
    packet.word(VITERBI_BER, 0x0000).word(VITERBI_BER + 2, 0x05DC);
    EXPECT_EQ(decode(packet, VBER), "1.50e-06");
    packet.word(VITERBI_BER, 0x0001).word(VITERBI_BER + 2, 0x0000);
    EXPECT_EQ(decode(packet, VBER), "6.55e-05");
    // The ratio is a signed count of tenths, so -15 reads as -1.5.
    packet.word(CN_RATIO, static_cast<unsigned>(-15) & 0xFFFF);
    EXPECT_EQ(decode(packet, CARRIER_TO_NOISE), "-1.500000");
}

// The word order is the reverse of the error rates: the second word counts in steps of 65536.
TEST_F(K83StatusDecoderTest, CountersTakeTheirLeastSignificantWordFirst) {
    StatusPacketBytes packet(STATUS_SIZE);
    packet.words(DVB_ACCEPTED, 0x0001, 0, 0, 0);
    EXPECT_EQ(decode(packet, TOTAL_DVB_PACKETS_ACCEPTED), "1");
    packet.words(DVB_ACCEPTED, 0, 0x0001, 0, 0);
    EXPECT_EQ(decode(packet, TOTAL_DVB_PACKETS_ACCEPTED), "65536");
    // All bits set must print as the full unsigned 64-bit maximum, which a signed type or a double
    // would spoil.
    packet.words(ETHERNET_BAD_RX, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    EXPECT_EQ(decode(packet, TOTAL_ETHERNET_RECEIVE_ERRORS), "18446744073709551615");
    const struct {
        ReceiverParameter parameter;
        size_t offset;
    } counters[] = {{TOTAL_UNCORRECTABLE_TS_PACKETS, 54}, {TOTAL_MPE_PACKETS, 62},
                    {TOTAL_ETHERNET_PACKETS_OUT, 70}, {TOTAL_ETHERNET_PACKETS_IN, 78}};
    for (const auto& counter : counters) {
        StatusPacketBytes one(STATUS_SIZE);
        // 7 in the lowest word and 1 in the highest give 2^48 + 7. Different values at the two
        // ends expose both a swapped order and a wrong offset.
        one.words(counter.offset, 7, 0, 0, 1);
        EXPECT_EQ(decode(one, counter.parameter), "281474976710663") << counter.parameter;
    }
}

TEST_F(K83StatusDecoderTest, CarrierFrequencyCarriesTheOffsetSign) {
    StatusPacketBytes packet(STATUS_SIZE);
    packet.word(FREQUENCY_OFFSET_AT, static_cast<unsigned>(-120) & 0xFFFF);
    EXPECT_EQ(decode(packet, CARRIER_FREQUENCY), "1200.0 MHz (-120 kHz)");
    EXPECT_EQ(decode(packet, FREQUENCY_OFFSET), "-120");
    packet.word(FREQUENCY_OFFSET_AT, 0);
    EXPECT_EQ(decode(packet, CARRIER_FREQUENCY), "1200.0 MHz (0 kHz)");
    // A positive offset gets a plus sign in the combined text, zero gets none. 1450.25 lies
    // exactly between two one-decimal values and is expected to round to 1450.2.
    packet.word(FREQUENCY_OFFSET_AT, 35);
    EXPECT_EQ(decode(packet, CARRIER_FREQUENCY, 1450.25f), "1450.2 MHz (+35 kHz)");
}

TEST_F(K83StatusDecoderTest, CodeTables) {
    // Puncture codes map to the code plus one, except that 3 and 5 have no entry and give 0.
    // Values outside a table differ by parameter: VITERBI_RATE and MODCOD fall back to 0,
    // MODULATION to an empty text. A value of -1 goes out as 0xFFFF. CAM_STATUS drops the upper
    // byte, so 0x1203 gives 3.
    const struct {
        ReceiverParameter parameter;
        size_t offset;
        int value;
        const char* text;
    } cases[] = {
        {VITERBI_RATE, PUNCTURE_RATE, 0, "1"},   {VITERBI_RATE, PUNCTURE_RATE, 1, "2"},
        {VITERBI_RATE, PUNCTURE_RATE, 2, "3"},   {VITERBI_RATE, PUNCTURE_RATE, 3, "0"},
        {VITERBI_RATE, PUNCTURE_RATE, 4, "5"},   {VITERBI_RATE, PUNCTURE_RATE, 5, "0"},
        {VITERBI_RATE, PUNCTURE_RATE, 6, "7"},   {VITERBI_RATE, PUNCTURE_RATE, -1, "0"},
        {MODCOD, MOD_CODE, 0, "0"},              {MODCOD, MOD_CODE, 1, "1"},
        {MODCOD, MOD_CODE, 28, "28"},            {MODCOD, MOD_CODE, 29, "0"},
        {MODULATION, MODULATION_AT, 0, "0"},     {MODULATION, MODULATION_AT, 3, "3"},
        {MODULATION, MODULATION_AT, 4, ""},      {MODULATION, MODULATION_AT, -1, ""},
        {DVB_SIGNAL_TYPE, STANDARD, 1, "1"},     {LOCKED_SYMBOL_RATE, FOUND_SYMBOL_RATE, 45000, "45000"},
        {PILOT_SYMBOL_FLAG, PILOTS, 7, "1"},     {FRAME_LENGTH, FRAME_LENGTH_AT, 0, "0"},
        {SPECTRAL_INVERSION_FLAG, SPECTRUM, 1, "1"}, {LNB_FAULT, LNB_VOLTAGE, -1, "1"},
        {LNB_FAULT, LNB_VOLTAGE, 0, "0"},        {CAM_STATUS, CARD_STATUS, 0x1203, "3"},
    };
    for (const auto& c : cases) {
        StatusPacketBytes packet(STATUS_SIZE);
        packet.word(c.offset, static_cast<unsigned>(c.value) & 0xFFFF);
        EXPECT_EQ(decode(packet, c.parameter), c.text) << c.parameter << " " << c.value;
    }
}

TEST_F(K83StatusDecoderTest, CamTypeAndMmiFlag) {
    StatusPacketBytes packet(STATUS_SIZE);
    EXPECT_EQ(decode(packet, CAM_TYPE), "0");
    EXPECT_EQ(decode(packet, MMI_FLAG), "0");
    // Only the top bit matters for the MMI flag, so 0x7F still reads 0. The CAM type is matched as
    // a value: 0 and 0x80 are known, and 0x40 gives an empty text.
    packet.byte(CAM_TYPE_AT, 0x80).byte(MMI_FLAG_AT, 0x80);
    EXPECT_EQ(decode(packet, CAM_TYPE), "1");
    EXPECT_EQ(decode(packet, MMI_FLAG), "1");
    packet.byte(CAM_TYPE_AT, 0x40).byte(MMI_FLAG_AT, 0x7F);
    EXPECT_EQ(decode(packet, CAM_TYPE), "");
    EXPECT_EQ(decode(packet, MMI_FLAG), "0");
}

TEST_F(K83StatusDecoderTest, ParametersTheReplyDoesNotCarryAreEmpty) {
    StatusPacketBytes packet = locked(-50);
    for (ReceiverParameter p : {PID_COUNT, VPROGRAM_COUNT, CAM_MANUFACTURER, CAM_PRODUCT_NAME, RECEIVER_IP, SYMBOL_RATE}) {
        EXPECT_EQ(decode(packet, p), "") << p;
    }
    // The timestamp comes from the clock, not from the reply, so it is there while the parameters
    // above are empty.
    EXPECT_EQ(decode(packet, STATUS_TIMESTAMP), CLOCK_TEXT);
}

// What a reply does not hold is never read: the fields past a short one decode as empty.
TEST_F(K83StatusDecoderTest, ShortReplyGivesOnlyTheFieldsItHolds) {
    StatusPacketBytes full = locked(-50);
    full.word(FREQUENCY_OFFSET_AT, 5).word(CN_RATIO, 100).words(DVB_ACCEPTED, 9, 0, 0, 0);
    // 26 bytes end right after SIGNAL_LEVEL, so CN_RATIO at 26 is the first field lost.
    StatusPacketBytes shortReply = full.resized(26);
    EXPECT_EQ(decode(shortReply, SIGNAL_LOCK), "1");
    EXPECT_EQ(decode(shortReply, FREQUENCY_OFFSET), "5");
    EXPECT_EQ(decode(shortReply, SIGNAL_STRENGTH_AS_DBM), "-50");
    EXPECT_EQ(decode(shortReply, CARRIER_TO_NOISE), "");
    EXPECT_EQ(decode(shortReply, TOTAL_DVB_PACKETS_ACCEPTED), "");
    // The counter fills bytes 46 to 53 and needs a length of 54. One byte less must give nothing,
    // not a number made from the words that did arrive.
    EXPECT_EQ(decode(full.resized(53), TOTAL_DVB_PACKETS_ACCEPTED), "");
    EXPECT_EQ(decode(full.resized(54), TOTAL_DVB_PACKETS_ACCEPTED), "9");
    EXPECT_EQ(decode(full.resized(25), SIGNAL_STRENGTH_AS_DBM), "");
    // Three bytes cut the LOCKED word in half, so even the lock parameters must be empty.
    // STATUS_TIMESTAMP is left out because it does not depend on the reply.
    for (ReceiverParameter p : everyParameter()) {
        if (p != STATUS_TIMESTAMP) {
            EXPECT_EQ(decode(full.resized(0), p), "") << p;
            EXPECT_EQ(decode(full.resized(3), p), "") << p;
        }
    }
}

}  // namespace
