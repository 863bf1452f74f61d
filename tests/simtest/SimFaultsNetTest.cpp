#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SimTestConfig.h"
#include "SimulatedK62Receiver.h"
#include "UdpTestClient.h"

namespace {

const int SILENCE_MS = 300;

class SimFaultsNet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << sim.error();
        ASSERT_TRUE(client.ok());
    }
    std::optional<UdpReply> poll(int timeoutMs = 1000) {
        return client.exchange(sim.address(), ktabport::STATUS_POLL, STATUS_REQUEST, timeoutMs);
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
    EXPECT_EQ(sim.sent(ktabport::STATUS_POLL).size(), 2u);
}

TEST_F(SimFaultsNet, AnswersShortLongOrWithNoise) {
    SimFaults faults;
    faults.truncateBy = 3;
    sim.setFaults(faults);
    auto shortReply = poll();
    ASSERT_TRUE(shortReply);
    EXPECT_EQ(shortReply->bytes.size(), 421u);
    EXPECT_EQ(sim.sent(ktabport::STATUS_POLL).back().bytes.size(), 421u);

    faults.truncateBy = 1000;
    sim.setFaults(faults);
    auto empty = poll();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes.empty());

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
    EXPECT_FALSE(client.receive(100));
    auto late = client.receive(3000);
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
