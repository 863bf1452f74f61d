#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/TestReceiver.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

// Away from the 127.0.0.N addresses the simulated receivers claim; every port is ephemeral.
const char* const PEER_ADDRESS = "127.0.1.7";
const char* const FOREIGN_ADDRESS = "127.0.1.8";

const uint16_t STATUS_PORT_WORD = 0x4017;
const uint16_t IP_WORD = 0x480F;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int openDescriptors() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

sockaddr_in endpoint(const char* address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

sockaddr_in localEndpoint(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return a;
}

sockaddr_in peerEndpoint(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return a;
}

bool waitQueued(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 1000) == 1;
}

// A UDP endpoint on a loopback address that answers each datagram it gets with what the
// responder returns (nothing for an empty optional), and records what it got and when.
class UdpPeer {
public:
    using Responder = std::function<std::optional<Bytes>(int n, const Bytes& request)>;

    explicit UdpPeer(Responder responder = nullptr, const char* address = PEER_ADDRESS)
        : m_responder(std::move(responder)) {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local = endpoint(address, 0);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ADD_FAILURE() << "cannot bind a test peer on " << address;
            return;
        }
        m_port = ntohs(localEndpoint(m_fd).sin_port);
        if (m_responder) {
            m_thread = std::thread([this] { serve(); });
        }
    }

    ~UdpPeer() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_fd >= 0) {
            close(m_fd);
        }
    }

    uint16_t port() const { return m_port; }

    void sendTo(const sockaddr_in& to, const Bytes& bytes) const {
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    std::vector<Bytes> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    std::vector<Clock::time_point> arrivals() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals;
    }

private:
    void serve() {
        while (!m_stop) {
            pollfd entry{m_fd, POLLIN, 0};
            if (poll(&entry, 1, 20) != 1) {
                continue;
            }
            unsigned char buffer[2048];
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            ssize_t got = recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (got < 0) {
                continue;
            }
            Bytes request(buffer, buffer + got);
            int n;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
                m_arrivals.push_back(Clock::now());
                n = static_cast<int>(m_requests.size());
            }
            if (std::optional<Bytes> reply = m_responder(n, request)) {
                sendTo(from, *reply);
            }
        }
    }

    Responder m_responder;
    int m_fd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Bytes> m_requests;
    std::vector<Clock::time_point> m_arrivals;
};

UdpPeer::Responder replyOf(size_t size) {
    return [size](int, const Bytes&) { return std::optional<Bytes>(Bytes(size, 0xAC)); };
}

UdpPeer::Responder silent() {
    return [](int, const Bytes&) { return std::optional<Bytes>(); };
}

// A model with one configuration port per peer (0 for none) at the peer address; in remote
// mode unless asked otherwise, so that linking takes no broadcast wait.
struct LinkedReceiver {
    explicit LinkedReceiver(std::vector<uint16_t> ports, bool withStatusPort = false, bool remote = true)
        : r(withStatusPort ? std::vector<TestReceiver::Word>{{RECEIVER_IP, IP_WORD},
                                                             {BROADCAST_STATUS_PORT, STATUS_PORT_WORD}}
                           : std::vector<TestReceiver::Word>{{RECEIVER_IP, IP_WORD}}) {
        r.currentPorts = std::move(ports);
        r.setCurrentParameter(RECEIVER_IP, PEER_ADDRESS, 0);
        if (withStatusPort) {
            r.setCurrentParameter(BROADCAST_STATUS_PORT, "0", 0);  // the system picks one
        }
        if (remote) {
            r.setRemote();
        }
    }

    bool link(ParameterSet set = CURRENT, bool passive = false) {
        error = Q_ERROR_FAILED;
        return r._connect(1000, error, set, passive);
    }

    TestReceiver r;
    QUELO_ERRORS error = Q_ERROR_FAILED;
};

Bytes message(size_t size) {
    Bytes m(size);
    for (size_t i = 0; i < size; ++i) {
        m[i] = static_cast<unsigned char>(i);
    }
    return m;
}

