/*
 * Checks over real UDP sockets which datagrams a simulated receiver sends under its duplicate,
 * stranger and flood faults, and from which senders. Each test sets the faults before it polls and
 * then reads what comes back on an unconnected client, which takes datagrams from any sender. The
 * receiver's own replies and the strangers' copies are recorded apart, and both records are
 * checked. Time is real here, so the tests check order and number rather than exact moments.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SimTestConfig.h"
#include "SimulatedK62Receiver.h"
#include "UdpTestClient.h"

namespace {

// A datagram ends its wait as soon as it comes, so only a missing one costs the full three
// seconds.
const int WAIT_MS = 3000;

class SimStrangersNet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << sim.error();
        ASSERT_TRUE(client.ok());
    }
    bool poll() { return client.send(sim.address(), ktabport::STATUS_POLL, STATUS_REQUEST); }

    SimulatedK62Receiver sim{testConfig()};
    UdpTestClient client;
};

}  // namespace

TEST_F(SimStrangersNet, DuplicatesEveryReply) {
    SimFaults faults;
    faults.duplicates = 2;
    faults.duplicateAfterMs = 100;
    sim.setFaults(ktabport::STATUS_POLL, faults);
    ASSERT_TRUE(poll());
    // The reply and its two copies. All three count as sent, against a single request received.
    for (int copy = 0; copy < 3; ++copy) {
        auto reply = client.receive(WAIT_MS);
        ASSERT_TRUE(reply) << "copy " << copy;
        EXPECT_EQ(reply->bytes, sim.statusPacketNow());
        EXPECT_EQ(reply->port, ktabport::STATUS_POLL);
    }
    EXPECT_EQ(sim.sent(ktabport::STATUS_POLL).size(), 3u);
    EXPECT_EQ(sim.received(ktabport::STATUS_POLL).size(), 1u);
}

TEST_F(SimStrangersNet, StrangersSendTheReplyFromAnotherPortAndAnotherAddress) {
    SimFaults faults;
    faults.silent = true;
    faults.strangers = {SimStranger::OTHER_PORT, SimStranger::OTHER_ADDRESS};
    sim.setFaults(ktabport::STATUS_POLL, faults);
    ASSERT_TRUE(poll());
    std::set<std::pair<std::string, uint16_t>> senders;
    for (int i = 0; i < 2; ++i) {
        auto copy = client.receive(WAIT_MS);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->bytes, sim.statusPacketNow());
        senders.insert({copy->address, copy->port});
    }
    // Two different senders, each of which must then pass the check in the loop.
    ASSERT_EQ(senders.size(), 2u);
    for (const auto& sender : senders) {
        const bool otherPort = sender.first == sim.address() && sender.second != ktabport::STATUS_POLL;
        const bool otherAddress = sender.first != sim.address() && sender.first.rfind("127.", 0) == 0 &&
                                  sender.second == ktabport::STATUS_POLL;
        // Each sender must differ from the receiver in exactly one part, its port or its address.
        // The receiver itself makes both flags false, and so does a sender that differs in both.
        EXPECT_TRUE(otherPort != otherAddress) << sender.first << ":" << sender.second;
    }
    EXPECT_TRUE(sim.sent(ktabport::STATUS_POLL).empty());
    EXPECT_EQ(sim.strangersSent().size(), 2u);
    EXPECT_FALSE(client.receive(100));
}

TEST_F(SimStrangersNet, StrangersComeBeforeTheReplyAndFloodWithIt) {
    SimFaults faults;
    faults.strangers = {SimStranger::OTHER_ADDRESS};
    // Room for about eight repeats at one every 50 ms. The loop below stops at five, so a slow
    // machine has some to spare.
    faults.floodForMs = 400;
    faults.floodEveryMs = 50;
    sim.setFaults(ktabport::STATUS_POLL, faults);
    ASSERT_TRUE(poll());
    auto first = client.receive(WAIT_MS);
    auto second = client.receive(WAIT_MS);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->address, sim.address());
    // The stranger's copy comes first and the true reply second, so a program that takes the first
    // datagram it sees gets the wrong one.
    EXPECT_EQ(second->address, sim.address());
    int flood = 0;
    while (auto more = client.receive(WAIT_MS)) {
        EXPECT_NE(more->address, sim.address());
        if (++flood == 5) {
            break;
        }
    }
    EXPECT_EQ(flood, 5);
    // The flood repeats only the strangers' copies; the receiver's own reply is sent once.
    EXPECT_EQ(sim.sent(ktabport::STATUS_POLL).size(), 1u);
}
