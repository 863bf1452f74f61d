#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "LoopbackAddressClaim.h"
#include "PrivateNetwork.h"
#include "SimTestConfig.h"
#include "SimWitness.h"
#include "SimulatedK62Receiver.h"
#include "UdpTestClient.h"

TEST(SimAddressNet, ReceiversTakeDistinctAddressesAndMACs) {
    SimulatedK62Receiver first(testConfig());
    KTabSimConfig config = testConfig();
    config.mac.reset();
    SimulatedK62Receiver second(config);
    ASSERT_TRUE(first.start()) << first.error();
    ASSERT_TRUE(second.start()) << second.error();
    EXPECT_NE(first.address(), second.address());
    EXPECT_EQ(second.address().rfind("127.0.0.", 0), 0u);
    SimMac mac = second.tables().mac;
    EXPECT_EQ(mac[0], 0x02);
    EXPECT_EQ(mac[1], 0x47);
    EXPECT_EQ(mac[2], 0x19);
    EXPECT_EQ(std::to_string(mac[5]), second.address().substr(second.address().rfind('.') + 1));

    UdpTestClient client;
    auto fromFirst = client.exchange(first.address(), ktabport::STATUS_POLL, STATUS_REQUEST);
    auto fromSecond = client.exchange(second.address(), ktabport::STATUS_POLL, STATUS_REQUEST);
    ASSERT_TRUE(fromFirst);
    ASSERT_TRUE(fromSecond);
    EXPECT_EQ(fromFirst->address, first.address());
    EXPECT_EQ(fromSecond->address, second.address());
}

TEST(SimAddressNet, AnAddressHeldElsewhereCannotBeTaken) {
    LoopbackAddressClaim held;
    const std::string address = held.claimFirstFree();
    ASSERT_FALSE(address.empty());
    KTabSimConfig config = testConfig();
    config.address = address;
    SimulatedK62Receiver sim(config);
    EXPECT_FALSE(sim.start());
    EXPECT_NE(sim.error().find(address), std::string::npos);
    held.release();
    EXPECT_TRUE(sim.start()) << sim.error();
    EXPECT_EQ(sim.address(), address);
}

TEST(SimAddressNet, OnlyLoopbackAddressesCanBeClaimed) {
    LoopbackAddressClaim claim;
    EXPECT_FALSE(claim.claim("192.0.2.1"));
    EXPECT_FALSE(claim.claim("not an address"));
}

namespace {

bool insideTestNamespace() {
    const char* flag = getenv("TAVI_NETNS");
    return flag != nullptr && std::string(flag) == "1";
}

// Each broadcast test gets a namespace of its own, so parallel tests do not hear each other.
class SimBroadcastNet : public ::testing::Test {
protected:
    void SetUp() override {
        if (!insideTestNamespace()) {
            GTEST_SKIP() << "broadcasts run only inside the test network namespace";
        }
        std::string why;
        ASSERT_TRUE(PrivateNetwork::enter(why)) << why;
    }
};

}  // namespace

TEST_F(SimBroadcastNet, BroadcastStatusReachesEveryListener) {
    SimulatedK62Receiver sim(testConfig());
    ASSERT_TRUE(sim.start()) << sim.error();
    UdpTestClient first("0.0.0.0", 17525), second("0.0.0.0", 17525);
    ASSERT_TRUE(first.ok() && second.ok());
    ASSERT_TRUE(sim.broadcastStatus(17525));
    for (UdpTestClient* listener : {&first, &second}) {
        auto packet = listener->receive(2000);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->address, sim.address());
        EXPECT_EQ(packet->bytes, sim.statusPacketNow());
    }
}

TEST_F(SimBroadcastNet, BroadcastDiscoveryIsAnsweredFromEachReceiversAddress) {
    KTabSimConfig config = testConfig();
    config.listenBroadcastDiscovery = true;
    SimulatedK62Receiver first(config), second(config);
    ASSERT_TRUE(first.start()) << first.error();
    ASSERT_TRUE(second.start()) << second.error();
    UdpTestClient searcher("0.0.0.0");
    ASSERT_TRUE(searcher.send("255.255.255.255", SimulatedReceiver::BROADCAST_DISCOVERY_PORT,
                              witness::DISCOVERY_REQUEST));
    std::set<std::string> answered;
    for (int i = 0; i < 2; ++i) {
        auto reply = searcher.receive(2000);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->bytes.size(), 40u);
        EXPECT_EQ(reply->port, SimulatedReceiver::BROADCAST_DISCOVERY_PORT);
        answered.insert(reply->address);
    }
    EXPECT_EQ(answered, (std::set<std::string>{first.address(), second.address()}));
}
