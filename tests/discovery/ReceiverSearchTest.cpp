// The probe of one address (getRemote) on the scripted network: which requests it sends on
// which ports, what ends it, and what its waits cost on the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "MessageRandom.h"
#include "ProbeResponder.h"
#include "Receiver.h"
#include "ScriptedNetwork.h"
#include "SimulatedK62Receiver.h"
#include "discovery/ReceiverSearch.h"
#include "sha1.h"
#include "support/CaseNames.h"

namespace {

// The wait for one request, not for a whole probe; the expected times below are multiples of it.
const int REPLY_WAIT_MS = 100;
const std::vector<uint8_t> STATUS_REQUEST = {0x47, 0x47, 0x48, 0x48, 0x49, 0x49};

// A reply the factory cannot place: a maker's MAC but no known device code.
std::vector<uint8_t> unknownModelReply() {
    std::vector<uint8_t> reply(424, 0);
    // One reply serves both ports: bytes 2-3 give discovery code 0x0003, and byte 32 gives status
    // code 3.
    reply[3] = 0x03;
    reply[32] = 3;
    return reply;
}

// Puts a scripted responder on the network and counts what reaches its two ports. TearDown runs
// while the responder is still attached, so its check must hold before any member is destroyed.
class ReceiverSearchProbe : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(responder.attach(net)); }
    void TearDown() override { EXPECT_EQ(net.openSockets(), 0u) << "a scripted socket was left open"; }

    // Times the probe in probeMs.
    std::unique_ptr<Receiver> probe(int method, int retries = 1) {
        // The scripted network's clock is read on both sides of the call, so the result depends on
        // the waits and not on the machine's speed. The division drops any part of a millisecond.
        const long long begun = net.nowMicros();
        std::unique_ptr<Receiver> found(ReceiverSearch().getRemote(responder.address(), REPLY_WAIT_MS, retries, method));
        probeMs = (net.nowMicros() - begun) / NetworkCalls::MICROS_PER_MILLI;
        return found;
    }
    size_t statusRequests() const { return responder.received(PROBE_STATUS_PORT).size(); }
    size_t discoveryRequests() const { return responder.received(PROBE_DISCOVERY_PORT).size(); }

    ScriptedNetwork net;  // before the responder, which goes first
    ProbeResponder responder;
    // Negative until a probe has run, so it can't be mistaken for a probe that took no time.
    long long probeMs = -1;
};

TEST_F(ReceiverSearchProbe, AStatusReplyEndsTheProbeEvenWhenNoModelFitsIt) {
    responder.answer(PROBE_STATUS_PORT, unknownModelReply());
    // The discovery port would answer too, so the zero count below means the probe did not ask
    // there, rather than that it asked in vain.
    responder.answer(PROBE_DISCOVERY_PORT, unknownModelReply());
    EXPECT_EQ(nullptr, probe(ReceiverSearch::STATUS_THEN_DISCOVERY));
    EXPECT_EQ(0, probeMs);
    EXPECT_EQ(1u, statusRequests());
    EXPECT_EQ(0u, discoveryRequests());
    EXPECT_EQ(STATUS_REQUEST, responder.received(PROBE_STATUS_PORT).at(0));
}

TEST_F(ReceiverSearchProbe, ASilentStatusPortIsFollowedByOneSignedDiscoveryRequest) {
    // Must come before the probe, which draws the number for its request. 0xBEEF appears low byte
    // first, as EF BE, after the two opening bytes.
    setMessageRandomSequence({0xBEEF});
    EXPECT_EQ(nullptr, probe(ReceiverSearch::STATUS_THEN_DISCOVERY));
    EXPECT_EQ(2 * REPLY_WAIT_MS, probeMs) << "one wait on each port";
    ASSERT_EQ(1u, statusRequests());
    ASSERT_EQ(1u, discoveryRequests());
    std::vector<uint8_t> request = responder.received(PROBE_DISCOVERY_PORT).at(0);
    ASSERT_EQ(24u, request.size());
    EXPECT_EQ((std::vector<uint8_t>{0x80, 0x0C, 0xEF, 0xBE}), std::vector<uint8_t>(request.begin(), request.begin() + 4));
    // The request is 4 bytes of header followed by the 20-byte SHA-1 of those 4, hence 24 in all.
    unsigned char digest[20];
    SHA1(digest, request.data(), 4);
    EXPECT_EQ(std::vector<uint8_t>(digest, digest + 20), std::vector<uint8_t>(request.begin() + 4, request.end()));
}

