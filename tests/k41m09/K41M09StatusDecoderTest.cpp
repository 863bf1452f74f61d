/*
 * Feeds hand-built status packets to the decoder and compares the text it returns for each
 * parameter. One complete 180-byte packet is the starting point: the fixture's tests take a fresh
 * copy, change the few bytes they are about and decode again. The clock is passed in as a function
 * returning fixed text, so the timestamp can be compared like the other fields. The signal
 * percentage is also checked as a free function without a packet, over a grid of readings and
 * gains with the lock on, and a few readings with it off.
 */
#include <gtest/gtest.h>

#include "support/StatusPacketBytes.h"
#include "k41m09/K41M09StatusDecoder.h"

namespace {

const size_t K41M09_PACKET_SIZE = 180;
// The hour has no leading zero, so a decoder that reformatted the time instead of passing the
// clock's text through could be noticed.
const char* const CLOCK_TEXT = "2026/03/07 9:05:03.042";

// Byte offsets into the packet. Some fields span several bytes: the mantissa fills 70 to 72, right
// before the exponent, the total at 144 is four words reaching 151, and the oscillator word at 178
// ends the packet at 180.
const size_t DSP_FIRMWARE = 33;
const size_t FREQUENCY = 64;
const size_t LNB = 66;
const size_t CODE_RATE = 67;
const size_t AGC_READING = 68;
const size_t DEMODULATOR = 69;
const size_t MANTISSA = 70;
const size_t EXPONENT = 73;
const size_t GAIN = 75;
const size_t DVB_ACCEPTED_TOTAL = 144;
const size_t LOCAL_OSCILLATOR = 178;

const unsigned THREE_QUARTERS_CODE = 2;
const unsigned DATA_LOCKED = 0x02;

class K41M09StatusDecoderTest : public ::testing::Test {
protected:
    K41M09StatusDecoderTest() : decoder([] { return std::string(CLOCK_TEXT); }) {}

    std::string decode(const StatusPacketBytes& packet, ReceiverParameter p) const {
        return decoder.decode(p, packet.bytes.data(), packet.bytes.size());
    }

    // Adjacent counters hold different values, such as 40001, 2, 40003, 4 and 5, so a wrong offset
    // gives a wrong text. Values like 50000 and 60000 exceed 32767 and would turn negative if read
    // as signed. The oscillator is the reverse case: -5150 is stored as 60386 and has to be read
    // as signed.
    static StatusPacketBytes fullPacket() {
        StatusPacketBytes packet(K41M09_PACKET_SIZE);
        packet.byte(32, 85)
            .byte(DSP_FIRMWARE, 0x2A)
            .bytesAt(34, {0x02, 0x47, 0x19, 0, 0, 9})
            .bytesAt(40, {10, 1, 2, 3})  // ReceiverIP: never from the status
            .bytesAt(44, {255, 255, 240, 0})
            .bytesAt(48, {192, 168, 200, 254})
            .bytesAt(52, {239, 1, 2, 3})
            .word(56, 50000)
            .word(60, 0x0312)
            .word(62, 27500)
            .word(FREQUENCY, 12345)
            .byte(LNB, 0x13)
            .byte(CODE_RATE, THREE_QUARTERS_CODE)
            .byte(AGC_READING, 120)
            .byte(DEMODULATOR, 0x03)
            .bytesAt(MANTISSA, {0, 0, 1})
            .byte(EXPONENT, 4)
            .byte(74, 7)
            .byte(GAIN, 0)
            .word(86, 40001)
            .word(88, 2)
            .word(90, 40003)
            .word(92, 4)
            .word(94, 5)
            .word(96, 60000)
            .word(98, 9)
            .word(100, 10)
            .byte(103, 0x04)
            .words(DVB_ACCEPTED_TOTAL, 0, 0, 0, 1)
            .words(152, 1, 0, 0, 0)
            .words(160, 0, 0, 1, 2)
            .words(168, 0, 1, 0, 0)
            .word(176, 6516)
            .word(LOCAL_OSCILLATOR, static_cast<uint16_t>(-5150));
        return packet;
    }