TEST(ReceiverLinkNet, WriteIsAcknowledgedByAReplyAtLeastAsLong) {
    UdpPeer exact(replyOf(30));
    UdpPeer longer(replyOf(40));
    LinkedReceiver link({exact.port(), longer.port()});
    ASSERT_TRUE(link.link());
    Bytes m = message(30);
    EXPECT_TRUE(link.r.sendConfig(0, m.data(), 30));
    EXPECT_TRUE(link.r.sendConfig(1, m.data(), 30));
    ASSERT_EQ(1u, exact.requests().size());
    EXPECT_EQ(m, exact.requests()[0]);
    EXPECT_EQ(1u, longer.requests().size());
}

TEST(ReceiverLinkNet, ShortRepliesAreRetriedUpToFourTimes) {
    UdpPeer shortOnly(replyOf(10));
    UdpPeer shortThenFull([](int n, const Bytes&) { return std::optional<Bytes>(Bytes(n < 3 ? 10 : 30, 1)); });
    LinkedReceiver link({shortOnly.port(), shortThenFull.port()});
    ASSERT_TRUE(link.link());
    Bytes m = message(30);
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(link.r.sendConfig(0, m.data(), 30));
    EXPECT_EQ(4u, shortOnly.requests().size());
    EXPECT_TRUE(link.r.sendConfig(1, m.data(), 30));
    EXPECT_EQ(3u, shortThenFull.requests().size());
    // A short reply ends its try at once.
    EXPECT_LT(secondsSince(start), 1.0);
}

TEST(ReceiverLinkNet, SilentPortCostsFourTriesAboutASecondApart) {
    UdpPeer quiet(silent());
    LinkedReceiver link({quiet.port()});
    ASSERT_TRUE(link.link());
    Bytes m = message(26);
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(link.r.sendConfig(0, m.data(), 26));
    double elapsed = secondsSince(start);
    std::vector<Clock::time_point> at = quiet.arrivals();
    ASSERT_EQ(4u, at.size());
    for (size_t i = 1; i < at.size(); ++i) {
        double gap = std::chrono::duration<double>(at[i] - at[i - 1]).count();
        EXPECT_GT(gap, 0.9);
        EXPECT_LT(gap, 1.5);
    }
    EXPECT_GT(elapsed, 3.9);
    EXPECT_LT(elapsed, 5.5);
}

TEST(ReceiverLinkNet, LateReplyToAnEarlierTryIsNotTheNextAcknowledgement) {
    UdpPeer shortOnly(replyOf(10));
    LinkedReceiver link({shortOnly.port()});
    ASSERT_TRUE(link.link());
    int fd = link.r.configSocketAt(0);
    // A full-length answer to some earlier write, still queued when the next write starts.
    shortOnly.sendTo(localEndpoint(fd), Bytes(30, 0xEE));
    ASSERT_TRUE(waitQueued(fd));
    Bytes m = message(30);
    EXPECT_FALSE(link.r.sendConfig(0, m.data(), 30));
    EXPECT_EQ(4u, shortOnly.requests().size());
}

TEST(ReceiverLinkNet, LateReplyIsNotTheAnswerToTheNextRead) {
    UdpPeer fresh([](int, const Bytes&) { return std::optional<Bytes>(Bytes(8, 0x11)); });
    LinkedReceiver link({fresh.port()});
    ASSERT_TRUE(link.link());
    int fd = link.r.configSocketAt(0);
    fresh.sendTo(localEndpoint(fd), Bytes(8, 0x99));
    ASSERT_TRUE(waitQueued(fd));
    Bytes request = message(4);
    unsigned char reply[STATUS_PACKET_SIZE] = {};
    EXPECT_TRUE(link.r.getConfig(0, request.data(), reply, 4, 8));
    EXPECT_EQ(Bytes(8, 0x11), Bytes(reply, reply + 8));
}

