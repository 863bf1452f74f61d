/*
 * Each test starts a SimulatedK41TabReceiver for one model, talks to it over UDP through
 * UdpTestClient and compares the answers with the state the receiver holds. Settings arrive as
 * signed messages and are read back through tables(), while update() changes the state directly,
 * as for a fault no message sets. start() has to succeed before the first exchange.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SimTestConfig.h"
#include "SimulatedK41TabReceiver.h"
#include "UdpTestClient.h"

namespace {

const int SILENCE_MS = 300;

}  // namespace

TEST(SimK41TabReceiverNet, StatusRequestIsAnsweredWith426Bytes) {
    SimulatedK41TabReceiver sim(testConfig("K41M14"));
    ASSERT_TRUE(sim.start()) << sim.error();
    UdpTestClient client;
    auto reply = client.exchange(sim.address(), ktabport::STATUS_POLL, STATUS_REQUEST);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->bytes.size(), 426u);
    EXPECT_EQ(reply->bytes[32], 106);
    EXPECT_EQ(reply->bytes, sim.statusPacketNow());
}

TEST(SimK41TabReceiverNet, IPRemapTableLivesOnThePSIPort) {
    SimulatedK41TabReceiver sim(testConfig("K41M16"));
    ASSERT_TRUE(sim.start()) << sim.error();
    UdpTestClient client;
    std::vector<uint8_t> body = messageBody(282, 2);
    body[3] = 1;  // enable
    body[4 + 1] = 2;  // rule 0: Forward
    const uint8_t addresses[] = {10, 0, 0, 1, 10, 0, 0, 2, 255, 255, 255, 0};
    // Rule 0 begins at byte 4. These twelve bytes fill 8 to 19, so newIp comes from 12 to 15 and
    // mask from 16 to 19.
    std::copy(addresses, addresses + 12, body.begin() + 8);
    auto ack = client.exchange(sim.address(), ktabport::IP_REMAP_K41TAB, TestSigner(TEST_MAC, TEST_PASSWORD).sign(body, 3));
    ASSERT_TRUE(ack);
    KTabState kept = sim.tables();
    EXPECT_EQ(kept.ipRemapEnable, 1);
    EXPECT_EQ(kept.remapRules[0].action, 2);
    EXPECT_EQ(kept.remapRules[0].newIp, (SimAddress{10, 0, 0, 2}));
    EXPECT_EQ(kept.remapRules[0].mask, (SimAddress{255, 255, 255, 0}));
    // A well signed read on the other remap port must stay silent for this family.
    EXPECT_FALSE(client.exchange(sim.address(), ktabport::IP_REMAP, signedRequest(282, 1), SILENCE_MS));
}

TEST(SimK41TabReceiverNet, RFMessageKeepsTheLNBFaultBitItsOwn) {
    SimulatedK41TabReceiver sim(testConfig("K41M12"));
    ASSERT_TRUE(sim.start()) << sim.error();
    UdpTestClient client;
    std::vector<uint8_t> rf = {0x6B, 0x6C, 0x3C, 0x8C, 0x05, 0x08, 0x26, 0x16};
    ASSERT_TRUE(client.exchange(sim.address(), ktabport::RF, TestSigner(TEST_MAC, TEST_PASSWORD).sign(rf, 1)));
    EXPECT_EQ(sim.tables().rf.viterbiRate, 8);
    sim.update([](K41TabState& s) { s.status.lnbFault = true; });
    std::vector<uint8_t> status = sim.statusPacketNow();
    // The fault is reported as bit 0x80 on top of the configured byte: 0x05 becomes 0x85.
    EXPECT_EQ(status[64], 0x85);
    // The last two bytes of the message, 0x2616, are 9750.
    EXPECT_EQ(word(status, 136), 9750);
}
