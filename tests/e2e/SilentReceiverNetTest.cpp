// The built tavi against a K62 receiver that answers with packets that cannot be its status, or
// with another receiver's: no display takes them, and the run fails. A receiver that stops
// answering altogether is pinned in process, on the virtual clock (tests/oneshot/).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "E2ESupport.h"
#include "ProbeResponder.h"
#include "support/OneShotFailures.h"
#include "support/SilentK62Receiver.h"
#include "support/TaviRun.h"

namespace {

using namespace silentk62;

class SilentReceiverNet : public ::testing::Test {
protected:
    void SetUp() override {
        sim = receiver();
        ASSERT_TRUE(sim->start()) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim));
    }

    void statusFaultsFrom(int from, const SimFaults& faults) { silentk62::statusFaultsFrom(*sim, from, faults); }

    TaviResult run(std::vector<std::string> switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", silentk62::PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return runTavi(arguments);
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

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