TEST(ReceiverLinkNet, ReadWantsTheExpectedLengthAndSendsTheRequestAgain) {
    Bytes full(248);
    for (size_t i = 0; i < full.size(); ++i) {
        full[i] = static_cast<unsigned char>(255 - i);
    }
    UdpPeer peer([&full](int n, const Bytes&) { return std::optional<Bytes>(n == 1 ? Bytes(100, 7) : full); });
    LinkedReceiver link({peer.port()});
    ASSERT_TRUE(link.link());
    Bytes request = message(6);
    unsigned char reply[248] = {};
    EXPECT_TRUE(link.r.getConfig(0, request.data(), reply, 6, 248));
    ASSERT_EQ(2u, peer.requests().size());
    EXPECT_EQ(request, peer.requests()[1]);
    EXPECT_EQ(full, Bytes(reply, reply + 248));
}

TEST(ReceiverLinkNet, ReadWithoutExpectedLengthTakesAnyReply) {
    UdpPeer seven(replyOf(7));
    UdpPeer empty(replyOf(0));
    LinkedReceiver link({seven.port(), empty.port()});
    ASSERT_TRUE(link.link());
    Bytes request = message(6);
    unsigned char reply[STATUS_PACKET_SIZE];
    memset(reply, 0, sizeof reply);
    EXPECT_TRUE(link.r.getConfig(0, request.data(), reply, 6, 0));
    EXPECT_EQ(Bytes(7, 0xAC), Bytes(reply, reply + 7));
    EXPECT_EQ(0, reply[7]);
    EXPECT_TRUE(link.r.getConfig(1, request.data(), reply, 6, 0));
    EXPECT_EQ(1u, seven.requests().size());
    EXPECT_EQ(1u, empty.requests().size());
}

TEST(ReceiverLinkNet, FailedReadLeavesTheReplyBufferAlone) {
    UdpPeer shortOnly(replyOf(5));
    LinkedReceiver link({shortOnly.port()});
    ASSERT_TRUE(link.link());
    Bytes request = message(6);
    unsigned char reply[64];
    memset(reply, 0x3C, sizeof reply);
    EXPECT_FALSE(link.r.getConfig(0, request.data(), reply, 6, 64));
    EXPECT_EQ(4u, shortOnly.requests().size());
    EXPECT_EQ(Bytes(64, 0x3C), Bytes(reply, reply + 64));
}

TEST(ReceiverLinkNet, ExchangeWithoutASocketFailsAtOnce) {
    UdpPeer peer(replyOf(64));
    LinkedReceiver link({peer.port(), 0});
    Bytes m = message(30);
    unsigned char reply[64];
    Clock::time_point start = Clock::now();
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
    EXPECT_LT(secondsSince(start), 0.5);
    EXPECT_TRUE(peer.requests().empty());
}

TEST(ReceiverLinkNet, ConnectOpensOneConnectedSocketPerUsedPort) {
    UdpPeer a(replyOf(1));
    UdpPeer b(replyOf(1));
    int before = openDescriptors();
    LinkedReceiver link({a.port(), 0, b.port()});
    ASSERT_TRUE(link.link());
    EXPECT_EQ(Q_ERROR_SUCCESS, link.error);
    EXPECT_EQ(before + 2, openDescriptors());
    EXPECT_EQ(-1, link.r.statusSocket());
    EXPECT_EQ(-1, link.r.configSocketAt(1));
    sockaddr_in to = peerEndpoint(link.r.configSocketAt(2));
    EXPECT_EQ(b.port(), ntohs(to.sin_port));
    EXPECT_STREQ(PEER_ADDRESS, inet_ntoa(to.sin_addr));
    // Only a model with a broadcast status port takes a first status.
    EXPECT_TRUE(link.r.pollTimeouts.empty());

    link.r.disconnect();
    EXPECT_FALSE(link.r.hasSocketTable());
    EXPECT_EQ(before, openDescriptors());
    link.r.disconnect();
    EXPECT_EQ(before, openDescriptors());
}

