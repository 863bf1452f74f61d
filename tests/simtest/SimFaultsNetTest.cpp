/*
 * Makes a running receiver misbehave and checks what a client sees against what the receiver
 * recorded. The fixture starts a new receiver and client for each test, so records and fault
 * counts begin at zero. Tests set standing faults or add windows, poll the status port, and
 * compare reply sizes with the normal 424 bytes. Requests are recorded even when the answer is
 * withheld, which lets a test tell a silent receiver from a lost request.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SimTestConfig.h"
#include "SimulatedK62Receiver.h"
#include "UdpTestClient.h"

namespace {

// An expected silence costs this whole wait, so it is kept much shorter than the wait for a reply
// that should come.
const int SILENCE_MS = 300;

class SimFaultsNet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << sim.error();
        ASSERT_TRUE(client.ok());
    }
    std::optional<UdpReply> poll(int timeoutMs = UdpTestClient::REPLY_WAIT_MS) {
        return client.exchange(sim.address(), ktabport::STATUS_POLL, STATUS_REQUEST, timeoutMs);
    }
    // The sizes of the replies to count status polls; -1 for no answer. The receiver sends its
    // reply as it records the poll, so its record says whether one is coming, however long
    // the machine takes to deliver it.
    std::vector<long> replySizes(int count) {
        std::vector<long> sizes;
        for (int i = 0; i < count; ++i) {
            // The records grow over the whole test, so both counts are taken before sending and
            // the poll is judged by the increase.
            const size_t asked = sim.received(ktabport::STATUS_POLL).size() + 1;
            const size_t answered = sim.sent(ktabport::STATUS_POLL).size();
            EXPECT_TRUE(client.send(sim.address(), ktabport::STATUS_POLL, STATUS_REQUEST));
            EXPECT_TRUE(sim.waitForReceived(ktabport::STATUS_POLL, asked, UdpTestClient::REPLY_WAIT_MS));
            std::optional<UdpReply> reply;
            if (sim.sent(ktabport::STATUS_POLL).size() > answered) {
                reply = client.receive(UdpTestClient::REPLY_WAIT_MS);
            }
            // An empty datagram gives 0, which stays distinct from the -1 of no answer.
            sizes.push_back(reply ? static_cast<long>(reply->bytes.size()) : -1);
        }
        return sizes;
    }
    // Leaves counting at its default, REPLIES, so datagrams the receiver rejects do not move the
    // window on.
    static SimFaultWindow window(int from, int count, const SimFaults& faults,
                                 uint16_t port = ktabport::STATUS_POLL) {
        SimFaultWindow w;
        w.port = port;
        w.from = from;
        w.count = count;
        w.faults = faults;
        return w;
    }

    SimulatedK62Receiver sim{testConfig()};
    UdpTestClient client;
};

}  // namespace

TEST_F(SimFaultsNet, SilentReceiverRecordsButDoesNotAnswer) {
    SimFaults faults;
    faults.silent = true;
    sim.setFaults(faults);
    EXPECT_FALSE(poll(SILENCE_MS));
    EXPECT_EQ(sim.received(ktabport::STATUS_POLL).size(), 1u);
    EXPECT_TRUE(sim.sent(ktabport::STATUS_POLL).empty());
    sim.clearFaults();
    EXPECT_TRUE(poll());
}

TEST_F(SimFaultsNet, DropsTheFirstRepliesThenAnswers) {
    SimFaults faults;
    faults.dropFirst = 2;
    sim.setFaults(faults);
    EXPECT_FALSE(poll(SILENCE_MS));
    EXPECT_FALSE(poll(SILENCE_MS));
    EXPECT_TRUE(poll());
    EXPECT_TRUE(poll());
    // Four polls less the two swallowed: a dropped reply is not recorded as sent.
    EXPECT_EQ(sim.sent(ktabport::STATUS_POLL).size(), 2u);
}

TEST_F(SimFaultsNet, AnswersShortLongOrWithNoise) {
    SimFaults faults;
    faults.truncateBy = 3;
    sim.setFaults(faults);
    auto shortReply = poll();
    ASSERT_TRUE(shortReply);
    EXPECT_EQ(shortReply->bytes.size(), 421u);
    const std::vector<SimDatagram> sent = sim.sent(ktabport::STATUS_POLL);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().bytes.size(), 421u);

    // More than the 424 bytes there are, so the cut stops at zero. An empty datagram still
    // arrives, so the client has a reply without bytes rather than no reply.
    faults.truncateBy = 1000;
    sim.setFaults(faults);
    auto empty = poll();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes.empty());

    // Starts from fresh faults, or the cut of 1000 would still apply along with the extension.
    faults = SimFaults();
    faults.extendBy = 5;
    sim.setFaults(faults);
    auto longReply = poll();
    ASSERT_TRUE(longReply);
    ASSERT_EQ(longReply->bytes.size(), 429u);
    EXPECT_EQ(std::vector<uint8_t>(longReply->bytes.begin(), longReply->bytes.begin() + 424), sim.statusPacketNow());

    faults = SimFaults();
    faults.garbage = true;
    sim.setFaults(faults);
    auto noise = poll();
    ASSERT_TRUE(noise);
    EXPECT_EQ(noise->bytes.size(), 424u);
    EXPECT_NE(noise->bytes, sim.statusPacketNow());
}

TEST_F(SimFaultsNet, AnswersLate) {
    SimFaults faults;
    faults.delayMs = 400;
    sim.setFaults(faults);
    ASSERT_TRUE(client.send(sim.address(), ktabport::STATUS_POLL, STATUS_REQUEST));
    // Sending and receiving are split here because the first wait must end before the 400 ms delay
    // does, and the second must then pick up the same reply.
    EXPECT_FALSE(client.receive(100));
    auto late = client.receive(UdpTestClient::REPLY_WAIT_MS);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->bytes.size(), 424u);
    EXPECT_EQ(late->port, ktabport::STATUS_POLL);
}

TEST_F(SimFaultsNet, PortFaultsLeaveOtherPortsAlone) {
    SimFaults faults;
    faults.silent = true;
    sim.setFaults(ktabport::STATUS_POLL, faults);
    EXPECT_FALSE(poll(SILENCE_MS));
    EXPECT_TRUE(client.exchange(sim.address(), ktabport::PID, signedRequest(248, 1)));
}

TEST_F(SimFaultsNet, WindowAppliesFromTheNthReplyForMReplies) {
    SimFaults silent;
    silent.silent = true;
    sim.addFaultWindow(window(2, 2, silent));
    // From 2 for 2 covers polls 2 and 3. The silenced polls still use up the window; otherwise it
    // would not end and poll 4 would go unanswered too.
    EXPECT_EQ(replySizes(5), (std::vector<long>{424, -1, -1, 424, 424}));
    EXPECT_EQ(sim.received(ktabport::STATUS_POLL).size(), 5u);
}

TEST_F(SimFaultsNet, WindowForEverNeverEnds) {
    SimFaults silent;
    silent.silent = true;
    sim.addFaultWindow(window(3, SimFaultWindow::FOREVER, silent));
    EXPECT_EQ(replySizes(5), (std::vector<long>{424, 424, -1, -1, -1}));
    sim.clearFaults();
    EXPECT_EQ(replySizes(1), (std::vector<long>{424}));
}

TEST_F(SimFaultsNet, WindowCarriesEveryFaultKind) {
    struct Case {
        const char* name;
        SimFaults faults;
        long size;
    };
    SimFaults shortBy;
    shortBy.truncateBy = 24;
    SimFaults longBy;
    longBy.extendBy = 6;
    SimFaults noise;
    noise.garbage = true;
    const Case cases[] = {{"short", shortBy, 400}, {"long", longBy, 430}, {"garbage", noise, 424}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the window of the case before, so that the new one alone decides and its count
        // begins with the next poll.
        sim.clearFaults();
        sim.addFaultWindow(window(2, 1, c.faults));
        std::vector<std::vector<uint8_t>> replies;
        for (int i = 0; i < 3; ++i) {
            auto reply = poll();
            ASSERT_TRUE(reply);
            replies.push_back(reply->bytes);
        }
        EXPECT_EQ(replies[0], sim.statusPacketNow());
        EXPECT_EQ(static_cast<long>(replies[1].size()), c.size);
        // The size alone would not show the garbage case, whose noise is 424 bytes long like the
        // real packet.
        EXPECT_NE(replies[1], sim.statusPacketNow());
        EXPECT_EQ(replies[2], sim.statusPacketNow());
    }
}

TEST_F(SimFaultsNet, WindowAnswersLate) {
    SimFaults late;
    late.delayMs = 400;
    sim.addFaultWindow(window(2, 1, late));
    EXPECT_TRUE(poll());
    ASSERT_TRUE(client.send(sim.address(), ktabport::STATUS_POLL, STATUS_REQUEST));
    EXPECT_FALSE(client.receive(100));
    auto reply = client.receive(UdpTestClient::REPLY_WAIT_MS);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes.size(), 424u);
}

TEST_F(SimFaultsNet, WindowCountsRepliesOrEveryDatagram) {
    SimFaults silent;
    silent.silent = true;
    // One byte short of a valid request, so the receiver records it but does not answer.
    const std::vector<uint8_t> tooShort(STATUS_REQUEST.begin(), STATUS_REQUEST.end() - 1);
    for (auto counting : {SimFaultWindow::Counting::REPLIES, SimFaultWindow::Counting::DATAGRAMS}) {
        sim.clearFaults();
        SimFaultWindow w = window(2, 1, silent);
        w.counting = counting;
        sim.addFaultWindow(w);
        // A request the receiver rejects is the first datagram but not the first reply.
        EXPECT_FALSE(client.exchange(sim.address(), ktabport::STATUS_POLL, tooShort, SILENCE_MS));
        const bool repliesOnly = counting == SimFaultWindow::Counting::REPLIES;
        // The window covers number 2 alone. Counting replies, the rejected request is skipped, so
        // the second good poll is number 2 and goes silent. Counting datagrams, the rejected
        // request is number 1 and the first good poll is number 2.
        EXPECT_EQ(replySizes(2), repliesOnly ? (std::vector<long>{424, -1}) : (std::vector<long>{-1, 424}));
    }
}

TEST_F(SimFaultsNet, WindowOnOnePortOrAcrossPorts) {
    SimFaults silent;
    silent.silent = true;
    const std::vector<uint8_t> pidRead = signedRequest(248, 1);
    sim.addFaultWindow(window(1, SimFaultWindow::FOREVER, silent, ktabport::PID));
    EXPECT_FALSE(client.exchange(sim.address(), ktabport::PID, pidRead, SILENCE_MS));
    EXPECT_TRUE(poll());

    sim.clearFaults();
    // With the ports counted together, the PID read is number 1 and is answered; the status poll
    // is number 2 and falls in the window, though it is the first on its own port.
    sim.addFaultWindow(window(2, SimFaultWindow::FOREVER, silent, SimFaultWindow::ANY_PORT));
    EXPECT_TRUE(client.exchange(sim.address(), ktabport::PID, pidRead));
    EXPECT_FALSE(poll(SILENCE_MS));
}

TEST_F(SimFaultsNet, StandingFaultsHoldOutsideTheWindow) {
    SimFaults shortBy;
    shortBy.truncateBy = 4;
    sim.setFaults(shortBy);
    SimFaults silent;
    silent.silent = true;
    sim.addFaultWindow(window(2, 1, silent));
    // Polls 1 and 3 get the standing cut, 424 - 4 = 420. In poll 2 the window's faults replace the
    // standing ones, which return unchanged when it ends.
    EXPECT_EQ(replySizes(3), (std::vector<long>{420, -1, 420}));
}
