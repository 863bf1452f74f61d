// A status datagram counts only at its family's exact length: shorter or longer ones are
// never accepted or decoded, nothing is read past what arrived, and a receiver object that
// has no packet yet decodes nothing.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KTabModelCatalog.h"
#include "Password.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"

namespace {

using Bytes = std::vector<uint8_t>;

const SimMac MAC = {0x02, 0x47, 0x19, 0x62, 0x62, 0x62};
const char* const SENDER = "127.0.0.5";

// Returns the packet at its true length, which the tests cut and extend. The sync loss of 321 is a
// mark: seeing it in a parameter proves that this packet was decoded.
Bytes simPacket(const std::string& name) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName(name);
    config.mac = MAC;
    if (modelRow(name).family == Family::K62) {
        SimulatedK62Receiver sim(config);
        sim.update([](K62State& state) { state.status.syncLoss = 321; });
        return sim.statusPacketNow();
    }
    SimulatedK41TabReceiver sim(config);
    sim.update([](K41TabState& state) { state.status.syncLoss = 321; });
    return sim.statusPacketNow();
}

// The constructor is given a full-size buffer, so a padded copy is passed and the caller's packet
// keeps its length. SENDER becomes the address that acceptStatus() later compares with.
std::unique_ptr<OpenedModel> modelFor(const std::string& name, const Bytes& packet) {
    Bytes buffer = packet;
    buffer.resize(STATUS_PACKET_SIZE);
    return modelRow(name).make(buffer.data(), SENDER, true);
}

TEST(StatusLength, AnObjectWithoutAPacketDecodesNothing) {
    Bytes packet = simPacket("K62M20");
    std::unique_ptr<OpenedModel> model = modelFor("K62M20", packet);
    // The packet given to the constructor serves for identity and fixed fields only. It does not
    // count as a received status, so the length stays 0 and updateStatus() has nothing to decode.
    EXPECT_EQ(model->statusLength(), 0u);
    model->receiver().updateStatus();
    for (ReceiverParameter p : {SIGNAL_LOCK, SYMBOL_RATE, DATA_SYNC_LOSS, SUBNET_MASK, STATUS_TIMESTAMP}) {
        EXPECT_FALSE(model->receiver().getParameter(p, CURRENT).isSet()) << p;
    }
}

TEST(StatusLength, AcceptStatusTakesOnlyTheFamilysLength) {
    struct Case {
        const char* model;
        size_t size;
    };
    for (const Case& c : {Case{"K62M20", 424}, Case{"K41M12", 426}}) {
        Bytes packet = simPacket(c.model);
        ASSERT_EQ(packet.size(), c.size);
        std::unique_ptr<OpenedModel> model = modelFor(c.model, packet);
        KTabBase& receiver = model->receiver();

        // Exactly as long as what arrived, so AddressSanitizer sees any read past the end.
        for (size_t length : {size_t{10}, c.size - 1, c.size - 2, size_t{0}}) {
            Bytes cut(packet.begin(), packet.begin() + static_cast<long>(length));
            EXPECT_FALSE(receiver.acceptStatus(SENDER, cut.data(), cut.size())) << c.model << " " << length;
        }
        Bytes longer = packet;
        longer.resize(c.size + 2, 0);
        EXPECT_FALSE(receiver.acceptStatus(SENDER, longer.data(), longer.size())) << c.model;
        Bytes whole = packet;
        whole.resize(STATUS_PACKET_SIZE);
        EXPECT_FALSE(receiver.acceptStatus(SENDER, whole.data())) << c.model << ": no length is the whole buffer";
        EXPECT_EQ(model->statusLength(), 0u);
        // Decoding after nothing but refusals must leave the parameters unset, not fill them from
        // a refused packet.
        receiver.updateStatus();
        EXPECT_FALSE(receiver.getParameter(DATA_SYNC_LOSS, CURRENT).isSet()) << c.model;

        // The packet and its length are right here, so the address alone causes the refusal.
        EXPECT_FALSE(receiver.acceptStatus("127.0.0.6", packet.data(), packet.size())) << "another sender";
        ASSERT_TRUE(receiver.acceptStatus(SENDER, packet.data(), packet.size())) << c.model;
        EXPECT_EQ(model->statusLength(), c.size);
        receiver.updateStatus();
        EXPECT_EQ(receiver.getParameter(DATA_SYNC_LOSS, CURRENT).getM_value(), "321") << c.model;

        // A later short packet leaves the accepted one in place.
        Bytes cut(packet.begin(), packet.end() - 1);
        EXPECT_FALSE(receiver.acceptStatus(SENDER, cut.data(), cut.size()));
        EXPECT_EQ(model->statusLength(), c.size);
    }
}

