// The link of a receiver on the scripted network: the acknowledged exchange on a configuration
// port (what it takes, what it refuses, its tries and what they cost on the virtual clock), the
// sockets a link opens and closes, and the wait for a broadcast status.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LinkedReceiver.h"
#include "NetworkCalls.h"
#include "ScriptedNetwork.h"
#include "support/FaultMatrix.h"

namespace {

using namespace faultmatrix;
using Bytes = std::vector<unsigned char>;

const uint16_t FIRST_PEER_PORT = 7001;

// Ports at PEER_ADDRESS on the scripted network, each answering every datagram it gets, at
// once, with what its responder returns (nothing for an empty optional).
class ScriptedPeers {
public:
    using Responder = std::function<std::optional<Bytes>(int n, const Bytes& request)>;

    explicit ScriptedPeers(ScriptedNetwork& net) : m_net(net) {
        net.respond([this](ScriptedNetwork& on, const ScriptedNetwork::Sent& sent) { answer(on, sent); });
    }
    ~ScriptedPeers() { m_net.respond(nullptr); }

    // A port of its own for responder.
    uint16_t add(Responder responder) {
        const uint16_t port = static_cast<uint16_t>(FIRST_PEER_PORT + m_responders.size());
        m_responders[port] = std::move(responder);
        return port;
    }

    // What reached port, in order.
    std::vector<Bytes> requests(uint16_t port) const {
        std::vector<Bytes> got;
        for (const ScriptedNetwork::Sent* sent : sentTo(port)) {
            got.push_back(sent->bytes);
        }
        return got;
    }
    // When, on the virtual clock.
    std::vector<long long> arrivals(uint16_t port) const {
        std::vector<long long> at;
        for (const ScriptedNetwork::Sent* sent : sentTo(port)) {
            at.push_back(sent->atMicros);
        }
        return at;
    }

    // A datagram from port to the program's socket fd, queued now.
    void sendTo(int fd, uint16_t port, const Bytes& bytes) { m_net.deliver(fd, bytes, PEER_ADDRESS, port); }

private:
    std::vector<const ScriptedNetwork::Sent*> sentTo(uint16_t port) const {
        std::vector<const ScriptedNetwork::Sent*> chosen;
        for (const ScriptedNetwork::Sent& sent : m_net.sent()) {
            if (sent.to == PEER_ADDRESS && sent.port == port) {
                chosen.push_back(&sent);
            }
        }
        return chosen;
    }

    void answer(ScriptedNetwork& net, const ScriptedNetwork::Sent& sent) {
        auto responder = m_responders.find(sent.port);
        if (sent.to != PEER_ADDRESS || responder == m_responders.end()) {
            return;
        }
        const int n = static_cast<int>(sentTo(sent.port).size());
        if (std::optional<Bytes> reply = responder->second(n, sent.bytes)) {
            net.deliver(sent.fd, *reply, sent.to, sent.port);
        }
    }

