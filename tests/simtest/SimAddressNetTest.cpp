/*
 * Starts simulated receivers on real loopback sockets and checks which address and port they hold,
 * and where their replies come from. A test builds a receiver from a config, starts it, reads back
 * the address it took and then asks it through a UdpTestClient, whose replies carry the sender's
 * address and port. LoopbackAddressClaim competes with the receivers for the same addresses, so a
 * test can hold one against them. The broadcast tests use a fixture that enters a separate network
 * before any socket is opened.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>

#include "LoopbackAddressClaim.h"
#include "SimTestConfig.h"
#include "SimWitness.h"
#include "SimulatedK62Receiver.h"
#include "SimulatedK83Receiver.h"
#include "UdpTestClient.h"
#include "support/OwnNetwork.h"

TEST(SimAddressNet, ReceiversTakeDistinctAddressesAndMACs) {
    SimulatedK62Receiver first(testConfig());
    KTabSimConfig config = testConfig();
    // With no MAC in its config the second receiver has to make its own, which is what the byte
    // checks below look at.
    config.mac.reset();
    SimulatedK62Receiver second(config);
    ASSERT_TRUE(first.start()) << first.error();
    ASSERT_TRUE(second.start()) << second.error();
    EXPECT_NE(first.address(), second.address());
    // rfind with position 0 can match only at the very start, so this is a prefix test.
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

TEST(SimAddressNet, AReceiverGivenANewPortAtItsAddressAnswersThereAlone) {
    K83SimConfig config;
    config.password = TEST_PASSWORD;
    config.mac = TEST_MAC;
    SimulatedK83Receiver sim(config);
    ASSERT_TRUE(sim.start()) << sim.error();
    const K83SimNetwork network = sim.snapshot().network;
    const uint16_t oldPort = network.commandPort;
    const uint16_t newPort = oldPort + 1;
    std::vector<uint8_t> body = messageBody(k83size::NET_CONFIG, k83op::NET_CONFIG);
    // The address, mask and gateway are sent back unchanged, at offsets 2, 6 and 10, so that the
    // port is the only thing the message changes.
    std::copy(network.ip.begin(), network.ip.end(), body.begin() + 2);
    std::copy(network.mask.begin(), network.mask.end(), body.begin() + 6);
    std::copy(network.gateway.begin(), network.gateway.end(), body.begin() + 10);
    // The port goes high byte first: 0x1F91 would be sent as 0x1F, 0x91.
    body[14] = static_cast<uint8_t>(newPort >> 8);
    body[15] = static_cast<uint8_t>(newPort);

    UdpTestClient client;
    auto ack = client.exchange(sim.address(), oldPort, TestSigner(TEST_MAC, TEST_PASSWORD).sign(body, 0x1234));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->port, oldPort) << "the acknowledgement leaves from the old port";
    // The state names the new port as soon as the message is accepted, possibly before the socket
    // there is bound, so this check alone does not show that the port answers.
    EXPECT_EQ(sim.commandPort(), newPort);
    std::optional<UdpReply> identified;
    // Asked again until the receiver has bound its new port, which it does once the
    // acknowledgement is out.
    const int TRY_MS = 500;
    // Tries of 500 ms share out the usual reply wait, and the loop ends at the first answer. A
    // single long wait would not do, since a request sent before the port is bound is lost.
    for (int attempt = 0; attempt < UdpTestClient::REPLY_WAIT_MS / TRY_MS && !identified; ++attempt) {
        identified = client.exchange(sim.address(), newPort, witness::DISCOVERY_REQUEST, TRY_MS);
    }
    ASSERT_TRUE(identified);
    EXPECT_EQ(identified->address, sim.address());
    // Asked last, once the new port has answered, so that silence here is not just the middle of
    // the move.
    EXPECT_FALSE(client.exchange(sim.address(), oldPort, witness::DISCOVERY_REQUEST, 200));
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
    // The same object is started again after its failure, so a failed start must leave the
    // receiver fit for another try.
    EXPECT_TRUE(sim.start()) << sim.error();
    EXPECT_EQ(sim.address(), address);
}

TEST(SimAddressNet, AnAddressKeptAtStopPassesToTheNextReceiverStartedThere) {
    SimulatedK62Receiver first(testConfig());
    ASSERT_TRUE(first.start()) << first.error();
    const std::string address = first.address();
    first.stopKeepingAddress();
    LoopbackAddressClaim other;
    // The receiver has stopped, yet its address is still refused to an ordinary claim; only the
    // next receiver started there gets it.
    EXPECT_FALSE(other.claim(address));
    KTabSimConfig config = testConfig();
    config.address = address;
    SimulatedK62Receiver second(config);
    EXPECT_TRUE(second.start()) << second.error();
    EXPECT_EQ(second.address(), address);
}

TEST(SimAddressNet, OnlyLoopbackAddressesCanBeClaimed) {
    LoopbackAddressClaim claim;
    EXPECT_FALSE(claim.claim("192.0.2.1"));
    EXPECT_FALSE(claim.claim("not an address"));
}

// Any other socket that reuses its address, a program's search socket on every address among
// them, could otherwise be given the client's port and take the replies meant for it.
TEST(SimAddressNet, NoOtherSocketSharesAClientsPort) {
    UdpTestClient client;
    ASSERT_TRUE(client.ok());
    for (const char* address : {"127.0.0.1", "0.0.0.0"}) {
        SCOPED_TRACE(address);
        const int other = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(other, 0);
        int one = 1;
        // Linux lets two UDP sockets share a port only when both set SO_REUSEADDR. This one does,
        // so a refused bind shows that the client did not.
        setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(client.port());
        inet_pton(AF_INET, address, &where.sin_addr);
        // EXPECT rather than ASSERT, so that the socket is closed even when the check fails.
        EXPECT_NE(bind(other, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
        close(other);
    }
}

namespace {

// Each broadcast test gets a namespace of its own, so parallel tests do not hear each other.
class SimBroadcastNet : public ::testing::Test {
protected:
    // Runs before the test body opens its sockets, which matters because a socket stays in the
    // network namespace it was created in.
    void SetUp() override {
        ENTER_OWN_NETWORK_TO_BROADCAST();
    }
};

}  // namespace

TEST_F(SimBroadcastNet, BroadcastStatusReachesEveryListener) {
    SimulatedK62Receiver sim(testConfig());
    ASSERT_TRUE(sim.start()) << sim.error();
    // Both listeners share one port and are bound before the broadcast, since a datagram is not
    // kept for a socket that comes later.
    UdpTestClient first("0.0.0.0", 17525), second("0.0.0.0", 17525);
    ASSERT_TRUE(first.ok() && second.ok());
    ASSERT_TRUE(sim.broadcastStatus(17525));
    for (UdpTestClient* listener : {&first, &second}) {
        auto packet = listener->receive(UdpTestClient::REPLY_WAIT_MS);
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
    // The replies may come in either order. A set also catches one receiver answering twice, as it
    // would then hold one address instead of two.
    std::set<std::string> answered;
    for (int i = 0; i < 2; ++i) {
        auto reply = searcher.receive(UdpTestClient::REPLY_WAIT_MS);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->bytes.size(), 40u);
        EXPECT_EQ(reply->port, SimulatedReceiver::BROADCAST_DISCOVERY_PORT);
        answered.insert(reply->address);
    }
    EXPECT_EQ(answered, (std::set<std::string>{first.address(), second.address()}));
}
