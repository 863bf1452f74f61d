// A one-shot run against a K62 receiver that stops answering after the login, or that answers
// with packets that cannot be its status, or with another receiver's: every command says
// "Device is not responding.", no display takes such packets, the run fails, and it does so
// after one unanswered round of requests rather than minutes of retries. A receiver that stops
// answering altogether is pinned in process, on the virtual clock; the packets that cannot be
// its status reach the built binary on real sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "E2ESupport.h"
#include "ProbeResponder.h"
#include "SimulatedK62Receiver.h"
#include "support/OneShotFailures.h"
#include "support/OneShotTransport.h"
#include "support/TaviRun.h"
#include "support/VirtualTime.h"

namespace {


const char* const PASSWORD = "secret";
// The datagrams on the status port that a login takes when all goes well: the probe, the
// link's first status and the login's own refresh.
const int LOGIN_STATUS_REQUESTS = 3;

std::unique_ptr<SimulatedK62Receiver> receiver() {
    KTabSimConfig config;
    config.model = KTabSimModel::byName("K62M20");
    config.password = PASSWORD;
    return std::make_unique<SimulatedK62Receiver>(config);
}

SimFaults silence() {
    SimFaults faults;
    faults.silent = true;
    return faults;
}

SimFaults longerBy(size_t bytes) {
    SimFaults faults;
    faults.extendBy = bytes;
    return faults;
}

SimFaults noise() {
    SimFaults faults;
    faults.garbage = true;
    return faults;
}

class SilentReceiver : public ::testing::Test {
protected:
    void SetUp() override {
        sim = receiver();
        ASSERT_TRUE(transport.start(*sim)) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim));
    }

    // From the from-th status request on, the receiver's status replies get faults.
    void statusFaultsFrom(int from, const SimFaults& faults) {
        SimFaultWindow window;
        window.port = ktabport::STATUS_POLL;
        window.from = from;
        window.faults = faults;
        sim->addFaultWindow(window);
    }

    TaviResult run(std::vector<std::string> switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return transport.run(arguments);
    }

    OneShotTransport transport;
    std::unique_ptr<SimulatedK62Receiver> sim;
};

using SilentReceiverNet = SilentReceiver;
using SilentReceiverInProcess = InProcess<SilentReceiver>;

// Answers the login, then nothing: no display shows the last values heard as current.
TEST_F(SilentReceiverInProcess, DisplaysAfterTheReceiverFellSilentFailTheRun) {
    statusFaultsFrom(LOGIN_STATUS_REQUESTS + 1, silence());
    TaviResult result = run({"-shdev", "-xmlstatus"});
    EXPECT_EQ(result.out, NOT_RESPONDING + END_OF_RUN + NOT_RESPONDING);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), LOGIN_STATUS_REQUESTS + ROUND);
}

// Six displays: the first spends one round finding the receiver silent, the others fail at
// once. Before, each spent two link checks and a reconnect (about five minutes in all).
TEST_F(SilentReceiverInProcess, SixDisplaysOfASilentReceiverTakeOneRound) {
    statusFaultsFrom(LOGIN_STATUS_REQUESTS + 1, silence());
    TaviResult result = run({"-shlan", "-shsat", "-shtun", "-shlnb", "-shdev", "-shtraf"});
    std::string expected;
    for (int display = 0; display < 6; ++display) {
        expected += NOT_RESPONDING;
    }
    EXPECT_EQ(result.out, expected + END_OF_RUN);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), LOGIN_STATUS_REQUESTS + ROUND);
    EXPECT_EQ(transport.lastRunMicros(), virtualtime::UNANSWERED_LINK_CHECK) << "one round of four 4-second waits";
}

// A command whose link check was answered but whose refresh was not has found the receiver
// silent just as well: the later switches of the run fail at once.
TEST_F(SilentReceiverInProcess, ASilentRefreshCountsForTheRestOfTheRun) {
    statusFaultsFrom(LOGIN_STATUS_REQUESTS + 2, silence());
    TaviResult result = run({"-shmap", "-xmlstatus"});
    EXPECT_EQ(result.out, NOT_RESPONDING + END_OF_RUN + NOT_RESPONDING);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), LOGIN_STATUS_REQUESTS + 1 + ROUND);
}

