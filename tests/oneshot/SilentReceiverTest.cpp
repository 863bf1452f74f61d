// A one-shot run against a K62 receiver that stops answering after the login: every command says
// "Device is not responding.", the run fails, and it does so after one unanswered round of
// requests rather than minutes of retries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/InProcessRun.h"
#include "support/OnScriptedNetwork.h"
#include "support/OneShotFailures.h"
#include "support/SilentK62Receiver.h"

namespace {

using namespace silentk62;

const long long SECOND = 1000000;

class SilentReceiver : public OnScriptedNetwork<> {
protected:
    void SetUp() override {
        sim = receiver();
        ASSERT_TRUE(sim->attach(net)) << sim->error();
    }

    InProcessResult run(std::vector<std::string> switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return runInProcess(net, arguments);
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

// Answers the login, then nothing: no display shows the last values heard as current.
TEST_F(SilentReceiver, DisplaysAfterTheReceiverFellSilentFailTheRun) {
    statusFaultsFrom(*sim, LOGIN_STATUS_REQUESTS + 1, silence());
    InProcessResult result = run({"-shdev", "-xmlstatus"});
    EXPECT_EQ(result.out, NOT_RESPONDING + END_OF_RUN + NOT_RESPONDING);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), LOGIN_STATUS_REQUESTS + ROUND);
}

// Six displays: the first spends one round finding the receiver silent, the others fail at
// once. Before, each spent two link checks and a reconnect (about five minutes in all).
TEST_F(SilentReceiver, SixDisplaysOfASilentReceiverTakeOneRound) {
    statusFaultsFrom(*sim, LOGIN_STATUS_REQUESTS + 1, silence());
    InProcessResult result = run({"-shlan", "-shsat", "-shtun", "-shlnb", "-shdev", "-shtraf"});
    std::string expected;
    for (int display = 0; display < 6; ++display) {
        expected += NOT_RESPONDING;
    }
    EXPECT_EQ(result.out, expected + END_OF_RUN);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), LOGIN_STATUS_REQUESTS + ROUND);
    EXPECT_EQ(result.micros, 16 * SECOND) << "one round of four 4-second waits";
}

// A command whose link check was answered but whose refresh was not has found the receiver
// silent just as well: the later switches of the run fail at once.
TEST_F(SilentReceiver, ASilentRefreshCountsForTheRestOfTheRun) {
    statusFaultsFrom(*sim, LOGIN_STATUS_REQUESTS + 2, silence());
    InProcessResult result = run({"-shmap", "-xmlstatus"});
    EXPECT_EQ(result.out, NOT_RESPONDING + END_OF_RUN + NOT_RESPONDING);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), LOGIN_STATUS_REQUESTS + 1 + ROUND);
}

// A receiver that answers the probe and nothing else: one round of status polls at the link,
// then the login's tries, and no second, longer round.
TEST_F(SilentReceiver, ALoginToAProbeOnlyReceiverEndsWithinOneRound) {
    statusFaultsFrom(*sim, 2, silence());
    sim->setFaults(ktabport::PID, silence());
    InProcessResult result = run({"-shdev"});
    EXPECT_EQ(result.out, LOGIN_FAILED);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), 1 + ROUND);
    EXPECT_EQ(result.micros, 12 * SECOND) << "four 2-second polls and four 1-second login tries";
}

}  // namespace
