// The library's exchanges on a scripted network with a virtual clock: what a silent or a
// misbehaving receiver costs is measured in virtual time, exactly, and no test waits for it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Receiver.h"
#include "ScriptedNetwork.h"
#include "discovery/ReceiverFactory.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char ADDRESS[] = "127.0.0.2";
const uint16_t STATUS_POLL_PORT = 8209;
const int LINK_TIMEOUT_MS = 4000;

// A K41M09's status packet: its device code, firmware and MAC, the rest zero.
Bytes k41m09Status(uint8_t lastMacByte = 0x09) {
    Bytes packet(180, 0);
    packet[32] = 85;
    packet[33] = 0x2A;
    const uint8_t mac[] = {0x02, 0x47, 0x19, 0x00, 0xAB, lastMacByte};
    std::copy(mac, mac + 6, packet.begin() + 34);
    return packet;
}

class ScriptedNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bytes first = k41m09Status();
        receiver.reset(ReceiverFactory::Create(first.data(), first.size(), ADDRESS, 0, true));
        ASSERT_NE(receiver, nullptr);
        answerStatusWith(k41m09Status());
        QUELO_ERRORS error = Q_ERROR_SUCCESS;
        ASSERT_TRUE(receiver->connect(LINK_TIMEOUT_MS, error, false));
    }

    void answerStatusWith(const Bytes& reply) {
        network.respond([reply](ScriptedNetwork& net, const ScriptedNetwork::Sent& sent) {
            if (sent.port == STATUS_POLL_PORT) {
                net.deliver(sent.fd, reply, sent.to, sent.port);
            }
        });
    }

    std::vector<long long> statusRequestTimesSince(size_t first) const {
        std::vector<long long> times;
        for (size_t i = first; i < network.sent().size(); ++i) {
            if (network.sent()[i].port == STATUS_POLL_PORT) {
                times.push_back(network.sent()[i].atMicros);
            }
        }
        return times;
    }

    ScriptedNetwork network;
    std::unique_ptr<Receiver> receiver;
};

TEST_F(ScriptedNetworkTest, AnAnsweredLinkCheckCostsNoTime) {
    long long begun = network.nowMicros();
    EXPECT_TRUE(receiver->connected(LINK_TIMEOUT_MS));
    EXPECT_EQ(network.nowMicros(), begun);
    EXPECT_EQ(network.sent().back().to, ADDRESS);
    EXPECT_EQ(network.sent().back().bytes.size(), 6u);
}

// A silent receiver and one whose replies are not its status cost the same: four tries, each
// waiting the whole time-out, and nothing more.
TEST_F(ScriptedNetworkTest, ALinkCheckWithoutItsStatusEndsAfterFourTries) {
    Bytes shortStatus = k41m09Status();
    shortStatus.resize(136);
    const struct {
        const char* receiver;
        bool answers;
        Bytes reply;
    } cases[] = {
        {"silent", false, {}},
        {"another MAC", true, k41m09Status(0x0A)},
        {"short", true, shortStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.receiver);
        if (c.answers) {
            answerStatusWith(c.reply);
        } else {
            network.respond(nullptr);
        }
        size_t before = network.sent().size();
        long long begun = network.nowMicros();
        EXPECT_FALSE(receiver->connected(LINK_TIMEOUT_MS));
        std::vector<long long> tries = statusRequestTimesSince(before);
        ASSERT_EQ(tries.size(), 4u);
        for (size_t i = 1; i < tries.size(); ++i) {
            EXPECT_EQ(tries[i] - tries[i - 1], c.answers ? 0 : LINK_TIMEOUT_MS * NetworkCalls::MICROS_PER_MILLI);
        }
        EXPECT_LE(network.nowMicros() - begun, 4 * LINK_TIMEOUT_MS * NetworkCalls::MICROS_PER_MILLI);
    }
}

TEST_F(ScriptedNetworkTest, DisconnectClosesEverySocketTheLinkOpened) {
    EXPECT_GT(network.openSockets(), 0u);
    for (int i = 0; i < 1000; ++i) {
        QUELO_ERRORS error = Q_ERROR_SUCCESS;
        ASSERT_TRUE(receiver->connect(LINK_TIMEOUT_MS, error, false));
    }
    receiver->disconnect();
    EXPECT_EQ(network.openSockets(), 0u);
}

// A receiver's status comes by broadcast; strangers' packets keep coming faster than they can
// be looked at. The wait still ends at its deadline (after one to two seconds).
TEST(ScriptedNetworkFlood, StrangersCannotHoldTheStatusWaitPastItsDeadline) {
    ScriptedNetwork network;
    const uint16_t statusPort = 8309;
    Bytes first = k41m09Status();
    std::unique_ptr<Receiver> receiver(ReceiverFactory::Create(first.data(), first.size(), ADDRESS, statusPort, true));
    ASSERT_NE(receiver, nullptr);
    QUELO_ERRORS error = Q_ERROR_SUCCESS;
    ASSERT_TRUE(receiver->connect(LINK_TIMEOUT_MS, error, true));
    int statusSocket = network.socketBoundTo(statusPort);
    ASSERT_GE(statusSocket, 0);
    const long long every = 100;
    network.flood(statusSocket, k41m09Status(0x0A), ADDRESS, statusPort, every);
    long long begun = network.nowMicros();
    EXPECT_FALSE(receiver->getStatus());
    EXPECT_LE(network.nowMicros() - begun, 2000 * NetworkCalls::MICROS_PER_MILLI + every);
}

// The same for a K83Base link check: replies of another receiver keep coming on the command
// port, and the check still ends within its four seconds.
TEST(ScriptedNetworkFlood, StrangersCannotHoldAK83LinkCheckPastItsTimeout) {
    ScriptedNetwork network;
    Bytes identify(40, 0);
    identify[3] = 0x01;  // the K83's device code
    const uint8_t mac[] = {0x02, 0x47, 0x19, 0x00, 0x83, 0x01};
    std::copy(mac, mac + 6, identify.begin() + 20);
    std::unique_ptr<Receiver> receiver(ReceiverFactory::Create(identify.data(), identify.size(), ADDRESS, 0, false));
    ASSERT_NE(receiver, nullptr);
    QUELO_ERRORS error = Q_ERROR_SUCCESS;
    ASSERT_TRUE(receiver->connect(LINK_TIMEOUT_MS, error, false));
    Bytes stranger = identify;
    stranger[25] = 0x02;
    const long long every = 100;
    network.respond([&](ScriptedNetwork& net, const ScriptedNetwork::Sent& sent) {
        net.flood(sent.fd, stranger, sent.to, sent.port, every);
    });
    long long begun = network.nowMicros();
    EXPECT_FALSE(receiver->connected(LINK_TIMEOUT_MS));
    EXPECT_LE(network.nowMicros() - begun, LINK_TIMEOUT_MS * NetworkCalls::MICROS_PER_MILLI + every);
}

}  // namespace