// A receiver that answers the probe and nothing else: one round of status polls at the link,
// then the login's tries, and no second, longer round.
TEST_F(SilentReceiverInProcess, ALoginToAProbeOnlyReceiverEndsWithinOneRound) {
    statusFaultsFrom(2, silence());
    sim->setFaults(ktabport::PID, silence());
    TaviResult result = run({"-shdev"});
    EXPECT_EQ(result.out, LOGIN_FAILED);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), 1 + ROUND);
    EXPECT_EQ(transport.lastRunMicros(), virtualtime::UNANSWERED_POLL + virtualtime::UNANSWERED_EXCHANGE)
        << "four 2-second polls and four 1-second login tries";
}

// Status replies that no status poll takes: too long for the family (a 426-byte packet with a
// K62 code), longer than any datagram tavi reads, or noise of the right length (another MAC).
TEST_F(SilentReceiverNet, RepliesThatCannotBeItsStatusAreNoAnswer) {
    const SimFaults refused[] = {longerBy(2), longerBy(65507 - SimulatedK62Receiver::STATUS_PACKET_SIZE), noise()};
    for (const SimFaults& faults : refused) {
        sim->clearFaults();
        statusFaultsFrom(LOGIN_STATUS_REQUESTS + 1, faults);
        TaviResult result = run({"-xmlstatus"});
        ASSERT_TRUE(loggedIn(result)) << "reply extended by " << faults.extendBy;
        EXPECT_EQ(result.out, END_OF_RUN + NOT_RESPONDING) << "reply extended by " << faults.extendBy;
        EXPECT_EQ(result.status, 1);
        sim->clearDatagrams();
    }
}

// The receiver keeps answering its status poll, but with another MAC from the login on:
// another receiver now holds the address. The login's reply is held back until the MAC has
// changed, so the swap cannot race the run.
TEST_F(SilentReceiverNet, AChangedMacIsNoAnswer) {
    SimFaultWindow heldLogin;
    heldLogin.port = ktabport::PID;
    heldLogin.count = 1;
    heldLogin.faults.delayMs = 600;  // well inside the login's one-second wait
    sim->addFaultWindow(heldLogin);
    std::thread swap([this] {
        // The login's first try follows the probe and the link within a few seconds of the start.
        if (sim->waitForReceived(ktabport::PID, 1, 10000)) {
            sim->update([](K62State& s) { s.mac[5] ^= 0x5A; });
        }
    });
    TaviResult result = run({"-xmlstatus"});
    swap.join();
    EXPECT_EQ(result.out, END_OF_RUN + NOT_RESPONDING);
    EXPECT_EQ(result.status, 1);
}

// The probe and the login take only what the status poll would take: a status reply two
// bytes long, or a login reply two bytes long, makes no login.
TEST_F(SilentReceiverNet, ProbeAndLoginTakeOnlyExactReplies) {
    statusFaultsFrom(1, longerBy(2));
    TaviResult probed = run({"-shdev"});
    EXPECT_EQ(probed.out, "Unable to communicate with receiver at IP address " + sim->address() +
                              "\n.Error code: -1\n." + LOGIN_FAILED);
    EXPECT_EQ(probed.status, 1);
    EXPECT_TRUE(sim->received(ktabport::PID).empty());

    sim->clearFaults();
    sim->setFaults(ktabport::PID, longerBy(2));
    TaviResult loggedIn = run({"-shdev"});
    EXPECT_EQ(loggedIn.out, LOGIN_FAILED);
    EXPECT_EQ(loggedIn.status, 1);
}

// An early model is never polled: it stands on the status packet the probe found, so its
// display shows it as before rather than a receiver that does not respond.
TEST(EarlyModelOneShotNet, TheProbedPacketIsItsAnswer) {
    ProbeResponder receiver;
    ASSERT_TRUE(receiver.start());
    std::vector<uint8_t> packet(64, 0);
    packet[32] = 67;  // W41
    const uint8_t mac[] = {0x02, 0x47, 0x19, 0x00, 0x0A, 0x0B};
    std::copy(std::begin(mac), std::end(mac), packet.begin() + 48);
    receiver.answer(ktabport::STATUS_POLL, packet);
    TaviResult result = runTavi({"-ip", receiver.address(), "-pw", "any", "-shdev", "-xmlstatus"});
    EXPECT_EQ(result.out.find(NOT_RESPONDING), std::string::npos) << result.out;
    EXPECT_EQ(result.out.rfind("\n\tDevice Type:\tW41\n\tMAC Address:\t02-47-19-00-0a-0b\n", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("<RECEIVER_STATUS"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "tavi: a W41 has no password check: it can be shown but not configured.\n");
    EXPECT_EQ(result.status, 0);
}

}  // namespace
