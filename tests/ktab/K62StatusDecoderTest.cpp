/*
 * Checks how raw bytes of a K62 status packet turn into the text shown for each receiver
 * parameter. Tests start from one fully populated packet, overwrite the bytes under study and
 * compare the decoder's answer with literal text. A table of expected texts covers the whole
 * packet, and the later tests then vary one field at a time through bit positions, signs, range
 * ends and the two layouts chosen by the marker word. The last tests cover packets of the wrong
 * length, a null packet and the clock behind the timestamp, which is injected so that its text is
 * predictable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ktab/K62StatusDecoder.h"
#include "support/StatusPacketBytes.h"

namespace {

// The only length the decoder accepts. The sixteen CA program words starting at byte 392 end
// exactly here: 392 + 2 x 16 = 424.
const size_t K62_PACKET_SIZE = 424;
// The hour has a single digit on purpose of shape: the pattern for the default clock further down
// also allows one or two digits there.
const char* const CLOCK_TEXT = "2026/03/07 9:05:03.042";

// These constants are byte offsets into the packet, for the word fields too, so neighbouring words
// are 2 apart. The code byte and the status bits are single bytes side by side, at 66 and 67.
const size_t LNB_BYTE = 64;
const size_t CODE_BYTE = 66;
const size_t STATUS_BITS = 67;
const size_t FREQUENCY = 62;
const size_t FREQUENCY_OFFSET_WORD = 68;
const size_t SIGNAL_LEVEL = 70;
const size_t CN_RATIO = 72;
const size_t ERROR_RATE = 74;
const size_t MARKER = 80;
const size_t LOCAL_OSC = 134;
const size_t PROGRAM_STATUS = 392;
const unsigned NEWER_MARKER = 0x5555;
const unsigned OLDER_MARKER = 0x0000;

// Every test gets a fresh decoder with a fixed clock, so STATUS_TIMESTAMP can be compared as plain
// text like the other parameters.
class K62StatusDecoderTest : public ::testing::Test {
protected:
    K62StatusDecoderTest() : decoder([] { return std::string(CLOCK_TEXT); }) {}

    // Passes the packet's real length along, which lets the length test reuse this helper with
    // resized packets. A null packet cannot go through here, so that test calls the decoder
    // directly.
    std::string decode(const StatusPacketBytes& packet, ReceiverParameter p, int index = 0) const {
        return decoder.decode(p, packet.bytes.data(), packet.bytes.size(), index);
    }

    // A locked packet of the newer layout with every field set apart from its neighbours.
    static StatusPacketBytes fullPacket() {
        StatusPacketBytes packet(K62_PACKET_SIZE);
        // Several words are above 32767 so that a signed reading would show: 40000 would come out
        // as -25536. The four-word totals have their lowest word first, and the words 1, 2, 3, 4
        // at byte 124 pin that order, because swapping two of them changes the sum. Fields that
        // must not be decoded are filled as well, so decoding them by mistake gives text instead
        // of an empty string.
        packet.word(0, 0xFFF6)                      // Temperature: not a status parameter
            .bytesAt(4, {7, 8})                     // FPGA version pair: identity, not decoded here
            .word(8, 40000)                         // Uncorrectables
            .word(12, 0x0003)                       // RSAFlag
            .word(14, 0x0002)                       // CSFlag: bit 0 clear
            .bytesAt(16, {'K', '6', '2', 0x1B})     // ProductID: never decoded
            .byte(32, 0x64)                         // DeviceType
            .byte(33, 0x3A)                         // DSPFirmWare 3.10
            .bytesAt(34, {0x00, 0x20, 0x4A, 1, 2, 3})
            .bytesAt(40, {10, 1, 2, 3})             // ReceiverIP: never from the status
            .bytesAt(44, {255, 255, 240, 0})
            .bytesAt(48, {192, 168, 200, 254})
            .bytesAt(52, {239, 1, 2, 3})
            .word(56, 50000)                        // UnicastStatusPort
            .bytesAt(58, {2, 0x31})                 // CAM version pair: identity
            .word(60, 45000)                        // SymbolRate
            .word(FREQUENCY, 12345)                 // 0.1 MHz
            .byte(LNB_BYTE, 0xA5)                   // DVB-S2, polarity voltage, band, power
            .byte(CODE_BYTE, 13)
            .byte(STATUS_BITS, 0x0D)                // lock, LNB fault / pilots, frame length
            .word(FREQUENCY_OFFSET_WORD, 250)
            .word(SIGNAL_LEVEL, 0xFFCE)             // -50 dBm
            .word(CN_RATIO, 123)
            .word(ERROR_RATE, 1234)
            .word(76, 11).word(78, 12)              // BCH and LDPC rates: not decoded
            .word(MARKER, NEWER_MARKER)
            .word(82, 40000).word(84, 3).word(86, 65535).word(88, 5)
            .word(90, 6).word(92, 33000).word(94, 7).word(96, 32768)
            .byte(98, 0x04)                         // Filter: IGMP
            .byte(99, 200)                          // CardStatus
            .words(100, 0x0001, 0x0000, 0x0000, 0x0001)
            .words(108, 9, 9, 9, 9)                 // RX-in-error total: not decoded
            .words(116, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF)
            .words(124, 1, 2, 3, 4)
            .word(132, 65535)                       // BroadcastStatusPort
            .word(LOCAL_OSC, 0xD9EA)                // -9750 MHz
            .word(136, 0x1FFF).word(264, 0xE001)    // PID and destination tables: not status
            .word(360, 77)                          // ProgramList: not status
            .word(PROGRAM_STATUS, 40000);
        return packet;
    }

    // Sets the marker together with the status bits because the same bit means different things in
    // the two layouts. Everything else keeps its value from the full packet, such as the signal
    // level of -50.
    static StatusPacketBytes demodulator(unsigned marker, unsigned statusBits) {
        StatusPacketBytes packet = fullPacket();
        packet.word(MARKER, marker).byte(STATUS_BITS, statusBits);
        return packet;
    }

    K62StatusDecoder decoder;
};

// One row for each parameter the decoder answers, derived from fullPacket() at index 0; a change
// to either must be matched in the other. One field can feed several rows: frequency word 12345
// with offset 250 gives "1234 MHz (+250 kHz)", "1234.5" and "250".
const ExpectedText FULL_PACKET_TEXTS[] = {
    {DSP_VERSION, "3"},
    {DSP_REVISION, "10"},
    {STATUS_TIMESTAMP, CLOCK_TEXT},
    {DATA_SYNC_LOSS, "32768"},
    {CARRIER_FREQUENCY, "1234 MHz (+250 kHz)"},
    {DVB_SIGNAL_TYPE, "1"},
    {VITERBI_RATE, "1"},
    {MODCOD, "13"},
    {SIGNAL_STRENGTH_AS_DBM, "-50"},
    {SIGNAL_STRENGTH_AS_PERCENTAGE, "50.000000"},
    {SIGNAL_LOCK, "1"},
    {DATA_LOCK, "1"},
    {LNB_FAULT, "1"},
    {VBER, "1.23e-04"},
    {PER, "1.23e-03"},
    {UNCORRECTABLES, "40000"},
    {CARRIER_TO_NOISE, "12.300000"},
    {FREQUENCY_OFFSET, "250"},
    {SPECTRAL_INVERSION_FLAG, "0"},
    {PILOT_SYMBOL_FLAG, "1"},
    {FRAME_LENGTH, "1"},
    {DVB_ACCEPTED, "33000"},
    {TOTAL_DVB_PACKETS_ACCEPTED, "281474976710657"},          // 2^48 + 1
    {TOTAL_UNCORRECTABLE_TS_PACKETS, "1125912791875585"},     // 4 x 2^48 + 3 x 2^32 + 2 x 2^16 + 1
    {TOTAL_ETHERNET_PACKETS_OUT, "18446744073709551615"},     // 2^64 - 1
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
    {LNB_POWER, "1"},
    {POLARITY, "0"},
    {BAND, "1"},
    {HI_VOLTAGE_SWITCH, "0"},
    {LONG_LINE_COMPENSATION_SWITCH, "0"},
    {POLARITY_SWITCHING_VOLTAGE, "1"},
    {BAND_SWITCHING_TONE_FREQUENCY, "0"},
    {DVB_SIGNAL_TYPE_CONTROL, "2"},
    {RSA_FLAG, "1"},
    {CS_FLAG, "0"},
};

// The table is used twice: its rows are compared with the decoded text, and its parameters form
// the set that may be non-empty. A newly decoded parameter therefore fails the second loop until
// it gets a row.
TEST_F(K62StatusDecoderTest, DecodesEveryStatusParameterAndNothingElse) {
    StatusPacketBytes packet = fullPacket();
    std::set<ReceiverParameter> decoded;
    for (const ExpectedText& expected : FULL_PACKET_TEXTS) {
        EXPECT_EQ(expected.text, decode(packet, expected.parameter)) << "parameter " << expected.parameter;
        decoded.insert(expected.parameter);
    }
    // Identity fields, RECEIVER_IP, PID_COUNT and the tables are someone else's to fill.
    for (ReceiverParameter p : everyParameter()) {
        if (decoded.count(p) == 0) {
            EXPECT_EQ("", decode(packet, p)) << "parameter " << p;
        }
    }
}

// LNB_BITS is ordered by bit number, so its index is the bit that the parameter must follow. Bit 7
// holds the signal type and is tested through the two DVB_SIGNAL_TYPE parameters.
TEST_F(K62StatusDecoderTest, LnbBitsAndSignalTypeFollowTheirOwnBit) {
    const ReceiverParameter LNB_BITS[] = {LNB_POWER, POLARITY, BAND, HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH,
                                          POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY};
    for (unsigned bit = 0; bit < 7; ++bit) {
        StatusPacketBytes packet = fullPacket();
        // Replaces the whole byte, leaving exactly one bit set, so a parameter reading a
        // neighbour's bit fails in both directions.
        packet.byte(LNB_BYTE, 1u << bit);
        for (unsigned other = 0; other < 7; ++other) {
            EXPECT_EQ(other == bit ? "1" : "0", decode(packet, LNB_BITS[other])) << "bit " << bit;
        }
        // Bit 7 is clear for all these bytes. The same bit is shown as 0 or 1 by one parameter and
        // as 1 or 2 by the other; the full packet, with bit 7 set, covers "1" and "2".
        EXPECT_EQ("0", decode(packet, DVB_SIGNAL_TYPE));
        EXPECT_EQ("1", decode(packet, DVB_SIGNAL_TYPE_CONTROL));
    }
}

// One input pair and the texts it must give. The single lock text serves both SIGNAL_LOCK and
// DATA_LOCK, which have no separate bits.
struct DemodulatorCase {
    unsigned marker;
    unsigned statusBits;
    const char* lock;
    const char* lnbFault;
    const char* spectralInversion;
    const char* pilots;
    const char* frameLength;
};

TEST_F(K62StatusDecoderTest, StatusBitsFollowTheLayoutMarker) {
    // In the newer layout bit 0 is lock, bit 1 spectral inversion, bit 2 both LNB fault and
    // pilots, bit 3 frame length, and bits 4 and 5 are ignored. In the older one bits 0 and 1
    // together are lock, bit 2 is pilots, bit 3 frame length, bit 4 spectral inversion and bit 5
    // LNB fault.
    const DemodulatorCase CASES[] = {
        {NEWER_MARKER, 0x01, "1", "0", "0", "0", "0"},
        {NEWER_MARKER, 0x02, "0", "0", "1", "0", "0"},
        {NEWER_MARKER, 0x04, "0", "1", "0", "1", "0"},
        {NEWER_MARKER, 0x08, "0", "0", "0", "0", "1"},
        {NEWER_MARKER, 0x30, "0", "0", "0", "0", "0"},
        // The older layout needs both lock bits.
        {OLDER_MARKER, 0x01, "0", "0", "0", "0", "0"},
        {OLDER_MARKER, 0x02, "0", "0", "0", "0", "0"},
        {OLDER_MARKER, 0x03, "1", "0", "0", "0", "0"},
        {OLDER_MARKER, 0x04, "0", "0", "0", "1", "0"},
        {OLDER_MARKER, 0x08, "0", "0", "0", "0", "1"},
        {OLDER_MARKER, 0x10, "0", "0", "1", "0", "0"},
        {OLDER_MARKER, 0x20, "0", "1", "0", "0", "0"},
        // Any marker but 0x5555 is the older layout.
        {0x5554, 0x01, "0", "0", "0", "0", "0"},
        {0xAAAA, 0x3F, "1", "1", "1", "1", "1"},
    };
    for (const DemodulatorCase& c : CASES) {
        StatusPacketBytes packet = demodulator(c.marker, c.statusBits);
        SCOPED_TRACE(::testing::Message() << "marker " << c.marker << " bits " << c.statusBits);
        EXPECT_EQ(c.lock, decode(packet, SIGNAL_LOCK));
        EXPECT_EQ(c.lock, decode(packet, DATA_LOCK));
        EXPECT_EQ(c.lnbFault, decode(packet, LNB_FAULT));
        EXPECT_EQ(c.spectralInversion, decode(packet, SPECTRAL_INVERSION_FLAG));
        EXPECT_EQ(c.pilots, decode(packet, PILOT_SYMBOL_FLAG));
        EXPECT_EQ(c.frameLength, decode(packet, FRAME_LENGTH));
    }
}

// The two bytes are neighbours, so each is filled with ones while the other is zero. Reading them
// as one word or at an offset one too far would carry bits across.
TEST_F(K62StatusDecoderTest, StatusBitsLeaveTheCodeByteAlone) {
    StatusPacketBytes packet = demodulator(NEWER_MARKER, 0xFF);
    packet.byte(CODE_BYTE, 0x00);
    EXPECT_EQ("0", decode(packet, VITERBI_RATE));
    EXPECT_EQ("0", decode(packet, MODCOD));
    packet = demodulator(NEWER_MARKER, 0x00);
    packet.byte(CODE_BYTE, 0xFF);
    EXPECT_EQ("0", decode(packet, SIGNAL_LOCK));
    EXPECT_EQ("0", decode(packet, FRAME_LENGTH));
}

struct SignalCase {
    int level;
    const char* dbm;
    const char* percentage;
};

// A level is only shown when the demodulator is locked, hence status bits 0x01 in the newer
// layout.
TEST_F(K62StatusDecoderTest, SignalStrengthWhenLocked) {
    // The percentage is (level + 75) x 2, held at 0 below -75 and at 101 above -25: -74 gives 2,
    // -50 gives 50, and -24 would give 102 but shows 101. The dBm text is the level itself up to
    // 4; from 5 upwards it is "100".
    const SignalCase CASES[] = {
        {-50, "-50", "50.000000"},   {-75, "-75", "0.000000"},      {-76, "-76", "0.000000"},
        {-74, "-74", "2.000000"},    {-25, "-25", "100.000000"},    {-24, "-24", "101.000000"},
        {4, "4", "101.000000"},      {5, "100", "101.000000"},      {-32768, "-32768", "0.000000"},
        {32767, "100", "101.000000"}, {0, "0", "101.000000"},
    };
    for (const SignalCase& c : CASES) {
        StatusPacketBytes packet = demodulator(NEWER_MARKER, 0x01);
        // Masking keeps the low 16 bits of the two's complement value, so -50 is stored as 0xFFCE.
        packet.word(SIGNAL_LEVEL, static_cast<unsigned>(c.level) & 0xFFFF);
        EXPECT_EQ(c.dbm, decode(packet, SIGNAL_STRENGTH_AS_DBM)) << "level " << c.level;
        EXPECT_EQ(c.percentage, decode(packet, SIGNAL_STRENGTH_AS_PERCENTAGE)) << "level " << c.level;
    }
}

// The packet still carries a level of -50, so these texts prove that lock is checked before the
// level is used. The unlocked percentage is "0.0", not the "0.000000" that a locked weak signal
// gives.
TEST_F(K62StatusDecoderTest, SignalStrengthWhenNotLocked) {
    for (unsigned marker : {NEWER_MARKER, OLDER_MARKER}) {
        StatusPacketBytes packet = demodulator(marker, 0x00);
        EXPECT_EQ("-100", decode(packet, SIGNAL_STRENGTH_AS_DBM));
        EXPECT_EQ("0.0", decode(packet, SIGNAL_STRENGTH_AS_PERCENTAGE));
    }
    // One lock bit is enough in the newer layout but not in the older one, and the signal strength
    // has to use that same rule.
    StatusPacketBytes olderOneLockBit = demodulator(OLDER_MARKER, 0x01);
    EXPECT_EQ("-100", decode(olderOneLockBit, SIGNAL_STRENGTH_AS_DBM));
}

struct CarrierToNoiseCase {
    unsigned marker;
    unsigned ratio;
    const char* text;
};

TEST_F(K62StatusDecoderTest, CarrierToNoiseScaleFollowsTheLayout) {
    // The word is signed and counts tenths in the newer layout, hundredths in the older. 0xFFFB is
    // -5, so it reads as -0.5 or -0.05.
    const CarrierToNoiseCase CASES[] = {
        {NEWER_MARKER, 123, "12.300000"},      {OLDER_MARKER, 123, "1.230000"},
        {NEWER_MARKER, 0xFFFB, "-0.500000"},   {OLDER_MARKER, 0xFFFB, "-0.050000"},
        {NEWER_MARKER, 0x8000, "-3276.800000"}, {OLDER_MARKER, 0x7FFF, "327.670000"},
        {NEWER_MARKER, 0, "0.000000"},
    };
    for (const CarrierToNoiseCase& c : CASES) {
        StatusPacketBytes packet = fullPacket();
        packet.word(MARKER, c.marker).word(CN_RATIO, c.ratio);
        EXPECT_EQ(c.text, decode(packet, CARRIER_TO_NOISE)) << "ratio " << c.ratio;
    }
}

struct ErrorRateCase {
    unsigned word;
    const char* vber;
    const char* per;
};

TEST_F(K62StatusDecoderTest, ErrorRatesShareOneUnsignedWord) {
    // VBER is the word times 1e-7 and PER the same word times 1e-6: 1234 gives 1.234e-04 and
    // 1.234e-03, shown with two decimals. Words above 32767 must stay positive.
    const ErrorRateCase CASES[] = {
        {1234, "1.23e-04", "1.23e-03"},
        {40000, "4.00e-03", "4.00e-02"},
        {65535, "6.55e-03", "6.55e-02"},
        {0, "0.00e+00", "0.00e+00"},
    };
    for (const ErrorRateCase& c : CASES) {
        StatusPacketBytes packet = fullPacket();
        packet.word(ERROR_RATE, c.word);
        EXPECT_EQ(c.vber, decode(packet, VBER)) << "word " << c.word;
        EXPECT_EQ(c.per, decode(packet, PER)) << "word " << c.word;
    }
}

// Two raw words and the three texts made from them. The offset is held as its 16-bit pattern, so
// 0xFF06 stands for -250.
struct FrequencyCase {
    unsigned frequency;
    unsigned offset;
    const char* carrier;
    const char* lband;
    const char* offsetText;
};

TEST_F(K62StatusDecoderTest, CarrierFrequencyShowsThePlusSignOnlyAboveZero) {
    // The carrier text cuts the tenths off without rounding, so 65535 gives 6553 MHz. The L-band
    // text keeps them but drops a zero tenth: 12340 gives "1234" and 9 gives "0.9".
    const FrequencyCase CASES[] = {
        {12345, 250, "1234 MHz (+250 kHz)", "1234.5", "250"},
        {12345, 0xFF06, "1234 MHz (-250 kHz)", "1234.5", "-250"},
        {12345, 0, "1234 MHz (0 kHz)", "1234.5", "0"},
        {65535, 0x7FFF, "6553 MHz (+32767 kHz)", "6553.5", "32767"},
        {12340, 0, "1234 MHz (0 kHz)", "1234", "0"},
        {9, 0x8000, "0 MHz (-32768 kHz)", "0.9", "-32768"},
    };
    for (const FrequencyCase& c : CASES) {
        StatusPacketBytes packet = fullPacket();
        packet.word(FREQUENCY, c.frequency).word(FREQUENCY_OFFSET_WORD, c.offset);
        EXPECT_EQ(c.carrier, decode(packet, CARRIER_FREQUENCY));
        EXPECT_EQ(c.lband, decode(packet, LBAND_FREQUENCY));
        EXPECT_EQ(c.offsetText, decode(packet, FREQUENCY_OFFSET));
    }
}

// Both parameters read the same byte, each by its own mapping, and a code unknown to one of them
// gives "0" there. Code 13 is rate 1 and MODCOD 13, while code 18 is rate 2 but MODCOD 0.
TEST_F(K62StatusDecoderTest, CodeByteReadsAsRateAndAsModcod) {
    const std::map<unsigned, int> RATES = {{13, 1}, {18, 2}, {21, 3}, {24, 5}, {25, 6}, {26, 7}};
    // Goes through all 256 values of the byte, so codes between and beyond the mapped ones are
    // checked as well.
    for (unsigned code = 0; code < 256; ++code) {
        StatusPacketBytes packet = fullPacket();
        packet.byte(CODE_BYTE, code);
        int rate = RATES.count(code) ? RATES.at(code) : 0;
        // Codes 1 to 17 are kept as they are, 30 and 31 move down by one to 29 and 30, and the
        // rest become 0.
        int modcod = code >= 1 && code <= 17 ? static_cast<int>(code) : code == 30 ? 29 : code == 31 ? 30 : 0;
        EXPECT_EQ(std::to_string(rate), decode(packet, VITERBI_RATE)) << "code " << code;
        EXPECT_EQ(std::to_string(modcod), decode(packet, MODCOD)) << "code " << code;
    }
}

struct LocalOscillatorCase {
    unsigned word;
    const char* frequency;
    const char* carrierOverLo;
};

TEST_F(K62StatusDecoderTest, LocalOscillatorSignCarriesTheSide) {
    // The word is signed: its magnitude is the frequency, and a negative sign turns
    // CARRIER_OVER_LO to "0". Zero counts as the positive side. 0x8000 must give 32768, which does
    // not fit a signed 16-bit value, so the negation needs a wider type.
    const LocalOscillatorCase CASES[] = {
        {0xD9EA, "9750", "0"}, {0x2616, "9750", "1"}, {0, "0", "1"}, {0x8000, "32768", "0"}, {0x7FFF, "32767", "1"},
    };
    for (const LocalOscillatorCase& c : CASES) {
        StatusPacketBytes packet = fullPacket();
        packet.word(LOCAL_OSC, c.word);
        EXPECT_EQ(c.frequency, decode(packet, LO_FREQUENCY)) << "word " << c.word;
        EXPECT_EQ(c.carrierOverLo, decode(packet, CARRIER_OVER_LO)) << "word " << c.word;
    }
}

// An index outside 0 to 15 gives "0" and not the empty string, which is kept for packets and
// parameters that are not decoded.
TEST_F(K62StatusDecoderTest, CaProgramStatusPerEntryAndZeroOutsideTheList) {
    StatusPacketBytes packet = fullPacket();
    for (int i = 0; i < 16; ++i) {
        // Each entry gets its own value, 65535 down to 65520, so a wrong stride or start shows up.
        // The last one lies at byte 422 and ends the packet.
        packet.word(PROGRAM_STATUS + 2 * static_cast<size_t>(i), 65535 - static_cast<unsigned>(i));
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(std::to_string(65535 - i), decode(packet, CA_PROGRAM_STATUS, i)) << "index " << i;
    }
    for (int index : {-1, 16, 17, 1000, -1000}) {
        EXPECT_EQ("0", decode(packet, CA_PROGRAM_STATUS, index)) << "index " << index;
    }
    // Only the CA program list looks at the index.
    EXPECT_EQ("65535", decode(packet, ETHERNET_RECEIVE, 99));
}

TEST_F(K62StatusDecoderTest, PacketOfAnyOtherLengthIsNotDecoded) {
    StatusPacketBytes packet = fullPacket();
    // 423 and 425 sit right beside the accepted length, so neither a "too short" nor a "too long"
    // check alone is enough.
    for (size_t size : {size_t(0), size_t(1), size_t(100), size_t(134), size_t(423), size_t(425), size_t(426),
                        size_t(1500)}) {
        StatusPacketBytes other = packet.resized(size);
        // This includes STATUS_TIMESTAMP, whose text comes from the clock and not from the packet:
        // the length is checked for it too.
        for (ReceiverParameter p : everyParameter()) {
            EXPECT_EQ("", decode(other, p)) << "size " << size << " parameter " << p;
        }
        EXPECT_EQ("", decode(other, CA_PROGRAM_STATUS, 15)) << "size " << size;
    }
}

TEST_F(K62StatusDecoderTest, MissingPacketIsNotDecoded) {
    // The length is the accepted one, so only a check of the pointer itself can give the empty
    // result.
    EXPECT_EQ("", decoder.decode(SYMBOL_RATE, nullptr, K62_PACKET_SIZE, 0));
    EXPECT_EQ("", decoder.decode(STATUS_TIMESTAMP, nullptr, K62_PACKET_SIZE, 0));
}

TEST_F(K62StatusDecoderTest, TimestampIsTheTimeOfTheCall) {
    int calls = 0;
    // The text holds the call number, which shows that the clock is asked once per decode, not at
    // construction and not kept from an earlier call. The lambda refers to the local counter, so
    // the decoder must not outlive it.
    K62StatusDecoder counting([&calls] { return "call " + std::to_string(++calls); });
    StatusPacketBytes packet = fullPacket();
    EXPECT_EQ("call 1", counting.decode(STATUS_TIMESTAMP, packet.bytes.data(), packet.bytes.size(), 0));
    EXPECT_EQ("call 2", counting.decode(STATUS_TIMESTAMP, packet.bytes.data(), packet.bytes.size(), 0));
    EXPECT_EQ(2, calls);
}

TEST_F(K62StatusDecoderTest, DefaultClockIsUtcTimestamp) {
    K62StatusDecoder withSystemClock;
    StatusPacketBytes packet = fullPacket();
    // The real time is unknown here, so only the form is checked, over the whole string.
    EXPECT_THAT(withSystemClock.decode(STATUS_TIMESTAMP, packet.bytes.data(), packet.bytes.size(), 0),
                ::testing::MatchesRegex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{1,2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}"));
}

}  // namespace
