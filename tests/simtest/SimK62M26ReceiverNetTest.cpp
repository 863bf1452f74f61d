/*
 * Exercises SimulatedK62M26Receiver over UDP: the short status packet, the signed program list,
 * scripted table sections, factory reset and the ports that must stay silent. Tests that need
 * particular contents put them in place with update() before start(), then send requests through
 * UdpTestClient. Effects are checked in the reply bytes, in a snapshot() of the state or in the
 * record of received datagrams. A refusal shows as no reply within SILENCE_MS.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SimTestConfig.h"
#include "SimulatedK62M26Receiver.h"
#include "UdpTestClient.h"

namespace {

const int SILENCE_MS = 300;

K62M26SimConfig videoConfig(uint8_t deviceCode = K62M26SimConfig::K62M26) {
    K62M26SimConfig config;
    // Assigns just the base part, so the fields added by the derived config keep their defaults.
    // It has to come before the lines below, because it would overwrite answerDiscovery.
    static_cast<KTabSimConfig&>(config) = testConfig();
    config.answerDiscovery = false;
    config.deviceCode = deviceCode;
    config.factoryResetCode = std::array<uint8_t, 4>{0x01, 0x02, 0x03, 0x04};
    return config;
}

}  // namespace

TEST(SimK62M26ReceiverNet, StatusIsTheHeadOfTheK62PacketBuiltFieldByField) {
    SimulatedK62M26Receiver sim(videoConfig(K62M26SimConfig::K62M27));
    sim.update([](K62M26SimState& s) {
        // The four 16-bit words are 1, 2, 3, 4 from the top down, all different so that a wrong
        // word order shows in the packet.
        s.status.totalEthernetPacketsOut = 0x0001000200030004ull;
        s.status.cardStatus = 3;
        s.rf.frequency = 12345;
        s.rf.localOscillator = -9750;
    });
    ASSERT_TRUE(sim.start()) << sim.error();
    UdpTestClient client;
    auto reply = client.exchange(sim.address(), ktabport::STATUS_POLL, STATUS_REQUEST);
    ASSERT_TRUE(reply);
    const std::vector<uint8_t>& p = reply->bytes;
    ASSERT_EQ(136u, p.size());
    EXPECT_EQ(130, p[32]);
    EXPECT_EQ(std::vector<uint8_t>(TEST_MAC.begin(), TEST_MAC.end()), std::vector<uint8_t>(p.begin() + 34, p.begin() + 40));
    EXPECT_EQ(12345, word(p, 62));
    EXPECT_EQ(3, p[99]);
    // Least significant word first.
    EXPECT_EQ((std::vector<uint16_t>{4, 3, 2, 1}),
              (std::vector<uint16_t>{word(p, 116), word(p, 118), word(p, 120), word(p, 122)}));
    // The negative value travels as 16-bit two's complement: 65536 - 9750 = 55786 = 0xD9EA.
    EXPECT_EQ(0xD9EA, word(p, 134));
}

TEST(SimK62M26ReceiverNet, ListReadAndWriteAreSignedAndKept) {
    SimulatedK62M26Receiver sim(videoConfig());
    // List entries take 8 bytes from byte 10 on, so entry 11 starts at 10 + 8 * 11 = 98, with its
    // number first and its port 6 bytes later at 104.
    sim.update([](K62M26SimState& s) { s.programs[11] = {1234, {10, 1, 2, 3}, 5000}; });
    ASSERT_TRUE(sim.start()) << sim.error();
    UdpTestClient client;
    auto read = client.exchange(sim.address(), ktabport::VIDEO_PROGRAM, signedRequest(128, 1));
    ASSERT_TRUE(read);
    ASSERT_EQ(128u, read->bytes.size());
    EXPECT_EQ(1234, word(read->bytes, 98));
    EXPECT_EQ(5000, word(read->bytes, 104));

    std::vector<uint8_t> write = messageBody(128, 2);
    write[3] = 2;            // the stream without its nulls
    write[10 + 8 * 0] = 0x03;  // program 0 numbered 0x03E9
    write[11] = 0xE9;
    ASSERT_TRUE(client.exchange(sim.address(), ktabport::VIDEO_PROGRAM, TestSigner(TEST_MAC, TEST_PASSWORD).sign(write, 7)));
    K62M26SimState kept = sim.snapshot();
    EXPECT_EQ(2, kept.forwardMode);
    EXPECT_EQ(1001, kept.programs[0].number);
    // The read before it must not count as a write.
    EXPECT_EQ(1, kept.listWrites);
    EXPECT_FALSE(client.exchange(sim.address(), ktabport::VIDEO_PROGRAM, signedRequest(128, 1, "wrong"), SILENCE_MS));
}

TEST(SimK62M26ReceiverNet, SectionsAreSentAsScriptedAndEmptyPastTheScript) {
    SimulatedK62M26Receiver sim(videoConfig());
    // These 30 bytes are not a valid section. The receiver has to send them exactly as scripted,
    // without adding a header or padding, so that clients can be tested with broken input.
    std::vector<uint8_t> hostile(30, 0xFF);
    sim.update([&](K62M26SimState& s) { s.sdtSections = {hostile}; });
    ASSERT_TRUE(sim.start()) << sim.error();
    UdpTestClient client;
    std::vector<uint8_t> request = messageBody(26, 0x42);
    auto first = client.exchange(sim.address(), ktabport::PSI_TABLE, TestSigner(TEST_MAC, TEST_PASSWORD).sign(request, 1));
    ASSERT_TRUE(first);
    EXPECT_EQ(hostile, first->bytes);
    // Asks for section 1 when the script holds just section 0. The answer is then a full-length
    // packet whose word at byte 8 is zero, not silence.
    request[3] = 1;
    auto past = client.exchange(sim.address(), ktabport::PSI_TABLE, TestSigner(TEST_MAC, TEST_PASSWORD).sign(request, 1));
    ASSERT_TRUE(past);
    EXPECT_EQ(1046u, past->bytes.size());
    EXPECT_EQ(0, word(past->bytes, 8));
}

TEST(SimK62M26ReceiverNet, FactoryResetTakesOnlyItsCode) {
    SimulatedK62M26Receiver sim(videoConfig());
    ASSERT_TRUE(sim.start()) << sim.error();
    UdpTestClient client;
    std::vector<uint8_t> body = {0x01, 0x02, 0x03, 0x04};
    EXPECT_TRUE(client.exchange(sim.address(), ktabport::DEFAULT_CONFIG, TestSigner(TEST_MAC, TEST_PASSWORD).sign(body, 9)));
    // The message is signed anew after the change, so the signature is good and the code alone is
    // wrong.
    body[3] = 5;
    EXPECT_FALSE(client.exchange(sim.address(), ktabport::DEFAULT_CONFIG,
                                 TestSigner(TEST_MAC, TEST_PASSWORD).sign(body, 9), SILENCE_MS));
    EXPECT_EQ(1, sim.snapshot().factoryResets);
}

TEST(SimK62M26ReceiverNet, SilentOnUnusedPortsAndToDiscovery) {
    SimulatedK62M26Receiver sim(videoConfig());
    ASSERT_TRUE(sim.start()) << sim.error();
    UdpTestClient client;
    EXPECT_FALSE(client.exchange(sim.address(), ktabport::PID, signedRequest(248, 1), SILENCE_MS));
    EXPECT_FALSE(client.exchange(sim.address(), ktabport::PAT, signedRequest(88, 1), SILENCE_MS));
    std::vector<uint8_t> discovery(24, 0);
    discovery[0] = 0x80;
    discovery[1] = 0x0C;
    EXPECT_FALSE(client.exchange(sim.address(), SimulatedReceiver::DISCOVERY_PORT, discovery, SILENCE_MS));
    // Unanswered datagrams are recorded too, which lets the test tell a refusal from a datagram
    // that never arrived.
    const std::vector<SimDatagram> pid = sim.received(ktabport::PID);
    ASSERT_FALSE(pid.empty());
    EXPECT_EQ(SimVerdict::UNSUPPORTED, pid.back().verdict);
}