// Sends datagrams from the receiver's own address, as a broken or foreign firmware might.
class DatagramSender {
public:
    DatagramSender(const std::string& from, uint16_t toPort) : fd(socket(AF_INET, SOCK_DGRAM, 0)) {
        // The port stays 0, which lets the system choose one; only the source address has to match
        // the receiver's.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        bound = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
        target.sin_family = AF_INET;
        target.sin_port = htons(toPort);
        inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    }
    ~DatagramSender() {
        // The worker must have ended before the descriptor is closed, because it still sends on
        // it. Destroying a std::thread that has not been joined would also end the program.
        stop();
        close(fd);
    }
    bool ready() const { return fd >= 0 && bound; }
    // Sends each datagram in turn every 20 ms until stopped.
    void repeat(const std::vector<Bytes>& datagrams) {
        // The list is captured by copy, as the caller's may be a temporary that is gone when
        // repeat() returns. The flag is read between rounds, so stop() can wait for the current
        // round and its pause.
        worker = std::thread([this, datagrams] {
            while (!stopped) {
                for (const Bytes& datagram : datagrams) {
                    sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                           sizeof target);
                }
                usleep(20 * 1000);
            }
        });
    }
    void stop() {
        // The flag is set before the join, or the join would not return. It is not cleared again,
        // so a repeat() after stop() sends nothing. A second stop() finds nothing to join and does
        // no harm.
        stopped = true;
        if (worker.joinable()) {
            worker.join();
        }
    }

private:
    int fd;
    bool bound = false;
    sockaddr_in target{};
    std::atomic<bool> stopped{false};
    std::thread worker;
};

// Asks the system which port the socket is bound to, so that the test can send there. The result
// is 0 if the call fails, because the address starts zeroed.
uint16_t boundPort(int fd) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

// A listening object (no remote mode) waits for the broadcast status: datagrams of the wrong
// length from the receiver's address are read and refused, a whole one is taken.
TEST(StatusLengthNet, TheBroadcastWaitTakesOnlyWholePackets) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName("K62M20");
    config.mac = MAC;
    SimulatedK62Receiver sim(config);
    ASSERT_TRUE(sim.start()) << sim.error();
    sim.update([](K62State& state) { state.status.syncLoss = 99; });
    Bytes packet = sim.statusPacketNow();
    Bytes buffer = packet;
    buffer.resize(STATUS_PACKET_SIZE);
    std::unique_ptr<OpenedModel> model = modelRow("K62M20").make(buffer.data(), sim.address(), false);
    KTabBase& receiver = model->receiver();
    QUELO_ERRORS error = Q_ERROR_FAILED;
    ASSERT_TRUE(receiver.connect(2000, error, false));  // no broadcast yet: the first status is polled
    ASSERT_EQ(model->statusLength(), 424u);
    uint16_t statusPort = boundPort(model->statusSocket());

    // The counter goes from 99 to 100, so the decoded value tells whether the old packet or a new
    // one was taken.
    sim.update([](K62State& state) { state.status.syncLoss = 100; });
    Bytes changed = sim.statusPacketNow();
    {
        // The sender lives in its own block so that its destructor stops the wrong-length stream
        // before whole packets are sent.
        DatagramSender sender(sim.address(), statusPort);
        ASSERT_TRUE(sender.ready());
        // One byte less and one byte more than the 424 expected. Both carry the right address and
        // the new counter, so the length is the sole reason to refuse them.
        Bytes shortOne(changed.begin(), changed.end() - 1);
        Bytes longOne = changed;
        longOne.push_back(0);
        sender.repeat({shortOne, longOne});
        EXPECT_FALSE(receiver.getStatus());
    }
    receiver.updateStatus();
    // Still the polled value: the refused datagrams neither replaced nor cleared the last accepted
    // status.
    EXPECT_EQ(receiver.getParameter(DATA_SYNC_LOSS, CURRENT).getM_value(), "99");

    // Started before getStatus(), which waits for a datagram to arrive by itself and does not ask
    // for one in this mode.
    sim.startPeriodicStatus("127.0.0.1", statusPort, 50);
    EXPECT_TRUE(receiver.getStatus());
    sim.stopPeriodicStatus();
    receiver.updateStatus();
    EXPECT_EQ(receiver.getParameter(DATA_SYNC_LOSS, CURRENT).getM_value(), "100");
    receiver.disconnect();
}

}  // namespace
