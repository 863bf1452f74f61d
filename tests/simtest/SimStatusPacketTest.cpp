/*
 * Fills a simulated receiver's state with chosen values, builds its status packet and checks the
 * bytes at fixed offsets, with no network involved. One helper sets the state both receiver
 * families share, and each test adds its family's own fields in the same update before it takes
 * the packet. Words travel high byte first and negative values as two's complement. The order of
 * the words within a 64-bit counter varies, so the counters are compared byte by byte.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SimTestConfig.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"

namespace {

// The range must lie within the packet, as the iterators are not checked. That is why the tests
// assert the packet's size before they slice it.
std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
    return std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + count);
}

// Takes the base state, so the K62 and K41 tests share it. Most numbers have two unlike bytes, so
// a swapped byte order shows: 0x1234 would read back as 0x3412.
void fillCommon(KTabState& s) {
    s.network.ip = {127, 0, 0, 9};
    s.network.subnetMask = {255, 255, 0, 0};
    s.network.gateway = {127, 0, 0, 1};
    s.network.unicastStatusIp = {127, 0, 0, 3};
    s.network.unicastStatusPort = 0x1234;
    s.network.broadcastStatusPort = 8821;
    s.network.igmp = true;
    // The last value is checked apart from the others, near the end of the packet: -9750 is 65536
    // - 9750 = 55786, the bytes D9 EA.
    s.rf = {27500, 12345, 0x85, 0, -9750};
    // The first and the last of 32 routes. With both in place, a wrong entry size or a wrong start
    // of the table shows.
    s.pidRoutes[0] = {0x2100, 0x8000};
    s.pidRoutes[31] = {0x0200, 0x0001};
    s.destinations[15] = {{239, 1, 1, 1}, 5000};
    s.caPrograms[2] = 77;
    s.caStatus[15] = 3;
}

}  // namespace

TEST(SimStatusPacketTest, K62PacketCarriesItsStateAtTheOffsets) {
    SimulatedK62Receiver sim(testConfig("K62M23"));
    sim.update([](K62State& s) {
        fillCommon(s);
        s.dspFirmware = 0x47;
        s.status.temperature = -2;
        s.status.fpgaVersion = 3;
        s.status.fpgaRevision = 4;
        s.status.uncorrectables = 0x0102;
        s.status.rsaFlag = 1;
        s.status.csFlag = 1;
        s.status.productId[0] = 'K';
        s.status.camVersion = 5;
        s.status.camRevision = 0x60;
        s.status.dvbsStatus = 0x1505;
        s.status.frequencyOffset = -250;
        s.status.signalLevel = -50;
        s.status.cnRatio = 123;
        s.status.vberOrPer = 1234;
        s.status.dvbsSignature = 0x1111;
        s.status.ethernetTransmit = 0xA1A2;
        s.status.dvbDescrambled = 0xB1B2;
        s.status.syncLoss = 0xC1C2;
        s.status.cardStatus = 4;
        // Sets only the top and the bottom word, which travel as 1, 0, 0, 1.
        s.status.totalDvbPacketsAccepted = (1ull << 48) + 1;
        // Each word differs, so this one shows their order: the lowest goes first, as 1, 2, 3, 4.
        s.status.totalUncorrectableTsPackets = 0x0004000300020001ull;
    });
    const std::vector<uint8_t> p = sim.statusPacketNow();
    // An ASSERT, since the reads below go up to byte 423 and slice() does not check its range.
    ASSERT_EQ(p.size(), 424u);
    EXPECT_EQ(slice(p, 0, 2), (std::vector<uint8_t>{0xFF, 0xFE}));
    EXPECT_EQ(p[4], 3);
    EXPECT_EQ(p[5], 4);
    EXPECT_EQ(word(p, 8), 0x0102);
    EXPECT_EQ(word(p, 12), 1);
    EXPECT_EQ(word(p, 14), 1);
    EXPECT_EQ(p[16], 'K');
    EXPECT_EQ(p[32], 122);
    EXPECT_EQ(p[33], 0x47);
    EXPECT_EQ(slice(p, 34, 6), (std::vector<uint8_t>(TEST_MAC.begin(), TEST_MAC.end())));
    EXPECT_EQ(slice(p, 40, 16), (std::vector<uint8_t>{127, 0, 0, 9, 255, 255, 0, 0, 127, 0, 0, 1, 127, 0, 0, 3}));
    EXPECT_EQ(word(p, 56), 0x1234);
    EXPECT_EQ(p[58], 5);
    EXPECT_EQ(p[59], 0x60);
    EXPECT_EQ(word(p, 60), 27500);
    EXPECT_EQ(word(p, 62), 12345);
    EXPECT_EQ(p[64], 0x85);
    EXPECT_EQ(p[65], 0);
    EXPECT_EQ(word(p, 66), 0x1505);
    // -250 is 65536 - 250 = 65286, or FF 06. In the same way -50 gives FF CE on the next line.
    EXPECT_EQ(slice(p, 68, 2), (std::vector<uint8_t>{0xFF, 0x06}));
    EXPECT_EQ(slice(p, 70, 2), (std::vector<uint8_t>{0xFF, 0xCE}));
    EXPECT_EQ(word(p, 72), 123);
    EXPECT_EQ(word(p, 74), 1234);
    EXPECT_EQ(word(p, 80), 0x1111);
    EXPECT_EQ(word(p, 82), 0xA1A2);
    EXPECT_EQ(word(p, 94), 0xB1B2);
    EXPECT_EQ(word(p, 96), 0xC1C2);
    EXPECT_EQ(p[98], 0x04);
    EXPECT_EQ(p[99], 4);
    EXPECT_EQ(slice(p, 100, 8), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(slice(p, 124, 8), (std::vector<uint8_t>{0, 1, 0, 2, 0, 3, 0, 4}));
    EXPECT_EQ(word(p, 132), 8821);
    EXPECT_EQ(slice(p, 134, 2), (std::vector<uint8_t>{0xD9, 0xEA}));
    EXPECT_EQ(slice(p, 136, 4), (std::vector<uint8_t>{0x21, 0x00, 0x80, 0x00}));
    // The last route takes bytes 260 to 263, right up to the destinations at 264.
    EXPECT_EQ(slice(p, 136 + 4 * 31, 4), (std::vector<uint8_t>{0x02, 0x00, 0x00, 0x01}));
    // Entry 15 starts at 264 + 90 = 354 and ends at 359, just before the words at 360. It holds
    // four address bytes, then the port: 5000 is 13 88.
    EXPECT_EQ(slice(p, 264 + 6 * 15, 6), (std::vector<uint8_t>{239, 1, 1, 1, 0x13, 0x88}));
    EXPECT_EQ(word(p, 360 + 4), 77);
    // The last word of the packet, bytes 422 and 423.
    EXPECT_EQ(word(p, 392 + 30), 3);
}

TEST(SimStatusPacketTest, K41TabPacketCarriesItsStateAtTheOffsets) {
    SimulatedK41TabReceiver sim(testConfig("K41M16"));
    sim.update([](K41TabState& s) {
        fillCommon(s);
        s.status.microFirmware = 0x0312;
        s.status.viterbiRate = 2;
        s.status.demodulatorStatus = 0x11;
        s.status.signalStrength = 100;
        s.status.vberMantissa = 0x01E240;
        s.status.vberExponent = 9;
        s.status.frequencyError = -1000;
        s.status.digitalGain = 0x2F;
        s.status.aaClamp = 7;
        s.status.lnbFault = true;
        s.status.cardStatus = 9;
        s.status.totalDvbPacketsAccepted = 0x0004000300020001ull;
    });
    const std::vector<uint8_t> p = sim.statusPacketNow();
    // Two bytes longer than the K62 packet. From byte 100 on, the fields both packets share lie
    // two bytes further than there: the routes at 138 instead of 136, the destinations at 266
    // instead of 264.
    ASSERT_EQ(p.size(), 426u);
    EXPECT_EQ(p[32], 108);
    // The update does not set this value, so it is the one the receiver starts with. The older DSP
    // test below sets 0x47 instead.
    EXPECT_EQ(p[33], 0x48);
    EXPECT_EQ(slice(p, 34, 6), (std::vector<uint8_t>(TEST_MAC.begin(), TEST_MAC.end())));
    EXPECT_EQ(slice(p, 40, 4), (std::vector<uint8_t>{127, 0, 0, 9}));
    EXPECT_EQ(word(p, 56), 0x1234);
    EXPECT_EQ(word(p, 58), 0x0312);
    EXPECT_EQ(word(p, 60), 27500);
    EXPECT_EQ(word(p, 62), 12345);
    EXPECT_EQ(p[64], 0x85) << "LNB bits 0-6 from the RF settings, bit 7 the LNB fault";
    EXPECT_EQ(p[65], 2);
    EXPECT_EQ(p[66], 0x11);
    EXPECT_EQ(p[67], 100);
    // The mantissa takes three bytes, high byte first, and the exponent the fourth.
    EXPECT_EQ(slice(p, 68, 4), (std::vector<uint8_t>{0x01, 0xE2, 0x40, 9}));
    // -1000 is 65536 - 1000 = 64536, or FC 18.
    EXPECT_EQ(slice(p, 76, 2), (std::vector<uint8_t>{0xFC, 0x18}));
    EXPECT_EQ(p[80], 0x2F);
    EXPECT_EQ(p[81], 7);
    EXPECT_EQ(p[100], 0x04);
    EXPECT_EQ(p[101], 9);
    EXPECT_EQ(slice(p, 102, 8), (std::vector<uint8_t>{0, 1, 0, 2, 0, 3, 0, 4}));
    EXPECT_EQ(word(p, 134), 8821);
    EXPECT_EQ(slice(p, 136, 2), (std::vector<uint8_t>{0xD9, 0xEA}));
    EXPECT_EQ(slice(p, 138, 4), (std::vector<uint8_t>{0x21, 0x00, 0x80, 0x00}));
    EXPECT_EQ(slice(p, 266 + 6 * 15, 6), (std::vector<uint8_t>{239, 1, 1, 1, 0x13, 0x88}));
    EXPECT_EQ(word(p, 362 + 4), 77);
    EXPECT_EQ(word(p, 394 + 30), 3);
}

// Here the low 32 bits go first, but within each half the high word leads. A counter sent lowest
// word first, as in the K41M16 test, would turn this value into 2, 1, 4, 3.
TEST(SimStatusPacketTest, OlderK41DspSendsCountersAsLowHalfFirst) {
    SimulatedK41TabReceiver sim(testConfig("K41M12"));
    sim.update([](K41TabState& s) {
        s.dspFirmware = 0x47;
        // 3 x 2^48 + 4 x 2^32 + 1 x 2^16 + 2 travels as the words 1, 2, 3, 4.
        s.status.totalEthernetPacketsOut = (3ull << 48) + (4ull << 32) + (1ull << 16) + 2;
    });
    const std::vector<uint8_t> p = sim.statusPacketNow();
    EXPECT_EQ(slice(p, 118, 8), (std::vector<uint8_t>{0, 1, 0, 2, 0, 3, 0, 4}));
}