    ScriptedNetwork& m_net;
    std::map<uint16_t, Responder> m_responders;
};

ScriptedPeers::Responder replyOf(size_t size) {
    return [size](int, const Bytes&) { return std::optional<Bytes>(Bytes(size, 0xAC)); };
}

ScriptedPeers::Responder silent() {
    return [](int, const Bytes&) { return std::optional<Bytes>(); };
}

bool queued(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return network().poll(&entry, 1, 0) == 1;
}

sockaddr_in peerOf(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    network().getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return a;
}

Bytes message(size_t size) {
    Bytes m(size);
    for (size_t i = 0; i < size; ++i) {
        m[i] = static_cast<unsigned char>(i);
    }
    return m;
}

class ReceiverLink : public ::testing::Test {
protected:
    ScriptedNetwork net;  // before the links of the tests, which go first
    ScriptedPeers peers{net};
};

TEST_F(ReceiverLink, WriteIsAcknowledgedByAReplyAtLeastAsLong) {
    const uint16_t exact = peers.add(replyOf(30));
    const uint16_t longer = peers.add(replyOf(40));
    LinkedReceiver link({exact, longer});
    ASSERT_TRUE(link.link());
    Bytes m = message(30);
    EXPECT_TRUE(link.r.sendConfig(0, m.data(), 30));
    EXPECT_TRUE(link.r.sendConfig(1, m.data(), 30));
    ASSERT_EQ(1u, peers.requests(exact).size());
    EXPECT_EQ(m, peers.requests(exact)[0]);
    EXPECT_EQ(1u, peers.requests(longer).size());
}

TEST_F(ReceiverLink, ShortRepliesAreRetriedUpToFourTimes) {
    const uint16_t shortOnly = peers.add(replyOf(10));
    const uint16_t shortThenFull =
        peers.add([](int n, const Bytes&) { return std::optional<Bytes>(Bytes(n < 3 ? 10 : 30, 1)); });
    LinkedReceiver link({shortOnly, shortThenFull});
    ASSERT_TRUE(link.link());
    Bytes m = message(30);
    const long long start = net.nowMicros();
    EXPECT_FALSE(link.r.sendConfig(0, m.data(), 30));
    EXPECT_EQ(4u, peers.requests(shortOnly).size());
    EXPECT_TRUE(link.r.sendConfig(1, m.data(), 30));
    EXPECT_EQ(3u, peers.requests(shortThenFull).size());
    EXPECT_EQ(start, net.nowMicros()) << "a short reply ends its try at once";
}

TEST_F(ReceiverLink, SilentPortCostsFourTriesASecondApart) {
    const uint16_t quiet = peers.add(silent());
    LinkedReceiver link({quiet});
    ASSERT_TRUE(link.link());
    Bytes m = message(26);
    const Outcome write = timed([&] { return link.r.sendConfig(0, m.data(), 26); });
    EXPECT_FALSE(write.succeeded);
    EXPECT_EQ(CONFIG_EXCHANGE.ms, write.tookMs);
    std::vector<long long> at = peers.arrivals(quiet);
    ASSERT_EQ(static_cast<size_t>(TRIES), at.size());
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_EQ(CONFIG_TRY_MS * NetworkCalls::MICROS_PER_MILLI, at[i] - at[i - 1]);
    }
}

TEST_F(ReceiverLink, LateReplyToAnEarlierTryIsNotTheNextAcknowledgement) {
    const uint16_t shortOnly = peers.add(replyOf(10));
    LinkedReceiver link({shortOnly});
    ASSERT_TRUE(link.link());
    int fd = link.r.configSocketAt(0);
    // A full-length answer to some earlier write, still queued when the next write starts.
    peers.sendTo(fd, shortOnly, Bytes(30, 0xEE));
    ASSERT_TRUE(queued(fd));
    Bytes m = message(30);
    EXPECT_FALSE(link.r.sendConfig(0, m.data(), 30));
    EXPECT_EQ(4u, peers.requests(shortOnly).size());
}

TEST_F(ReceiverLink, LateReplyIsNotTheAnswerToTheNextRead) {
    const uint16_t fresh = peers.add([](int, const Bytes&) { return std::optional<Bytes>(Bytes(8, 0x11)); });
    LinkedReceiver link({fresh});
    ASSERT_TRUE(link.link());
    int fd = link.r.configSocketAt(0);
    peers.sendTo(fd, fresh, Bytes(8, 0x99));
    ASSERT_TRUE(queued(fd));
    Bytes request = message(4);
    unsigned char reply[STATUS_PACKET_SIZE] = {};
    EXPECT_TRUE(link.r.getConfig(0, request.data(), reply, 4, 8));
    EXPECT_EQ(Bytes(8, 0x11), Bytes(reply, reply + 8));
}

TEST_F(ReceiverLink, ReadWantsTheExpectedLengthAndSendsTheRequestAgain) {
    Bytes full(248);
    for (size_t i = 0; i < full.size(); ++i) {
        full[i] = static_cast<unsigned char>(255 - i);
    }
    const uint16_t peer =
        peers.add([&full](int n, const Bytes&) { return std::optional<Bytes>(n == 1 ? Bytes(100, 7) : full); });
    LinkedReceiver link({peer});
    ASSERT_TRUE(link.link());
    Bytes request = message(6);
    unsigned char reply[248] = {};
    EXPECT_TRUE(link.r.getConfig(0, request.data(), reply, 6, 248));
    ASSERT_EQ(2u, peers.requests(peer).size());
    EXPECT_EQ(request, peers.requests(peer)[1]);
    EXPECT_EQ(full, Bytes(reply, reply + 248));
}