    K41M09StatusDecoder decoder;
};

TEST_F(K41M09StatusDecoderTest, DecodesEveryFieldOfAWholePacket) {
    // The firmware byte 0x2A splits into its halves, version 2 and revision 10. The four-word
    // totals have the most significant word first: 1, 0, 0, 0 is 2^48 = 281474976710656, and 0, 0,
    // 1, 2 is 65536 + 2 = 65538. The two rows with empty text are parameters this decoder does not
    // supply from a status packet.
    const ExpectedText expected[] = {
        {DSP_VERSION, "2"},
        {DSP_REVISION, "10"},
        {STATUS_TIMESTAMP, CLOCK_TEXT},
        {FRONT_END_LOCK_LOSS, "9"},
        {DATA_SYNC_LOSS, "10"},
        {VITERBI_RATE, "3"},
        {SIGNAL_STRENGTH_AS_PERCENTAGE, "60.000000"},
        {SIGNAL_LOCK, "1"},
        {DATA_LOCK, "1"},
        {LNB_FAULT, "0"},
        {VBER, "1.00e-04"},
        {UNCORRECTABLES, "7"},
        {CARRIER_TO_NOISE, "6.500000"},
        {DEMODULATOR_GAIN, "0"},
        {AGCA, "120"},
        {AGCN, "0"},
        {DVB_ACCEPTED, "60000"},
        {TOTAL_DVB_PACKETS_ACCEPTED, "1"},
        {TOTAL_DVB_PACKETS_RX_IN_ERROR, "281474976710656"},
        {TOTAL_ETHERNET_PACKETS_OUT, "65538"},
        {TOTAL_UNCORRECTABLE_TS_PACKETS, "4294967296"},
        {ETHERNET_TRANSMIT, "40001"},
        {ETHERNET_PACKET_DROPPED, "2"},
        {ETHERNET_RECEIVE, "40003"},
        {ETHERNET_RECEIVE_ERROR, "4"},
        {ETHERNET_TRANSMIT_ERROR, "5"},
        {SUBNET_MASK, "255.255.240.0"},
        {DEFAULT_GATEWAY_IP, "192.168.200.254"},
        {UNICAST_STATUS_IP, "239.1.2.3"},
        {UNICAST_STATUS_PORT, "50000"},
        {BROADCAST_STATUS_PORT, "6516"},
        {IGMP_ENABLE, "1"},
        {LBAND_FREQUENCY, "1234.5"},
        {LO_FREQUENCY, "5150"},
        {CARRIER_OVER_LO, "0"},
        {SYMBOL_RATE, "27500"},
        {LNB_POWER, "1"},
        {POLARITY, "1"},
        {BAND, "0"},
        {HI_VOLTAGE_SWITCH, "0"},
        {LONG_LINE_COMPENSATION_SWITCH, "1"},
        {PID_COUNT, ""},
        {RECEIVER_IP, ""},
    };
    StatusPacketBytes packet = fullPacket();
    for (const ExpectedText& row : expected) {
        EXPECT_EQ(row.text, decode(packet, row.parameter)) << "parameter " << row.parameter;
    }
}

// The length must match exactly, one byte either way being refused. The timestamp is checked too
// because it comes from the clock and not from the packet, so it would still appear if the length
// were tested only where bytes are read.
TEST_F(K41M09StatusDecoderTest, APacketOfAnotherLengthDecodesNothing) {
    for (size_t size : {size_t{136}, size_t{179}, size_t{181}, size_t{426}}) {
        StatusPacketBytes packet = fullPacket().resized(size);
        EXPECT_EQ("", decode(packet, SYMBOL_RATE)) << size;
        EXPECT_EQ("", decode(packet, STATUS_TIMESTAMP)) << size;
    }
}

TEST_F(K41M09StatusDecoderTest, BitErrorRateAndCarrierToNoise) {
    struct Case {
        unsigned codeRate;
        unsigned mantissa;
        unsigned exponent;
        const char* vber;
        const char* carrierToNoise;
    };
    // At code 2 the ratio rises by 0.625 per decade of error rate, from 5.25 at 1e-2: 1.5e-6 gives
    // 7.75 - 0.625 * log10(1.5) = 7.639943. The limits are fixed texts: above 1e-2 it is 0.0,
    // while 1e-2 itself is still calculated, and at 1e-8 or below it is 50.0. An exponent of 255
    // yields a rate of zero and so lands on 50.0 as well.
    const Case cases[] = {
        {2, 1, 4, "1.00e-04", "6.500000"},    {2, 1, 6, "1.00e-06", "7.750000"},
        {2, 1500, 9, "1.50e-06", "7.639943"}, {2, 1, 2, "1.00e-02", "5.250000"},
        {2, 2, 2, "2.00e-02", "0.0"},         {2, 1, 8, "1.00e-08", "50.0"},
        {2, 2, 8, "2.00e-08", "8.811856"},    {2, 0, 0, "0.00e+00", "50.0"},
        {0, 1, 4, "1.00e-04", "100.0"},       {2, 1, 255, "0.00e+00", "50.0"},
    };
    for (const Case& c : cases) {
        StatusPacketBytes packet = fullPacket();
        // The mantissa goes in high byte first; 1500 becomes 0, 5, 0xDC, the one case here that
        // needs more than its last byte.
        packet.byte(CODE_RATE, c.codeRate)
            .bytesAt(MANTISSA, {(c.mantissa >> 16) & 0xFF, (c.mantissa >> 8) & 0xFF, c.mantissa & 0xFF})
            .byte(EXPONENT, c.exponent);
        EXPECT_EQ(c.vber, decode(packet, VBER)) << c.mantissa << "e-" << c.exponent;
        EXPECT_EQ(c.carrierToNoise, decode(packet, CARRIER_TO_NOISE)) << c.mantissa << "e-" << c.exponent;
    }
}

TEST_F(K41M09StatusDecoderTest, CodeRates) {
    // A known code decodes to the number one above it, so 2 gives 3. Codes 3, 5 and 7 have no rate
    // and give 0.
    const std::pair<unsigned, const char*> cases[] = {{0, "1"}, {1, "2"}, {2, "3"}, {3, "0"},
                                                      {4, "5"}, {5, "0"}, {6, "7"}, {7, "0"}};
    for (const auto& c : cases) {
        StatusPacketBytes packet = fullPacket();
        packet.byte(CODE_RATE, c.first);
        EXPECT_EQ(c.second, decode(packet, VITERBI_RATE)) << c.first;
    }
}

// The percentage falls as the reading rises. Each column belongs to the gain at the same index, so
// gains, percent and the loop bound of 5 must change together.
TEST(K41M09SignalPercentage, LockedReceiverByReadingAndGain) {
    const unsigned gains[] = {0, 1, 2, 4, 8};
    const struct {
        unsigned reading;
        int percent[5];
    } rows[] = {
        {255, {10, 58, 35, 29, 10}}, {250, {10, 58, 35, 29, 10}}, {249, {10, 58, 35, 29, 10}},
        {221, {33, 65, 53, 35, 23}}, {220, {35, 67, 54, 36, 24}}, {200, {36, 68, 55, 37, 25}},
        {140, {40, 73, 60, 40, 28}}, {130, {50, 85, 71, 48, 35}}, {120, {60, 97, 82, 56, 42}},
        {105, {75, 100, 98, 68, 52}}, {80, {95, 100, 100, 84, 66}}, {65, {100, 100, 100, 88, 70}},
        {64, {100, 100, 100, 100, 100}},
    };
    for (const auto& row : rows) {
        for (int g = 0; g < 5; ++g) {
            EXPECT_EQ(row.percent[g], k41m09SignalPercentage(row.reading, gains[g], true))
                << "reading " << row.reading << " gain " << gains[g];
        }
    }
    EXPECT_EQ(10, k41m09SignalPercentage(250, 3, true));  // a gain of no table: the lock floor alone
}

// Without lock the floor of 10 is gone: 249 at gain 0 gives 5 here and 10 when locked. From 220
// down, where the value is above the floor, lock makes no difference, 35 in both tables.
TEST(K41M09SignalPercentage, UnlockedReceiverIsNotRaised) {
    EXPECT_EQ(0, k41m09SignalPercentage(255, 0, false));
    EXPECT_EQ(0, k41m09SignalPercentage(250, 0, false));
    EXPECT_EQ(5, k41m09SignalPercentage(249, 0, false));
    EXPECT_EQ(35, k41m09SignalPercentage(220, 0, false));
    EXPECT_EQ(100, k41m09SignalPercentage(65, 0, false));
}

// Reading 250 at gain 0 is worth 0 unlocked and 10 locked, so the result shows which lock bit was
// used. 0x05 has signal lock without data lock and stays at 0; data lock alone raises it to 10.
TEST_F(K41M09StatusDecoderTest, TheLockOfThePercentageIsTheDataLock) {
    StatusPacketBytes packet = fullPacket();
    packet.byte(AGC_READING, 250).byte(DEMODULATOR, 0x05);  // signal lock and LNB fault, no data lock
    EXPECT_EQ("1", decode(packet, SIGNAL_LOCK));
    EXPECT_EQ("0", decode(packet, DATA_LOCK));
    EXPECT_EQ("1", decode(packet, LNB_FAULT));
    EXPECT_EQ("0.000000", decode(packet, SIGNAL_STRENGTH_AS_PERCENTAGE));
    packet.byte(DEMODULATOR, DATA_LOCKED);
    EXPECT_EQ("10.000000", decode(packet, SIGNAL_STRENGTH_AS_PERCENTAGE));
}

TEST_F(K41M09StatusDecoderTest, LocalOscillatorSignAndFrequencyTenths) {
    // One signed word feeds two parameters, the magnitude and the side of the carrier. Zero counts
    // as the positive side.
    const struct {
        int lo;
        const char* magnitude;
        const char* carrierOver;
    } cases[] = {{-5150, "5150", "0"}, {5150, "5150", "1"}, {0, "0", "1"}};
    for (const auto& c : cases) {
        StatusPacketBytes packet = fullPacket();
        packet.word(LOCAL_OSCILLATOR, static_cast<uint16_t>(c.lo));
        EXPECT_EQ(c.magnitude, decode(packet, LO_FREQUENCY)) << c.lo;
        EXPECT_EQ(c.carrierOver, decode(packet, CARRIER_OVER_LO)) << c.lo;
    }
    // A whole number of megahertz drops the decimal: 12340 tenths reads 1234, not 1234.0.
    StatusPacketBytes whole = fullPacket();
    whole.word(FREQUENCY, 12340);
    EXPECT_EQ("1234", decode(whole, LBAND_FREQUENCY));
}

}  // namespace
