// A simulated receiver attached to the scripted network answers as it does on UDP: the same
// reply from the port asked, its faults as deliveries on the virtual clock from the senders
// they would come from, and the network routes them as the kernel would (by destination, a
// connected socket taking only its peer's datagrams).

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedNetwork.h"
#include "SimTestConfig.h"
#include "SimulatedK62Receiver.h"

namespace {

// Virtual milliseconds, and longer than the longest delay set here (1300), so a datagram that is
// due comes within one wait.
const int WAIT_MS = 5000;

struct Arrival {
    std::vector<uint8_t> bytes;
    std::string address;
    uint16_t port;
    // The network's clock once the datagram is taken. Less the time of the request, it gives the
    // delay of the delivery.
    long long atMicros;
};

// The program's end: one scripted socket, connected to the receiver's status port or not.
class ScriptedClient {
public:
    // The peer is filled in whether or not the socket is connected, since poll() names it as the
    // destination each time. Connecting changes only whose datagrams the socket takes. The client
    // keeps a reference to the network and closes its socket through it, so the network must
    // outlive the client.
    ScriptedClient(ScriptedNetwork& net, const std::string& peer, bool connected) : m_net(net) {
        m_fd = net.socket(AF_INET, SOCK_DGRAM, 0);
        m_peer.sin_family = AF_INET;
        m_peer.sin_port = htons(ktabport::STATUS_POLL);
        inet_pton(AF_INET, peer.c_str(), &m_peer.sin_addr);
        if (connected) {
            net.connect(m_fd, reinterpret_cast<sockaddr*>(&m_peer), sizeof m_peer);
        }
    }
    ~ScriptedClient() { m_net.close(m_fd); }

    void poll() {
        m_net.sendto(m_fd, STATUS_REQUEST.data(), STATUS_REQUEST.size(), 0, reinterpret_cast<sockaddr*>(&m_peer),
                     sizeof m_peer);
    }