TEST_F(ReceiverLink, ReadWithoutExpectedLengthTakesAnyReply) {
    const uint16_t seven = peers.add(replyOf(7));
    const uint16_t empty = peers.add(replyOf(0));
    LinkedReceiver link({seven, empty});
    ASSERT_TRUE(link.link());
    Bytes request = message(6);
    unsigned char reply[STATUS_PACKET_SIZE];
    memset(reply, 0, sizeof reply);
    EXPECT_TRUE(link.r.getConfig(0, request.data(), reply, 6, 0));
    EXPECT_EQ(Bytes(7, 0xAC), Bytes(reply, reply + 7));
    EXPECT_EQ(0, reply[7]);
    EXPECT_TRUE(link.r.getConfig(1, request.data(), reply, 6, 0));
    EXPECT_EQ(1u, peers.requests(seven).size());
    EXPECT_EQ(1u, peers.requests(empty).size());
}

TEST_F(ReceiverLink, FailedReadLeavesTheReplyBufferAlone) {
    const uint16_t shortOnly = peers.add(replyOf(5));
    LinkedReceiver link({shortOnly});
    ASSERT_TRUE(link.link());
    Bytes request = message(6);
    unsigned char reply[64];
    memset(reply, 0x3C, sizeof reply);
    EXPECT_FALSE(link.r.getConfig(0, request.data(), reply, 6, 64));
    EXPECT_EQ(4u, peers.requests(shortOnly).size());
    EXPECT_EQ(Bytes(64, 0x3C), Bytes(reply, reply + 64));
}

TEST_F(ReceiverLink, ExchangeWithoutASocketFailsAtOnce) {
    const uint16_t peer = peers.add(replyOf(64));
    LinkedReceiver link({peer, 0});
    Bytes m = message(30);
    unsigned char reply[64];
    const long long start = net.nowMicros();
    // Never linked: no table.
    EXPECT_FALSE(link.r.sendConfig(0, m.data(), 30));
    EXPECT_FALSE(link.r.getConfig(0, m.data(), reply, 30, 0));
    ASSERT_TRUE(link.link());
    // Unused port, indexes outside the table.
    const int indexes[] = {1, 2, -1, 1000};
    for (int i : indexes) {
        EXPECT_FALSE(link.r.sendConfig(i, m.data(), 30)) << i;
        EXPECT_FALSE(link.r.getConfig(i, m.data(), reply, 30, 0)) << i;
    }
    link.r.disconnect();
    EXPECT_FALSE(link.r.sendConfig(0, m.data(), 30));
    EXPECT_EQ(start, net.nowMicros());
    EXPECT_TRUE(net.sent().empty());
}

TEST_F(ReceiverLink, ConnectOpensOneConnectedSocketPerUsedPort) {
    const uint16_t a = peers.add(replyOf(1));
    const uint16_t b = peers.add(replyOf(1));
    LinkedReceiver link({a, 0, b});
    ASSERT_TRUE(link.link());
    EXPECT_EQ(Q_ERROR_SUCCESS, link.error);
    EXPECT_EQ(2u, net.openSockets());
    EXPECT_EQ(-1, link.r.statusSocket());
    EXPECT_EQ(-1, link.r.configSocketAt(1));
    sockaddr_in to = peerOf(link.r.configSocketAt(2));
    EXPECT_EQ(b, ntohs(to.sin_port));
    EXPECT_STREQ(PEER_ADDRESS, inet_ntoa(to.sin_addr));
    // Only a model with a broadcast status port takes a first status.
    EXPECT_TRUE(link.r.pollTimeouts.empty());

    link.r.disconnect();
    EXPECT_FALSE(link.r.hasSocketTable());
    EXPECT_EQ(0u, net.openSockets());
    link.r.disconnect();
    EXPECT_EQ(0u, net.openSockets());
}

TEST_F(ReceiverLink, ReconnectingManyTimesKeepsTheSocketCountFlat) {
    const uint16_t a = peers.add(replyOf(1));
    const uint16_t b = peers.add(replyOf(1));
    {
        LinkedReceiver link({a, b}, true);
        link.r.pendingPorts = {b, 0};
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(link.link(i % 2 == 0 ? CURRENT : PENDING));
            ASSERT_EQ(i % 2 == 0 ? 3u : 2u, net.openSockets()) << "after link " << i;
        }
        // The last link used the pending ports.
        EXPECT_EQ(b, ntohs(peerOf(link.r.configSocketAt(0)).sin_port));
        EXPECT_EQ(-1, link.r.configSocketAt(1));
        // Left linked: the object releases what it holds when it goes.
    }
    EXPECT_EQ(0u, net.openSockets());
}