TEST(ReceiverLinkNet, ReconnectingManyTimesKeepsTheDescriptorCountFlat) {
    UdpPeer a(replyOf(1));
    UdpPeer b(replyOf(1));
    int before = openDescriptors();
    {
        LinkedReceiver link({a.port(), b.port()}, true);
        link.r.pendingPorts = {b.port(), 0};
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(link.link(i % 2 == 0 ? CURRENT : PENDING));
            ASSERT_EQ(before + (i % 2 == 0 ? 3 : 2), openDescriptors()) << "after link " << i;
        }
        // The last link used the pending ports.
        EXPECT_EQ(b.port(), ntohs(peerEndpoint(link.r.configSocketAt(0)).sin_port));
        EXPECT_EQ(-1, link.r.configSocketAt(1));
        // Left linked: the object releases what it holds when it goes.
    }
    EXPECT_EQ(before, openDescriptors());
}

TEST(ReceiverLinkNet, FailedLinkClosesWhatItOpened) {
    UdpPeer a(replyOf(1));
    int before = openDescriptors();
    LinkedReceiver link({a.port(), a.port()}, true);
    ASSERT_TRUE(link.link());
    // Not a dotted address: the old link is gone and nothing of the new one stays open.
    link.r.setCurrentParameter(RECEIVER_IP, "127.0.1", 0);
    EXPECT_FALSE(link.link());
    // The link reports only success, a socket it could not create, or a status port it could not bind.
    EXPECT_EQ(Q_ERROR_SOCKET_CREATE, link.error);
    EXPECT_EQ(-1, link.r.statusSocket());
    EXPECT_FALSE(link.r.hasSocketTable());
    EXPECT_EQ(before, openDescriptors());
    // Passive links open no configuration socket, so they need no address.
    EXPECT_TRUE(link.link(CURRENT, true));
    EXPECT_EQ(-1, link.r.configSocketAt(0));
    EXPECT_NE(-1, link.r.statusSocket());
    link.r.disconnect();
    EXPECT_EQ(before, openDescriptors());
}

TEST(ReceiverLinkNet, StatusPortTakenWithoutAddressReuseFailsTheBind) {
    int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any = endpoint("0.0.0.0", 0);
    ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any));
    uint16_t taken = ntohs(localEndpoint(holder).sin_port);
    int before = openDescriptors();
    LinkedReceiver link({}, true);
    link.r.setCurrentParameter(BROADCAST_STATUS_PORT, std::to_string(taken), 0);
    EXPECT_FALSE(link.link());
    EXPECT_EQ(Q_ERROR_SOCKET_BIND, link.error);
    EXPECT_EQ(-1, link.r.statusSocket());
    EXPECT_EQ(before, openDescriptors());
    close(holder);
}

TEST(ReceiverLinkNet, RemoteStatusIsPolled) {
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

TEST(ReceiverLinkNet, LinkWithoutFirstStatusPollsWithTheCallersTimeout) {
    LinkedReceiver link({}, true, false);
    QUELO_ERRORS error = Q_ERROR_FAILED;
    EXPECT_TRUE(link.r._connect(1234, error, CURRENT, false));
    EXPECT_EQ(Q_ERROR_SUCCESS, error);
    EXPECT_EQ(std::vector<int>{1234}, link.r.pollTimeouts);
    // A passive link does not poll.
    EXPECT_TRUE(link.r._connect(1234, error, CURRENT, true));
    EXPECT_EQ(std::vector<int>{1234}, link.r.pollTimeouts);
}

class ReceiverStatusNet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(link.link(CURRENT, true));
        statusPort = localEndpoint(link.r.statusSocket());
        statusPort.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        link.r.statusSender = PEER_ADDRESS;
        link.r.checkedSenders.clear();
    }

    // Sends while getStatus listens.
    std::thread later(std::chrono::milliseconds delay, const UdpPeer& from, Bytes packet) {
        return std::thread([this, delay, &from, packet] {
            std::this_thread::sleep_for(delay);
            from.sendTo(statusPort, packet);
        });
    }

    LinkedReceiver link{{}, true, false};
    sockaddr_in statusPort{};
    UdpPeer receiver{nullptr, PEER_ADDRESS};
    UdpPeer stranger{nullptr, FOREIGN_ADDRESS};
};