// A method and the number of requests expected on each port after two tries.
struct MethodCase {
    int method;
    size_t statusRequests;
    size_t discoveryRequests;
};

// The text becomes part of a test name, where GoogleTest takes only letters, digits and
// underscores and wants no duplicates. A number such as -1 therefore goes through textName.
std::string methodName(const MethodCase& c) {
    switch (c.method) {
    case ReceiverSearch::STATUS_THEN_DISCOVERY:
        return "StatusThenDiscovery";
    case ReceiverSearch::STATUS_ONLY:
        return "StatusOnly";
    case ReceiverSearch::DISCOVERY_ONLY:
        return "DiscoveryOnly";
    }
    return "OutOfRange" + textName(std::to_string(c.method));
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const MethodCase& c, std::ostream* os) {
    *os << "method " << c.method;
}

class ReceiverSearchProbeMethod : public ReceiverSearchProbe, public ::testing::WithParamInterface<MethodCase> {};

// Silence everywhere, two tries: each try asks once on every port the method uses, and waits
// out each request.
TEST_P(ReceiverSearchProbeMethod, AsksOnlyOnThePortsOfTheMethod) {
    EXPECT_EQ(nullptr, probe(GetParam().method, 2));
    EXPECT_EQ(GetParam().statusRequests, statusRequests());
    EXPECT_EQ(GetParam().discoveryRequests, discoveryRequests());
    // Each unanswered request costs one full wait: method 0 sends 2 + 2 requests and takes 400 ms,
    // method 1 sends 2 and takes 200 ms.
    EXPECT_EQ(static_cast<long long>(GetParam().statusRequests + GetParam().discoveryRequests) * REPLY_WAIT_MS,
              probeMs);
}

// Out-of-range methods are not refused: -1 behaves as 0 and asks on both ports, while 7 behaves as
// 2 and asks for discovery only.
INSTANTIATE_TEST_SUITE_P(Methods, ReceiverSearchProbeMethod,
                         ::testing::ValuesIn(std::vector<MethodCase>{MethodCase{0, 2, 2}, MethodCase{1, 2, 0}, MethodCase{2, 0, 2},
                                           MethodCase{-1, 2, 2}, MethodCase{7, 0, 2}}), namedBy(methodName));

// The two differ only in their first three bytes, so a case that swaps them tests the maker's
// prefix alone.
const std::vector<uint8_t> MAKERS_MAC = {0x02, 0x47, 0x19, 0x61, 0x16, 0xc6};
const std::vector<uint8_t> STRANGERS_MAC = {0x96, 0x76, 0x2e, 0x61, 0x16, 0xc6};

// The copy is unchecked, so macOffset + 6 must not exceed size.
std::vector<uint8_t> replyWith(size_t size, size_t macOffset, const std::vector<uint8_t>& mac) {
    std::vector<uint8_t> reply(size, 0);
    std::copy(mac.begin(), mac.end(), reply.begin() + static_cast<long>(macOffset));
    return reply;
}

// A status packet: the device code at byte 32, the MAC where the model reads it.
std::vector<uint8_t> statusReply(size_t size, uint8_t code, size_t macOffset, const std::vector<uint8_t>& mac) {
    std::vector<uint8_t> reply = replyWith(size, macOffset, mac);
    reply[32] = code;
    return reply;
}

// A discovery reply: its opcode, the device code at bytes 2-3, the MAC at 20-25.
std::vector<uint8_t> discoveryReply(size_t size, uint8_t code, const std::vector<uint8_t>& mac) {
    std::vector<uint8_t> reply = replyWith(size, 20, mac);
    // The same two opening bytes as in the request. Byte 2 stays zero, so code 0x11 is read as
    // 0x0011.
    reply[0] = 0x80;
    reply[1] = 0x0C;
    reply[3] = code;
    return reply;
}

// The port decides how the reply is read, since only that port answers.
struct IdentityCase {
    const char* name;
    uint16_t port;
    std::vector<uint8_t> reply;
    const char* model;  // null: nothing is made
};