TEST_F(ReceiverLink, FailedLinkClosesWhatItOpened) {
    const uint16_t a = peers.add(replyOf(1));
    LinkedReceiver link({a, a}, true);
    ASSERT_TRUE(link.link());
    // Not a dotted address: the old link is gone and nothing of the new one stays open.
    link.r.setCurrentParameter(RECEIVER_IP, "127.0.1", 0);
    EXPECT_FALSE(link.link());
    // The link reports only success, a socket it could not create, or a status port it could not bind.
    EXPECT_EQ(Q_ERROR_SOCKET_CREATE, link.error);
    EXPECT_EQ(-1, link.r.statusSocket());
    EXPECT_FALSE(link.r.hasSocketTable());
    EXPECT_EQ(0u, net.openSockets());
    // Passive links open no configuration socket, so they need no address.
    EXPECT_TRUE(link.link(CURRENT, true));
    EXPECT_EQ(-1, link.r.configSocketAt(0));
    EXPECT_NE(-1, link.r.statusSocket());
    link.r.disconnect();
    EXPECT_EQ(0u, net.openSockets());
}

TEST_F(ReceiverLink, RemoteStatusIsPolled) {
    LinkedReceiver link({}, true);
    link.r.pollAnswer = true;
    link.r.pollReply = Bytes(10, 0x42);
    ASSERT_TRUE(link.link(CURRENT, false));
    // The first status of the link came from the poll as well.
    ASSERT_EQ(std::vector<int>{2000}, link.r.pollTimeouts);
    link.r.pollAnswer = false;
    EXPECT_FALSE(link.r.getStatus());
    EXPECT_EQ((std::vector<int>{2000, 2000}), link.r.pollTimeouts);
    EXPECT_EQ(0x42, link.r.statusPacket()[9]);
    EXPECT_TRUE(link.r.checkedSenders.empty());
}

TEST_F(ReceiverLink, LinkWithoutFirstStatusPollsWithTheCallersTimeout) {
    LinkedReceiver link({}, true, false);
    QUELO_ERRORS error = Q_ERROR_FAILED;
    EXPECT_TRUE(link.r._connect(1234, error, CURRENT, false));
    EXPECT_EQ(Q_ERROR_SUCCESS, error);
    EXPECT_EQ(std::vector<int>{1234}, link.r.pollTimeouts);
    // A passive link does not poll.
    EXPECT_TRUE(link.r._connect(1234, error, CURRENT, true));
    EXPECT_EQ(std::vector<int>{1234}, link.r.pollTimeouts);
}

// The receiver's broadcast status, as packets that reach the status socket of a passive link.
class ReceiverStatus : public ::testing::Test {
protected:
    static constexpr uint16_t SENDER_PORT = 6516;

    void SetUp() override {
        ASSERT_TRUE(link.link(CURRENT, true));
        statusFd = link.r.statusSocket();
        ASSERT_GE(statusFd, 0);
        link.r.statusSender = PEER_ADDRESS;
        link.r.checkedSenders.clear();
    }

    // A packet from address that reaches the status socket afterMicros from now.
    void later(long long afterMicros, const char* from, const Bytes& packet) {
        net.deliverLater(statusFd, packet, from, SENDER_PORT, afterMicros);
    }
    Outcome waitForStatus() {
        return timed([this] { return link.r.getStatus(); });
    }
    Bytes statusBuffer() const { return Bytes(link.r.statusPacket(), link.r.statusPacket() + STATUS_PACKET_SIZE); }

    ScriptedNetwork net;  // before the link, which goes first
    LinkedReceiver link{{}, true, false};
    int statusFd = -1;
};

Bytes statusPacket(unsigned char mark, unsigned char fill, size_t size) {
    Bytes p(size, fill);
    p[0] = mark;
    return p;
}