    // Gives nothing when the wait runs out. Otherwise it takes one datagram and leaves any others
    // queued for the next call, so copies are read by calling it again.
    std::optional<Arrival> receive(int timeoutMs = WAIT_MS) {
        pollfd entry{m_fd, POLLIN, 0};
        if (m_net.poll(&entry, 1, timeoutMs) != 1) {
            return std::nullopt;
        }
        // Ample for a K62 status packet of 424 bytes. The buffer is cut to the received length
        // below, so that the tests can compare whole packets.
        std::vector<uint8_t> bytes(2048);
        sockaddr_in from{};
        socklen_t size = sizeof from;
        ssize_t got = m_net.recvfrom(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        bytes.resize(static_cast<size_t>(got));
        char dotted[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
        return Arrival{bytes, dotted, ntohs(from.sin_port), m_net.nowMicros()};
    }

private:
    ScriptedNetwork& m_net;
    int m_fd;
    sockaddr_in m_peer{};
};

class SimScriptedTransport : public ::testing::Test {
protected:
    // An ASSERT that fails in SetUp keeps the test's body from running, so no case waits on a
    // receiver that never joined the network.
    void SetUp() override { ASSERT_TRUE(sim.attach(net)) << sim.error(); }

    // Declared before the receiver and so destroyed after it: the receiver never outlives the
    // network it is attached to.
    ScriptedNetwork net;
    SimulatedK62Receiver sim{testConfig()};
};

}  // namespace

TEST_F(SimScriptedTransport, AnswersFromThePortAskedAndRecordsBothWays) {
    ScriptedClient client(net, sim.address(), true);
    client.poll();
    std::optional<Arrival> reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes, sim.statusPacketNow());
    EXPECT_EQ(reply->address, sim.address());
    EXPECT_EQ(reply->port, ktabport::STATUS_POLL);
    ASSERT_EQ(sim.received(ktabport::STATUS_POLL).size(), 1u);
    EXPECT_EQ(sim.received(ktabport::STATUS_POLL)[0].peerAddress, ScriptedNetwork::PROGRAM_ADDRESS);
    EXPECT_EQ(sim.sent(ktabport::STATUS_POLL).size(), 1u);
    // One request brings one reply: a second wait runs out with nothing left to take.
    EXPECT_FALSE(client.receive());
}

TEST_F(SimScriptedTransport, ALateReplyAndItsCopiesComeWhenTheirTimeHasCome) {
    SimFaults faults;
    faults.delayMs = 1300;
    // Copies besides the reply itself, so three datagrams leave for one request.
    faults.duplicates = 2;
    faults.duplicateAfterMs = 300;
    sim.setFaults(ktabport::STATUS_POLL, faults);
    ScriptedClient client(net, sim.address(), true);
    const long long asked = net.nowMicros();
    client.poll();
    // This wait moves the clock to 1000 ms after the request, so the first wait in the loop has
    // only 300 ms left to go.
    EXPECT_FALSE(client.receive(1000)) << "a wait shorter than the delay sees nothing";
    EXPECT_TRUE(sim.sent(ktabport::STATUS_POLL).empty()) << "recorded only once it has left";
    // Counted from the request: the reply at 1300, then its copies at 1300 + 300 and 1300 + 600.
    // The times are compared exactly, which only a virtual clock allows.
    for (long long dueMs : {1300, 1600, 1900}) {
        std::optional<Arrival> copy = client.receive();
        ASSERT_TRUE(copy) << dueMs;
        EXPECT_EQ(copy->atMicros - asked, dueMs * NetworkCalls::MICROS_PER_MILLI);
    }
    EXPECT_EQ(sim.sent(ktabport::STATUS_POLL).size(), 3u);
}

// A connected socket takes none of the strangers' copies; an unconnected one takes both, from
// another port of the receiver's address and from the port asked on another address.
TEST_F(SimScriptedTransport, StrangersCopiesReachOnlyASocketThatTakesAnySender) {
    SimFaults faults;
    // Holds back the receiver's own reply, so that whatever arrives can only be a stranger's copy.
    faults.silent = true;
    faults.strangers = {SimStranger::OTHER_PORT, SimStranger::OTHER_ADDRESS};
    sim.setFaults(ktabport::STATUS_POLL, faults);

    ScriptedClient connected(net, sim.address(), true);
    connected.poll();
    const long long waitFrom = net.nowMicros();
    EXPECT_FALSE(connected.receive(1000));
    // Both copies were sent to this socket during the wait. Had either of them ended the poll,
    // less than the full 1000 ms would have passed.
    EXPECT_EQ(net.nowMicros() - waitFrom, 1000 * NetworkCalls::MICROS_PER_MILLI)
        << "the wait wakes for nothing it does not take";

    ScriptedClient open(net, sim.address(), false);
    open.poll();
    // Address and port together, because one stranger differs from the receiver only in its port
    // and the other only in its address. Two entries prove two different senders.
    std::set<std::pair<std::string, uint16_t>> senders;
    for (int i = 0; i < 2; ++i) {
        std::optional<Arrival> copy = open.receive();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->bytes, sim.statusPacketNow());
        senders.insert({copy->address, copy->port});
    }
    EXPECT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders.count({sim.address(), ktabport::STATUS_POLL}), 0u);
    // Two polls with two strangers each. The copies the connected socket did not take count as
    // sent all the same.
    EXPECT_EQ(sim.strangersSent().size(), 4u);
}

TEST_F(SimScriptedTransport, AFloodRepeatsTheStrangersCopiesForItsTime) {
    SimFaults faults;
    faults.silent = true;
    faults.strangers = {SimStranger::OTHER_PORT};
    faults.floodEveryMs = 10;
    faults.floodForMs = 100;
    sim.setFaults(ktabport::STATUS_POLL, faults);
    ScriptedClient open(net, sim.address(), false);
    open.poll();
    int copies = 0;
    // The wait of 50 ms is longer than the 10 ms between copies, so the loop ends only once the
    // flood is over.
    while (open.receive(50)) {
        ++copies;
    }
    EXPECT_EQ(copies, 10);  // at 0, 10, ... 90 ms
}

TEST(SimScriptedTransportRouting, EachReceiverAnswersAtItsOwnAddressOnly) {
    ScriptedNetwork net;
    SimulatedK62Receiver first{testConfig()};
    SimulatedK62Receiver second{testConfig("K62M21")};
    ASSERT_TRUE(first.attach(net));
    ASSERT_TRUE(second.attach(net));
    EXPECT_NE(first.address(), second.address());
    ScriptedClient client(net, second.address(), true);
    client.poll();
    std::optional<Arrival> reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes, second.statusPacketNow());
    // The request went to the second receiver's address, and the first one, listening on the same
    // port number, must not have seen it.
    EXPECT_TRUE(first.received(ktabport::STATUS_POLL).empty());

    KTabSimConfig sameAddress = testConfig();
    // Takes the address of a receiver that is still attached, so the first attach must fail. The
    // same object tries again after stop(), which shows that a refused attach does not spoil it.
    sameAddress.address = first.address();
    SimulatedK62Receiver clash{sameAddress};
    EXPECT_FALSE(clash.attach(net)) << "an address another receiver holds";
    first.stop();
    EXPECT_TRUE(clash.attach(net)) << "free once its receiver left";
}