void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.name;
}

class ReceiverSearchProbeIdentity : public ReceiverSearchProbe, public ::testing::WithParamInterface<IdentityCase> {};

// The probe makes only what the receiver list would list: a known model whose own MAC is the
// maker's, from a reply of its family's size.
TEST_P(ReceiverSearchProbeIdentity, MakesOnlyAMakersReceiver) {
    // In the discovery cases the status port stays silent, so the probe first waits there and then
    // moves on to the port that answers.
    responder.answer(GetParam().port, GetParam().reply);
    std::unique_ptr<Receiver> made = probe(ReceiverSearch::STATUS_THEN_DISCOVERY);
    // A null model must be handled before the comparison below, which needs a real string.
    if (GetParam().model == nullptr) {
        EXPECT_EQ(nullptr, made);
        return;
    }
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(GetParam().model, made->enumToString(DEVICE_TYPE, made->getParameter(DEVICE_TYPE, CURRENT).asShort()));
}

// Refused replies are set against accepted ones that differ in one respect: Early and
// EarlyStranger in the MAC, K83 and K83TooLong in one byte of length, 40 against 41.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReceiverSearchProbeIdentity,
    ::testing::ValuesIn(std::vector<IdentityCase>{IdentityCase{"EarlyStranger", PROBE_STATUS_PORT, statusReply(276, 68, 48, STRANGERS_MAC), nullptr},
                      IdentityCase{"Early", PROBE_STATUS_PORT, statusReply(276, 68, 48, MAKERS_MAC), "W41M08"},
                      IdentityCase{"K62Stranger", PROBE_STATUS_PORT, statusReply(424, 112, 34, STRANGERS_MAC), nullptr},
                      IdentityCase{"K83Stranger", PROBE_DISCOVERY_PORT, discoveryReply(40, 0x11, STRANGERS_MAC), nullptr},
                      IdentityCase{"K83TooLong", PROBE_DISCOVERY_PORT, discoveryReply(41, 0x11, MAKERS_MAC), nullptr},
                      IdentityCase{"K83", PROBE_DISCOVERY_PORT, discoveryReply(40, 0x11, MAKERS_MAC), "K83M39"}}),
    caseNameField);

TEST_F(ReceiverSearchProbe, RefusesAddressesTheStrictParserRefuses) {
    for (const char* text : {"", "127.0.0.1x", "127.0.0", " 127.0.0.2", "127.0.0.256", "-1.0.0.1"}) {
        EXPECT_EQ(nullptr, ReceiverSearch().getRemote(text, REPLY_WAIT_MS, 1, 0)) << text;
    }
    // Checked once after the loop, so it covers the whole list: a refused address must not cause
    // even one datagram.
    EXPECT_TRUE(net.sent().empty());
}

TEST(ReceiverSearchProbeModel, AnsweringK62BecomesARemoteModelAtTheProbedAddress) {
    ScriptedNetwork net;  // before the receiver, which goes first
    KTabSimConfig config;
    config.model = KTabSimModel::byName("K62");
    SimulatedK62Receiver sim(config);
    ASSERT_TRUE(sim.attach(net)) << sim.error();
    // The simulator answers the status request itself, so this follows the whole path from request
    // to model with a packet that was not written by hand.
    std::unique_ptr<Receiver> receiver(ReceiverSearch().getRemote(sim.address(), 500, 1, 0));
    ASSERT_NE(nullptr, receiver);
    EXPECT_EQ(sim.address(), receiver->getParameter(RECEIVER_IP, CURRENT).asString());
    EXPECT_EQ("K62", receiver->enumToString(DEVICE_TYPE, receiver->getParameter(DEVICE_TYPE, CURRENT).asShort()));
    // The status reply settled the probe, so the second port was not asked.
    EXPECT_TRUE(sim.received(PROBE_DISCOVERY_PORT).empty());
}

// Pins the table's order as well as its contents, and shows that autoDetectPort and portIndex undo
// each other. Outside the table they return values that can't be real entries: port 0 for a bad
// index, and index -1 for an unlisted port. A port added to the table needs the count, the array
// and the loop changed here too.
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
