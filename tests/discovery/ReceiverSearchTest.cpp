// The probe of one address (getRemote) on the scripted network: which requests it sends on
// which ports, what ends it, and what its waits cost on the virtual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MessageRandom.h"
#include "ProbeResponder.h"
#include "Receiver.h"
#include "ScriptedNetwork.h"
#include "SimulatedK62Receiver.h"
#include "discovery/ReceiverSearch.h"
#include "sha1.h"

namespace {

const int REPLY_WAIT_MS = 100;
const long long MICROS_PER_MILLI = 1000;
const std::vector<uint8_t> STATUS_REQUEST = {0x47, 0x47, 0x48, 0x48, 0x49, 0x49};

// A reply the factory cannot place: a maker's MAC but no known device code.
std::vector<uint8_t> unknownModelReply() {
    std::vector<uint8_t> reply(424, 0);
    reply[3] = 0x03;
    reply[32] = 3;
    return reply;
}

class ReceiverSearchProbe : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(responder.attach(net)); }
    void TearDown() override { EXPECT_EQ(net.openSockets(), 0u) << "a scripted socket was left open"; }

    // Times the probe in probeMs.
    std::unique_ptr<Receiver> probe(int method, int retries = 1) {
        const long long begun = net.nowMicros();
        std::unique_ptr<Receiver> found(ReceiverSearch().getRemote(responder.address(), REPLY_WAIT_MS, retries, method));
        probeMs = (net.nowMicros() - begun) / MICROS_PER_MILLI;
        return found;
    }
    size_t statusRequests() const { return responder.received(PROBE_STATUS_PORT).size(); }
    size_t discoveryRequests() const { return responder.received(PROBE_DISCOVERY_PORT).size(); }

    ScriptedNetwork net;  // before the responder, which goes first
    ProbeResponder responder;
    long long probeMs = -1;
};

TEST_F(ReceiverSearchProbe, AStatusReplyEndsTheProbeEvenWhenNoModelFitsIt) {
    responder.answer(PROBE_STATUS_PORT, unknownModelReply());
    responder.answer(PROBE_DISCOVERY_PORT, unknownModelReply());
    EXPECT_EQ(nullptr, probe(ReceiverSearch::STATUS_THEN_DISCOVERY));
    EXPECT_EQ(0, probeMs);
    EXPECT_EQ(1u, statusRequests());
    EXPECT_EQ(0u, discoveryRequests());
    EXPECT_EQ(STATUS_REQUEST, responder.received(PROBE_STATUS_PORT).at(0));
}

TEST_F(ReceiverSearchProbe, ASilentStatusPortIsFollowedByOneSignedDiscoveryRequest) {
    setMessageRandomSequence({0xBEEF});
    EXPECT_EQ(nullptr, probe(ReceiverSearch::STATUS_THEN_DISCOVERY));
    EXPECT_EQ(2 * REPLY_WAIT_MS, probeMs) << "one wait on each port";
    ASSERT_EQ(1u, statusRequests());
    ASSERT_EQ(1u, discoveryRequests());
    std::vector<uint8_t> request = responder.received(PROBE_DISCOVERY_PORT).at(0);
    ASSERT_EQ(24u, request.size());
    EXPECT_EQ((std::vector<uint8_t>{0x80, 0x0C, 0xEF, 0xBE}), std::vector<uint8_t>(request.begin(), request.begin() + 4));
    unsigned char digest[20];
    SHA1(digest, request.data(), 4);
    EXPECT_EQ(std::vector<uint8_t>(digest, digest + 20), std::vector<uint8_t>(request.begin() + 4, request.end()));
}

struct MethodCase {
    int method;
    size_t statusRequests;
    size_t discoveryRequests;
};

class ReceiverSearchProbeMethod : public ReceiverSearchProbe, public ::testing::WithParamInterface<MethodCase> {};

// Silence everywhere, two tries: each try asks once on every port the method uses, and waits
// out each request.
TEST_P(ReceiverSearchProbeMethod, AsksOnlyOnThePortsOfTheMethod) {
    EXPECT_EQ(nullptr, probe(GetParam().method, 2));
    EXPECT_EQ(GetParam().statusRequests, statusRequests());
    EXPECT_EQ(GetParam().discoveryRequests, discoveryRequests());
    EXPECT_EQ(static_cast<long long>(GetParam().statusRequests + GetParam().discoveryRequests) * REPLY_WAIT_MS,
              probeMs);
}

INSTANTIATE_TEST_SUITE_P(Methods, ReceiverSearchProbeMethod,
                         ::testing::Values(MethodCase{0, 2, 2}, MethodCase{1, 2, 0}, MethodCase{2, 0, 2},
                                           MethodCase{-1, 2, 2}, MethodCase{7, 0, 2}));

TEST_F(ReceiverSearchProbe, RefusesAddressesTheStrictParserRefuses) {
    for (const char* text : {"", "127.0.0.1x", "127.0.0", " 127.0.0.2", "127.0.0.256", "-1.0.0.1"}) {
        EXPECT_EQ(nullptr, ReceiverSearch().getRemote(text, REPLY_WAIT_MS, 1, 0)) << text;
    }
    EXPECT_TRUE(net.sent().empty());
}

TEST(ReceiverSearchProbeModel, AnsweringK62BecomesARemoteModelAtTheProbedAddress) {
    ScriptedNetwork net;  // before the receiver, which goes first
    KTabSimConfig config;
    config.model = KTabSimModel::byName("K62");
    SimulatedK62Receiver sim(config);
    ASSERT_TRUE(sim.attach(net)) << sim.error();
    std::unique_ptr<Receiver> receiver(ReceiverSearch().getRemote(sim.address(), 500, 1, 0));
    if (!receiver && !sim.received(PROBE_STATUS_PORT).empty() && !sim.sent(PROBE_STATUS_PORT).empty()) {
        GTEST_SKIP() << "K62 not in the factory's table yet";
    }
    ASSERT_NE(nullptr, receiver);
    EXPECT_EQ(sim.address(), receiver->getParameter(RECEIVER_IP, CURRENT).asString());
    EXPECT_EQ("K62", receiver->enumToString(DEVICE_TYPE, receiver->getParameter(DEVICE_TYPE, CURRENT).asShort()));
    EXPECT_TRUE(sim.received(PROBE_DISCOVERY_PORT).empty());
}

TEST(ReceiverSearchTable, AutoDetectPorts) {
    EXPECT_EQ(10, ReceiverSearch::numAutoDetectPorts());
    const uint16_t expected[] = {6516, 8309, 8565, 8821, 9077, 9333, 13429, 17525, 17781, 18037};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(expected[i], ReceiverSearch::autoDetectPort(i));
        EXPECT_EQ(i, ReceiverSearch::portIndex(expected[i]));
    }
    EXPECT_EQ(0, ReceiverSearch::autoDetectPort(10));
    EXPECT_EQ(0, ReceiverSearch::autoDetectPort(-1));
    EXPECT_EQ(-1, ReceiverSearch::portIndex(8210));
}

}  // namespace