TEST_F(ReceiverStatus, OnlyAnApprovedPacketBecomesTheStatus) {
    const unsigned char mark = link.r.statusMark;
    later(100 * NetworkCalls::MICROS_PER_MILLI, FOREIGN_ADDRESS, statusPacket(mark, 0xF0, 400));
    later(200 * NetworkCalls::MICROS_PER_MILLI, PEER_ADDRESS, statusPacket(0x01, 0xF1, 400));
    later(300 * NetworkCalls::MICROS_PER_MILLI, PEER_ADDRESS, statusPacket(mark, 0x33, 100));
    const Outcome status = waitForStatus();
    ASSERT_TRUE(status.succeeded);
    EXPECT_EQ(300, status.tookMs) << "taken as it came";
    EXPECT_EQ((std::vector<std::string>{FOREIGN_ADDRESS, PEER_ADDRESS, PEER_ADDRESS}), link.r.checkedSenders);
    Bytes expected = statusPacket(mark, 0x33, 100);
    expected.resize(STATUS_PACKET_SIZE, 0);  // nothing of the longer rejected packets behind it
    EXPECT_EQ(expected, statusBuffer());
}

// The wait lasts while the second count has moved on by no more than one: from one to two
// seconds, by where in its second it starts.
TEST_F(ReceiverStatus, RejectedPacketsNeverReachTheStatusBuffer) {
    const struct {
        int intoSecondMs;
        int waitMs;
    } cases[] = {{0, 2000}, {300, 1700}, {999, 1001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intoSecondMs);
        // Each wait ends on a whole second.
        ASSERT_EQ(0, net.nowMicros() % NetworkCalls::MICROS_PER_SECOND);
        net.poll(nullptr, 0, c.intoSecondMs);
        link.r.checkedSenders.clear();
        later(NetworkCalls::MICROS_PER_MILLI, FOREIGN_ADDRESS, statusPacket(link.r.statusMark, 0xF0, 400));
        const Outcome status = waitForStatus();
        EXPECT_FALSE(status.succeeded);
        EXPECT_EQ(c.waitMs, status.tookMs);
        EXPECT_EQ(std::vector<std::string>{FOREIGN_ADDRESS}, link.r.checkedSenders);
        EXPECT_EQ(Bytes(STATUS_PACKET_SIZE, 0), statusBuffer());
    }
}

TEST_F(ReceiverStatus, PacketsQueuedBeforeTheCallAreDrained) {
    net.deliver(statusFd, statusPacket(link.r.statusMark, 0x44, 200), PEER_ADDRESS, SENDER_PORT);
    ASSERT_TRUE(queued(statusFd));
    EXPECT_FALSE(link.r.getStatus());
    EXPECT_TRUE(link.r.checkedSenders.empty());
    EXPECT_EQ(0, link.r.statusPacket()[0]);
}

// Strangers' packets keep coming: queued before the call and never ending (the drain meets
// them), or every millisecond through the wait and past it (the check meets each one up to the
// deadline's, and no later one). The wait, started on a whole second, still ends two seconds later.
TEST_F(ReceiverStatus, AFloodCannotHoldTheWaitPastItsDeadline) {
    const Bytes foreign = statusPacket(link.r.statusMark, 0xF0, 1400);
    const long long waitMicros = 2 * NetworkCalls::MICROS_PER_SECOND;
    const struct {
        const char* flood;
        std::function<void()> arrange;
        size_t checked;
    } cases[] = {
        {"queued", [&] { net.flood(statusFd, foreign, FOREIGN_ADDRESS, SENDER_PORT, 100); }, 0},
        {"during",
         [&] {
             const long long milli = NetworkCalls::MICROS_PER_MILLI;
             for (long long at = milli; at < waitMicros + NetworkCalls::MICROS_PER_SECOND; at += milli) {
                 later(at, FOREIGN_ADDRESS, foreign);
             }
         },
         static_cast<size_t>(waitMicros / NetworkCalls::MICROS_PER_MILLI)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flood);
        ASSERT_TRUE(link.link(CURRENT, true));  // a socket of its own for each flood
        statusFd = link.r.statusSocket();
        link.r.checkedSenders.clear();
        ASSERT_EQ(0, net.nowMicros() % NetworkCalls::MICROS_PER_SECOND);
        c.arrange();
        const Outcome status = waitForStatus();
        EXPECT_FALSE(status.succeeded);
        EXPECT_EQ(waitMicros / NetworkCalls::MICROS_PER_MILLI, status.tookMs);
        EXPECT_EQ(c.checked, link.r.checkedSenders.size());
        EXPECT_EQ(0, link.r.statusPacket()[0]);
    }
}

TEST_F(ReceiverStatus, ClosedStatusSocketAnswersFalseAtOnce) {
    link.r.disconnect();
    const Outcome status = waitForStatus();
    EXPECT_FALSE(status.succeeded);
    EXPECT_EQ(0, status.tookMs);
}

}  // namespace