Bytes statusPacket(unsigned char mark, unsigned char fill, size_t size) {
    Bytes p(size, fill);
    p[0] = mark;
    return p;
}

TEST_F(ReceiverStatusNet, OnlyAnApprovedPacketBecomesTheStatus) {
    const unsigned char mark = link.r.statusMark;
    std::thread foreign = later(std::chrono::milliseconds(100), stranger, statusPacket(mark, 0xF0, 400));
    std::thread wrongMark = later(std::chrono::milliseconds(200), receiver, statusPacket(0x01, 0xF1, 400));
    std::thread own = later(std::chrono::milliseconds(300), receiver, statusPacket(mark, 0x33, 100));
    bool accepted = link.r.getStatus();
    foreign.join();
    wrongMark.join();
    own.join();
    ASSERT_TRUE(accepted);
    EXPECT_EQ((std::vector<std::string>{FOREIGN_ADDRESS, PEER_ADDRESS, PEER_ADDRESS}), link.r.checkedSenders);
    Bytes expected = statusPacket(mark, 0x33, 100);
    expected.resize(STATUS_PACKET_SIZE, 0);  // nothing of the longer rejected packets behind it
    EXPECT_EQ(expected, Bytes(link.r.statusPacket(), link.r.statusPacket() + STATUS_PACKET_SIZE));
}

TEST_F(ReceiverStatusNet, RejectedPacketsNeverReachTheStatusBuffer) {
    std::thread foreign = later(std::chrono::milliseconds(100), stranger, statusPacket(link.r.statusMark, 0xF0, 400));
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(link.r.getStatus());
    double elapsed = secondsSince(start);
    foreign.join();
    EXPECT_EQ(std::vector<std::string>{FOREIGN_ADDRESS}, link.r.checkedSenders);
    EXPECT_EQ(Bytes(STATUS_PACKET_SIZE, 0), Bytes(link.r.statusPacket(), link.r.statusPacket() + STATUS_PACKET_SIZE));
    // The wait lasts while the second count has moved on by no more than one.
    EXPECT_GT(elapsed, 0.9);
    EXPECT_LT(elapsed, 2.5);
}

TEST_F(ReceiverStatusNet, PacketsQueuedBeforeTheCallAreDrained) {
    receiver.sendTo(statusPort, statusPacket(link.r.statusMark, 0x44, 200));
    ASSERT_TRUE(waitQueued(link.r.statusSocket()));
    EXPECT_FALSE(link.r.getStatus());
    EXPECT_TRUE(link.r.checkedSenders.empty());
    EXPECT_EQ(0, link.r.statusPacket()[0]);
}

TEST_F(ReceiverStatusNet, AFloodCannotHoldTheWaitPastItsDeadline) {
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        while (!stop) {
            stranger.sendTo(statusPort, statusPacket(link.r.statusMark, 0xF0, 1400));
        }
    });
    Clock::time_point start = Clock::now();
    bool accepted = link.r.getStatus();
    double elapsed = secondsSince(start);
    stop = true;
    flood.join();
    EXPECT_FALSE(accepted);
    EXPECT_LT(elapsed, 2.5);
    EXPECT_EQ(0, link.r.statusPacket()[0]);
}

TEST_F(ReceiverStatusNet, ClosedStatusSocketAnswersFalseAtOnce) {
    link.r.disconnect();
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(link.r.getStatus());
    EXPECT_LT(secondsSince(start), 0.5);
}

}  // namespace
