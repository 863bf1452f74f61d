/*
 * Checks the text that the K41Tab status decoder gives for each parameter, using packets built in
 * memory with no receiver or network. The tests start from one fully filled packet, overwrite the
 * bytes they are about and compare the decoded strings exactly, number formatting included. A
 * table of expected texts also serves as the list of what is decoded, as every parameter outside
 * it must give an empty string. The remaining tests cover the computed readings, the bit fields
 * and the counter word order, then packets that are missing or of the wrong length. The clock is a
 * fixed text, so the timestamp can be compared as well.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "DataTypes.h"
#include "ktab/K41TabStatusDecoder.h"
#include "support/StatusPacketBytes.h"

namespace {

const size_t K41_PACKET_SIZE = 426;
const char* const CLOCK_TEXT = "2026/03/07 9:05:03.042";

// Byte offsets from the start of the packet, named for the fields that tests overwrite or index;
// fullPacket() writes the others by number.
const size_t DSP_FIRMWARE = 33;
const size_t FREQUENCY = 62;
const size_t CODE_RATE = 65;
const size_t DEMODULATOR = 66;
const size_t AGC = 67;
const size_t MANTISSA = 68;
const size_t EXPONENT = 71;
const size_t FREQUENCY_ERROR_WORD = 76;
const size_t DVB_ACCEPTED_TOTAL = 102;
const size_t PROGRAM_STATUS = 394;

const unsigned SIGNAL_LOCKED = 0x01;
const unsigned DATA_LOCKED = 0x10;
// The code byte 2 reads as viterbi rate 3. It is the one code in these tests for which a
// carrier-to-noise figure is worked out from the error rate; the others tried give a fixed 100.0.
const unsigned THREE_QUARTERS_CODE = 2;

class K41TabStatusDecoderTest : public ::testing::Test {
protected:
    // The decoder takes its clock as a function, so the timestamp comes from here and not from the
    // packet or the system time.
    K41TabStatusDecoderTest() : decoder([] { return std::string(CLOCK_TEXT); }) {}

    // The length handed over is the real size of the byte vector, so a resized packet reaches the
    // decoder's length check as it is.
    std::string decode(const StatusPacketBytes& packet, ReceiverParameter p, int index = 0,
                       int deviceType = R_K41M12) const {
        return decoder.decode(p, packet.bytes.data(), packet.bytes.size(), index, deviceType);
    }

    // A locked packet from DSP firmware 4.8 with every field set apart from its neighbours.
    static StatusPacketBytes fullPacket() {
        // Neighbours differ so that a read at the wrong offset gives a wrong text. Several words
        // exceed 32767, such as 33000 and 40000, and would come out negative if read as signed.
        // Fields that must not be decoded are filled too, so that a leak would show as a text
        // where an empty one is expected.
        StatusPacketBytes packet(K41_PACKET_SIZE);
        packet.bytesAt(0, {'K', '4', '1', 0x1B})      // ProductID: never decoded
            .byte(32, 105)                            // DeviceType
            .byte(DSP_FIRMWARE, 0x48)
            .bytesAt(34, {0x00, 0x20, 0x4A, 1, 2, 3})
            .bytesAt(40, {10, 1, 2, 3})               // ReceiverIP: never from the status
            .bytesAt(44, {255, 255, 240, 0})
            .bytesAt(48, {192, 168, 200, 254})
            .bytesAt(52, {239, 1, 2, 3})
            .word(56, 50000)                          // UnicastStatusPort
            .word(58, 0x0312)                         // MicroFirmWare: identity, not decoded here
            .word(60, 45000)                          // SymbolRate
            .word(FREQUENCY, 12345)                   // 0.1 MHz
            .byte(64, 0xCA)                           // LNB fault, tone, high voltage, polarity
            .byte(CODE_RATE, THREE_QUARTERS_CODE)
            .byte(DEMODULATOR, SIGNAL_LOCKED | DATA_LOCKED)
            .byte(AGC, 100)
            .bytesAt(MANTISSA, {0x01, 0xE2, 0x40})    // 123456
            .byte(EXPONENT, 9)
            .byte(72, 250)                            // Uncorrectables
            .byte(73, 201)                            // DemodulatorGain
            .byte(74, 202)                            // NEST
            .byte(75, 203)                            // Clock_Off
            .word(FREQUENCY_ERROR_WORD, 1000)
            .byte(78, 204).byte(79, 205)              // ADC_MID, ADC_CLIP
            .byte(80, 0xB7)                           // Digital_Gain: GNYQA 3, GFARA 7
            .byte(81, 206)                            // AA_CLAMP
            .word(82, 0xBEEF)                         // RFEND: not decoded
            .word(84, 40000).word(86, 3).word(88, 65535).word(90, 5)
            .word(92, 6).word(94, 33000).word(96, 7).word(98, 32768)
            .byte(100, 0x04)                          // Filter: IGMP
            .byte(101, 200)                           // CardStatus
            .bytesAt(DVB_ACCEPTED_TOTAL, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04})
            .words(110, 9, 9, 9, 9)                   // RX-in-error total: not decoded
            .words(118, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF)
            .words(126, 0, 0, 1, 0)
            .word(134, 65535)                         // BroadcastStatusPort
            .word(136, 0xD9EA)                        // LocalOscFrequency -9750
            .word(138, 0x1FFF).word(266, 0xE001)      // PID and destination tables: not status
            .word(362, 77)                            // ProgramList: not status
            .word(PROGRAM_STATUS, 40000);
        return packet;
    }

    K41TabStatusDecoder decoder;
};

// Some bytes feed several parameters. Byte 73 gives both DEMODULATOR_GAIN and AGCN. Byte 80, 0xB7,
// is 183 as a whole, 7 in its low half and 3 for GNYQA, so its set top bit must stay out of GNYQA.
// The local oscillator word is -9750 and splits into LO_FREQUENCY 9750 and CARRIER_OVER_LO 0.
// Frequency 12345 is 1234.5 MHz, cut to 1234 in the carrier text.
const ExpectedText FULL_PACKET_TEXTS[] = {
    {DSP_VERSION, "4"},
    {DSP_REVISION, "8"},
    {STATUS_TIMESTAMP, CLOCK_TEXT},
    {DATA_SYNC_LOSS, "32768"},
    {CARRIER_FREQUENCY, "1234 MHz (+1464 Hz)"},
    {VITERBI_RATE, "3"},
    {SIGNAL_STRENGTH_AS_PERCENTAGE, "90.000000"},
    {SIGNAL_LOCK, "1"},
    {DATA_LOCK, "1"},
    {LNB_FAULT, "1"},
    {VBER, "1.23e-04"},
    {UNCORRECTABLES, "250"},
    {CARRIER_TO_NOISE, "6.442805"},
    {DEMODULATOR_GAIN, "201"},
    {AGCA, "100"},
    {AGCN, "201"},
    {GNYQA, "3"},
    {GFARA, "7"},
    {NEST, "202"},
    {CLOCK_OFFSET, "203"},
    {FREQUENCY_ERROR, "1464"},
    {ADC_MID, "204"},
    {ADC_CLIP, "205"},
    {DIGITAL_GAIN, "183"},
    {AA_CLAMP, "206"},
    {DVB_ACCEPTED, "33000"},
    {TOTAL_DVB_PACKETS_ACCEPTED, "1125912791875585"},    // 4 x 2^48 + 3 x 2^32 + 2 x 2^16 + 1
    {TOTAL_UNCORRECTABLE_TS_PACKETS, "4294967296"},      // 2^32
    {TOTAL_ETHERNET_PACKETS_OUT, "18446744073709551615"},
    {ETHERNET_TRANSMIT, "40000"},
    {ETHERNET_RECEIVE, "65535"},
    {ETHERNET_PACKET_DROPPED, "3"},
    {ETHERNET_RECEIVE_ERROR, "5"},
    {CAM_STATUS, "200"},
    {DVB_SCRAMBLED, "6"},
    {DVB_CLEAR, "7"},
    {CA_PROGRAM_STATUS, "40000"},
    {SUBNET_MASK, "255.255.240.0"},
    {DEFAULT_GATEWAY_IP, "192.168.200.254"},
    {UNICAST_STATUS_IP, "239.1.2.3"},
    {UNICAST_STATUS_PORT, "50000"},
    {BROADCAST_STATUS_PORT, "65535"},
    {IGMP_ENABLE, "1"},
    {LBAND_FREQUENCY, "1234.5"},
    {LO_FREQUENCY, "9750"},
    {CARRIER_OVER_LO, "0"},
    {SYMBOL_RATE, "45000"},
    {LNB_POWER, "0"},
    {POLARITY, "1"},
    {BAND, "0"},
    {HI_VOLTAGE_SWITCH, "1"},
    {LONG_LINE_COMPENSATION_SWITCH, "0"},
    {POLARITY_SWITCHING_VOLTAGE, "0"},
    {BAND_SWITCHING_TONE_FREQUENCY, "1"},
};

// The first pass collects the parameters it has checked, and the second demands an empty text from
// all the rest. A parameter newly given a decoding must therefore be added to the table, or this
// test fails.
TEST_F(K41TabStatusDecoderTest, DecodesEveryStatusParameterAndNothingElse) {
    StatusPacketBytes packet = fullPacket();
    std::set<ReceiverParameter> decoded;
    for (const ExpectedText& expected : FULL_PACKET_TEXTS) {
        EXPECT_EQ(expected.text, decode(packet, expected.parameter)) << "parameter " << expected.parameter;
        decoded.insert(expected.parameter);
    }
    // Among the rest: the K62-only DVB-S2 readings, identity fields, RECEIVER_IP and PID_COUNT.
    for (ReceiverParameter p : everyParameter()) {
        if (decoded.count(p) == 0) {
            EXPECT_EQ("", decode(packet, p)) << "parameter " << p;
        }
    }
}

struct SignalCase {
    unsigned agc;
    unsigned demodulator;
    int deviceType;
    const char* percentage;
};

TEST_F(K41TabStatusDecoderTest, SignalStrengthPercentage) {
    // The base reading is (280 - agc) / 2, so 100 gives 90 and 255 gives 12.5. The K41M10
    // multiplies readings above 30 by 1.25 and holds them at 100: agc 218 gives 31, then 38.75,
    // while 220 gives exactly 30 and stays. With agc 0xFF and no signal lock the reading is 0,
    // except that a data lock makes it 12 on the K41M10.
    const SignalCase CASES[] = {
        {100, SIGNAL_LOCKED, R_K41M12, "90.000000"},
        {100, SIGNAL_LOCKED, R_K41M10, "100.000000"},  // 112.5 held at 100
        {101, SIGNAL_LOCKED, R_K41M12, "89.500000"},
        {0xFF, 0, R_K41M12, "0.000000"},
        {0xFF, DATA_LOCKED, R_K41M10, "12.000000"},
        {0xFF, 0, R_K41M10, "0.000000"},
        {0xFF, DATA_LOCKED, R_K41M12, "0.000000"},     // only the K41M10 lifts a weak reading
        {0xFF, SIGNAL_LOCKED, R_K41M12, "12.500000"},
        {0, SIGNAL_LOCKED, R_K41M12, "140.000000"},    // no clamp on other models
        {0, 0, R_K41M16, "140.000000"},
        {0, SIGNAL_LOCKED, R_K41M10, "100.000000"},
        {220, SIGNAL_LOCKED, R_K41M10, "30.000000"},   // 30 is not stretched
        {218, SIGNAL_LOCKED, R_K41M10, "38.750000"},
        {250, SIGNAL_LOCKED | DATA_LOCKED, R_K41M10, "15.000000"},
    };
    for (const SignalCase& c : CASES) {
        StatusPacketBytes packet = fullPacket();
        packet.byte(AGC, c.agc).byte(DEMODULATOR, c.demodulator);
        EXPECT_EQ(c.percentage, decode(packet, SIGNAL_STRENGTH_AS_PERCENTAGE, 0, c.deviceType))
            << "agc " << c.agc << " demodulator " << c.demodulator << " model " << c.deviceType;
    }
}

// The error rate is mantissa / 10^exponent: 123456 with exponent 9 is 1.23456e-04, shown as
// 1.23e-04.
struct ErrorRateCase {
    unsigned codeRate;
    unsigned mantissa;
    unsigned exponent;
    const char* vber;
    const char* carrierToNoise;
};

// Expected texts worked out apart from the code: ber rounded to single precision, then
// 4 - 0.625 log10(ber) rounded to single precision.
TEST_F(K41TabStatusDecoderTest, BitErrorRateAndCarrierToNoise) {
    // For the three-quarters code the estimate applies between two limits: 1e-08 and below reads
    // 50.0, and anything above 0.01 reads 0.0. A rate of 1e-4 gives 4 + 0.625 x 4 = 6.5. Exponent
    // 255 makes the rate vanish to zero, which lands on 50.0. The other codes ignore the rate for
    // this figure, yet VBER still shows it.
    const ErrorRateCase CASES[] = {
        {THREE_QUARTERS_CODE, 1, 4, "1.00e-04", "6.500000"},
        {THREE_QUARTERS_CODE, 123456, 9, "1.23e-04", "6.442805"},
        {THREE_QUARTERS_CODE, 5, 3, "5.00e-03", "5.438144"},
        {THREE_QUARTERS_CODE, 3, 8, "3.00e-08", "8.701799"},
        // The logarithm itself is taken in double precision: in single precision these end in 1 and 7.
        {THREE_QUARTERS_CODE, 96, 4, "9.60e-03", "5.261080"},
        {THREE_QUARTERS_CODE, 97, 5, "9.70e-04", "5.883268"},
        {THREE_QUARTERS_CODE, 1, 9, "1.00e-09", "50.0"},
        // 1e-8 in single precision lies just below 1e-8.
        {THREE_QUARTERS_CODE, 1, 8, "1.00e-08", "50.0"},
        {THREE_QUARTERS_CODE, 0, 0, "0.00e+00", "50.0"},
        {THREE_QUARTERS_CODE, 1, 255, "0.00e+00", "50.0"},
        // 0.01 in single precision lies just below 0.01, so it is still estimated.
        {THREE_QUARTERS_CODE, 1, 2, "1.00e-02", "5.250000"},
        {THREE_QUARTERS_CODE, 101, 4, "1.01e-02", "0.0"},
        {THREE_QUARTERS_CODE, 2, 2, "2.00e-02", "0.0"},
        {THREE_QUARTERS_CODE, 0xFFFFFF, 0, "1.68e+07", "0.0"},
        {0, 1, 4, "1.00e-04", "100.0"},
        {1, 1, 4, "1.00e-04", "100.0"},
        {3, 1, 9, "1.00e-09", "100.0"},
        {0xFF, 2, 2, "2.00e-02", "100.0"},
    };
    for (const ErrorRateCase& c : CASES) {
        StatusPacketBytes packet = fullPacket();
        // The mantissa is 24 bits with the high byte first, so 123456 goes in as 01 E2 40.
        packet.byte(CODE_RATE, c.codeRate)
            .bytesAt(MANTISSA, {(c.mantissa >> 16) & 0xFF, (c.mantissa >> 8) & 0xFF, c.mantissa & 0xFF})
            .byte(EXPONENT, c.exponent);
        SCOPED_TRACE(::testing::Message() << "rate " << c.codeRate << " ber " << c.mantissa << "e-" << c.exponent);
        EXPECT_EQ(c.vber, decode(packet, VBER));
        EXPECT_EQ(c.carrierToNoise, decode(packet, CARRIER_TO_NOISE));
    }
}

struct FrequencyErrorCase {
    unsigned word;
    const char* carrier;
    const char* error;
};

TEST_F(K41TabStatusDecoderTest, FrequencyErrorInHertzTruncatedTowardZero) {
    // The word is signed, so 0xFC18 is -1000. One unit is a little under 48000 / 32768 Hz, about
    // 1.4648: 1000 gives 1464.8, cut to 1464, and -32768 gives -47999, not -48000. Cutting toward
    // zero keeps the two signs symmetrical, and zero is written without a sign.
    const FrequencyErrorCase CASES[] = {
        {1000, "1234 MHz (+1464 Hz)", "1464"},     {0xFC18, "1234 MHz (-1464 Hz)", "-1464"},
        {0, "1234 MHz (0 Hz)", "0"},               {1, "1234 MHz (+1 Hz)", "1"},
        {0xFFFF, "1234 MHz (-1 Hz)", "-1"},        {0x7FFF, "1234 MHz (+47998 Hz)", "47998"},
        {0x8000, "1234 MHz (-47999 Hz)", "-47999"},
    };
    for (const FrequencyErrorCase& c : CASES) {
        StatusPacketBytes packet = fullPacket();
        packet.word(FREQUENCY_ERROR_WORD, c.word);
        EXPECT_EQ(c.carrier, decode(packet, CARRIER_FREQUENCY)) << "word " << c.word;
        EXPECT_EQ(c.error, decode(packet, FREQUENCY_ERROR)) << "word " << c.word;
    }
    StatusPacketBytes highFrequency = fullPacket();
    // The largest word is 6553.5 MHz. Rounding would give 6554, so this pins the carrier text to
    // whole megahertz cut downward, while LBAND_FREQUENCY keeps the tenth.
    highFrequency.word(FREQUENCY, 65535);
    EXPECT_EQ("6553 MHz (+1464 Hz)", decode(highFrequency, CARRIER_FREQUENCY));
    EXPECT_EQ("6553.5", decode(highFrequency, LBAND_FREQUENCY));
}

struct CounterOrderCase {
    unsigned dspFirmware;
    const char* total;
};

// From firmware byte 0x48 on, the last of the four words is the most significant and the first the
// least. Below it the second pair still holds the high half, but within each pair the high word
// comes first, so words 1, 2, 3, 4 rank as 3, 4, 1, 2.
TEST_F(K41TabStatusDecoderTest, CounterWordOrderFollowsTheDspFirmware) {
    // Counter bytes 00 01 00 02 00 03 00 04.
    const CounterOrderCase CASES[] = {
        {0x48, "1125912791875585"},  // 4 x 2^48 + 3 x 2^32 + 2 x 2^16 + 1
        {0xFF, "1125912791875585"},
        {0x47, "844442110066690"},   // 3 x 2^48 + 4 x 2^32 + 1 x 2^16 + 2
        {0x00, "844442110066690"},
    };
    const ReceiverParameter TOTALS[] = {TOTAL_DVB_PACKETS_ACCEPTED, TOTAL_ETHERNET_PACKETS_OUT,
                                        TOTAL_UNCORRECTABLE_TS_PACKETS};
    // Runs in step with TOTALS: entry i is where the counter of TOTALS[i] starts, so the two
    // arrays must keep the same order and length. Each counter is tried alone, which shows that
    // all three follow the firmware rule.
    const size_t OFFSETS[] = {102, 118, 126};
    for (const CounterOrderCase& c : CASES) {
        for (size_t i = 0; i < 3; ++i) {
            StatusPacketBytes packet = fullPacket();
            packet.byte(DSP_FIRMWARE, c.dspFirmware).words(OFFSETS[i], 1, 2, 3, 4);
            EXPECT_EQ(c.total, decode(packet, TOTALS[i])) << "firmware " << c.dspFirmware << " total " << i;
        }
    }
}

TEST_F(K41TabStatusDecoderTest, CodeRateByteReadsAsViterbiRate) {
    // The listed codes read as the code plus one. The gaps at 3 and 5, and everything from 7 up,
    // read as 0, which the loop checks over the whole byte range.
    const std::map<unsigned, int> RATES = {{0, 1}, {1, 2}, {2, 3}, {4, 5}, {6, 7}};
    for (unsigned code = 0; code < 256; ++code) {
        StatusPacketBytes packet = fullPacket();
        packet.byte(CODE_RATE, code);
        // The lookup is guarded because at() throws for a code that is not in the map.
        int rate = RATES.count(code) ? RATES.at(code) : 0;
        EXPECT_EQ(std::to_string(rate), decode(packet, VITERBI_RATE)) << "code " << code;
    }
}

TEST_F(K41TabStatusDecoderTest, LockBitsAreIndependent) {
    // 0xEE has every bit set except the two lock bits, so it would catch a decoder that tests the
    // byte for nonzero or uses too wide a mask.
    const unsigned BYTES[] = {0x00, 0x01, 0x10, 0x11, 0xEE};
    for (unsigned byte : BYTES) {
        StatusPacketBytes packet = fullPacket();
        packet.byte(DEMODULATOR, byte);
        EXPECT_EQ((byte & 0x01) ? "1" : "0", decode(packet, SIGNAL_LOCK)) << "byte " << byte;
        EXPECT_EQ((byte & 0x10) ? "1" : "0", decode(packet, DATA_LOCK)) << "byte " << byte;
    }
}

TEST_F(K41TabStatusDecoderTest, CaProgramStatusPerEntryAndZeroOutsideTheList) {
    StatusPacketBytes packet = fullPacket();
    // Sixteen two-byte entries from offset 394 end at 426, exactly the packet's length. Values
    // from 32768 up also show that the entries are read as unsigned.
    for (int i = 0; i < 16; ++i) {
        packet.word(PROGRAM_STATUS + 2 * static_cast<size_t>(i), 32768 + static_cast<unsigned>(i));
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(std::to_string(32768 + i), decode(packet, CA_PROGRAM_STATUS, i)) << "index " << i;
    }
    // Entry 16 would start at offset 426, just past the packet, so the index has to be checked
    // before the read. A bad index gives "0", unlike a bad packet, which gives an empty text.
    for (int index : {-1, 16, 1000}) {
        EXPECT_EQ("0", decode(packet, CA_PROGRAM_STATUS, index)) << "index " << index;
    }
}

TEST_F(K41TabStatusDecoderTest, PacketOfAnyOtherLengthIsNotDecoded) {
    StatusPacketBytes packet = fullPacket();
    // 424 bytes is a K62 packet; 130 a KRow83 one.
    for (size_t size : {size_t(0), size_t(1), size_t(72), size_t(130), size_t(424), size_t(425), size_t(427),
                        size_t(1500)}) {
        StatusPacketBytes other = packet.resized(size);
        for (ReceiverParameter p : everyParameter()) {
            EXPECT_EQ("", decode(other, p, 0, R_K41M10)) << "size " << size << " parameter " << p;
        }
        // Entry 15 occupies the last two bytes, 424 and 425, so it is the first reading to run
        // over the end of a packet cut short by one or two bytes.
        EXPECT_EQ("", decode(other, CA_PROGRAM_STATUS, 15)) << "size " << size;
    }
}

TEST_F(K41TabStatusDecoderTest, MissingPacketIsNotDecoded) {
    // The length passed is the right one, so only a check of the pointer itself can stop the read.
    // The timestamp call shows that the check comes before the clock's text is returned.
    EXPECT_EQ("", decoder.decode(SYMBOL_RATE, nullptr, K41_PACKET_SIZE, 0, R_K41M12));
    EXPECT_EQ("", decoder.decode(STATUS_TIMESTAMP, nullptr, K41_PACKET_SIZE, 0, R_K41M12));
}

}  // namespace
