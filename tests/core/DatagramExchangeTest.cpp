// The one try loop on the scripted network's virtual clock: what each verdict of the reply test
// does to the try and to the wait, and that each exchange runs on a socket of its own.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "DatagramExchange.h"
#include "ScriptedNetwork.h"
#include "UdpSocket.h"
#include "support/VirtualTime.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char RECEIVER[] = "127.0.0.2";
const uint16_t PORT = 8209;
const Bytes REQUEST = {0x47, 0x47};

class DatagramExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        link = UdpSocket::connected(RECEIVER, PORT);
        ASSERT_TRUE(link.isOpen());
    }

    // The receiver answers each request with the replies given, the n-th try's at index n.
    void answerWith(const std::vector<std::vector<Bytes>>& perTry) {
        net.respond([this, perTry](ScriptedNetwork& n, const ScriptedNetwork::Sent& sent) {
            if (tries < perTry.size()) {
                for (const Bytes& reply : perTry[tries]) {
                    n.deliver(sent.fd, reply, RECEIVER, PORT);
                }
            }
            ++tries;
        });
    }

    // Takes only a 3-byte reply; ends the try on an empty one; discards the rest.
    static ReplyVerdict threeBytes(const unsigned char*, size_t length) {
        return length == 3 ? ReplyVerdict::TAKE : length == 0 ? ReplyVerdict::END_TRY : ReplyVerdict::DISCARD;
    }

    ScriptedNetwork net;
    UdpSocket link;
    size_t tries = 0;
};

}  // namespace

TEST_F(DatagramExchangeTest, EachVerdictEndsTheTryOrTheWaitAsItSays) {
    const struct {
        const char* name;
        std::vector<std::vector<Bytes>> replies;
        long expected;      // the length taken, or -1
        size_t requests;
        long long costMicros;
    } cases[] = {
        {"taken at once", {{{1, 2, 3}}}, 3, 1, 0},
        {"discarded: the try waits on, to the same deadline", {{{1}, {1, 2}}, {{1, 2, 3}}}, 3, 2,
         virtualtime::EXCHANGE_TRY},
        {"ended: the next try follows at once", {{{}}, {{}}, {{1, 2, 3}}}, 3, 3, 0},
        {"silent: every try waits its whole time", {}, -1, 4, virtualtime::UNANSWERED_EXCHANGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tries = 0;
        answerWith(c.replies);
        unsigned char into[8] = {};
        const long long begun = net.nowMicros();
        EXPECT_EQ(c.expected, DatagramExchange::like(link.fd()).run(REQUEST.data(), REQUEST.size(), threeBytes, into,
                                                                     sizeof into));
        EXPECT_EQ(c.requests, tries);
        EXPECT_EQ(c.costMicros, net.nowMicros() - begun);
        EXPECT_EQ(c.expected == 3 ? 1 : 0, into[0]);
    }
}

TEST_F(DatagramExchangeTest, TriesWaitsAndSigningAreTheCallersToSet) {
    answerWith({});
    int prepared = 0;
    const long long begun = net.nowMicros();
    EXPECT_EQ(-1, DatagramExchange::like(link.fd())
                      .tries(2)
                      .waitPerTry(300000)
                      .beforeEachTry([&] { ++prepared; })
                      .run(REQUEST.data(), REQUEST.size(), threeBytes, nullptr, 0));
    EXPECT_EQ(2u, tries);
    EXPECT_EQ(2, prepared);
    EXPECT_EQ(600000, net.nowMicros() - begun);
}

// A reply that reaches the link's own socket, or that comes from another sender, answers no
// exchange: each runs on a socket of its own, connected where the link is.
TEST_F(DatagramExchangeTest, OnlyItsOwnSocketsRepliesFromTheLinksPeerCount) {
    net.respond([this](ScriptedNetwork& n, const ScriptedNetwork::Sent& sent) {
        EXPECT_NE(link.fd(), sent.fd);
        n.deliver(link.fd(), {1, 2, 3}, RECEIVER, PORT);
        n.deliver(sent.fd, {1, 2, 3}, "127.0.0.3", PORT);
        n.deliver(sent.fd, {1, 2, 3}, RECEIVER, PORT + 1);
    });
    EXPECT_EQ(-1, DatagramExchange::like(link.fd()).run(REQUEST.data(), REQUEST.size(), threeBytes, nullptr, 0));
    EXPECT_EQ(1u, net.openSockets()) << "the exchange's socket is closed again";
}

TEST_F(DatagramExchangeTest, ASocketThatCannotBeMadeRunsNoTry) {
    answerWith({{{1, 2, 3}}});
    DatagramExchange unlinked = DatagramExchange::like(-1);
    EXPECT_FALSE(unlinked.isOpen());
    EXPECT_EQ(-1, unlinked.run(REQUEST.data(), REQUEST.size(), threeBytes, nullptr, 0));
    EXPECT_EQ(0u, tries);
}
