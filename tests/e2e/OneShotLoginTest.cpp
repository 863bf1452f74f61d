#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Cmdline.h"
#include "E2ESupport.h"
#include "LoopbackAddressClaim.h"
#include "SimulatedK62Receiver.h"
#include "support/OneShotTransport.h"
#include "support/TaviRun.h"
#include "support/VirtualTime.h"

namespace {

const char* const PASSWORD = "secret";
const char* const LOGIN_FAILED = "\nLogin unsuccessful.\n\n";

class OneShotLogin : public ::testing::Test {
protected:
    void startSim(const std::string& model = "K62", bool followAddressChange = true) {
        KTabSimConfig config;
        config.model = KTabSimModel::byName(model);
        config.password = PASSWORD;
        config.followAddressChange = followAddressChange;
        sim.reset(new SimulatedK62Receiver(config));
        ASSERT_TRUE(transport.start(*sim)) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim)) << model;
    }
    void SetUp() override { startSim(); }

    TaviResult login(std::vector<std::string> switches, const std::string& password = PASSWORD) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", password};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return transport.run(arguments);
    }

    // The device display of the simulated K62-family receiver, then the end-of-run line.
    std::string deviceDisplay() const {
        K62State state = sim->snapshot();
        char text[256];
        snprintf(text, sizeof text,
                 "\n\tDevice Type:\t%s\n\tMAC Address:\t%02x-%02x-%02x-%02x-%02x-%02x\n\tDSP Firmware:\tVer. %d, Rev. %d",
                 sim->model().name.c_str(), state.mac[0], state.mac[1], state.mac[2], state.mac[3], state.mac[4],
                 state.mac[5], state.dspFirmware >> 4, state.dspFirmware & 0x0F);
        std::string display = text;
        if (sim->model().has(FEATURE_FPGA_VERSION)) {
            snprintf(text, sizeof text, "\n\tFPGA Firmware:\tVer. %d, Rev. %d\n", state.status.fpgaVersion,
                     state.status.fpgaRevision);
            display += text;
        }
        return display + "\n";
    }

    OneShotTransport transport;
    std::unique_ptr<SimulatedK62Receiver> sim;
};

using OneShotLoginNet = OneShotLogin;
// The cases that only wait out a receiver's unanswered tries.
using OneShotLoginInProcess = InProcess<OneShotLogin>;

TEST_F(OneShotLoginNet, ARightPasswordLogsInAndRunsTheSwitches) {
    TaviResult run = login({"-shdev"});
    EXPECT_EQ(deviceDisplay(), run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
}

TEST_F(OneShotLoginNet, AWrongPasswordFailsTheRunAndNoSwitchRuns) {
    TaviResult run = login({"-reboot"}, "wrong");
    EXPECT_EQ(LOGIN_FAILED, run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(sim->received(39321).empty());
}

TEST_F(OneShotLoginNet, AnAddressWithLeadingZerosReachesTheReceiverItNames) {
    unsigned a, b, c, d;
    ASSERT_EQ(4, sscanf(sim->address().c_str(), "%u.%u.%u.%u", &a, &b, &c, &d));
    char padded[32];
    snprintf(padded, sizeof padded, "%03u.%03u.%03u.%03u", a, b, c, d);
    TaviResult run = runTavi({"-ip", padded, "-pw", PASSWORD, "-shdev"});
    EXPECT_EQ(deviceDisplay(), run.out);
    EXPECT_EQ(0, run.status);
}

TEST_F(OneShotLoginNet, ASilentReceiverIsReportedWithTheAddressAndErrorCode) {
    SimFaults silent;
    silent.silent = true;
    sim->setFaults(silent);
    TaviResult run = runTavi({"-ip", sim->address(), "-pw", PASSWORD, "-timeout", "200", "-shdev"});
    EXPECT_EQ("Unable to communicate with receiver at IP address " + sim->address() + "\n.Error code: -1\n." +
                  LOGIN_FAILED,
              run.out);
    EXPECT_EQ(1, run.status);
    // Half the time-out for the status probe, then half for the discovery probe (the receiver's
    // thread may record the last datagram just after tavi has ended).
    EXPECT_TRUE(sim->waitForReceived(8264, 1, 10000));
    EXPECT_EQ(1u, sim->received(8209).size());
    EXPECT_EQ(1u, sim->received(8264).size());
}

TEST_F(OneShotLoginNet, RebootSendsTheResetAndKeepsGoing) {
    TaviResult run = login({"-reboot"});
    EXPECT_EQ("\nReceiver reboot is complete.\n\n", run.out);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(1u, sim->received(39321).size());
}

TEST_F(OneShotLoginNet, SetpasswordChangesWhatTheNextLoginNeeds) {
    TaviResult run = login({"-setpassword", "newpass"});
    ASSERT_TRUE(loggedIn(run));
    EXPECT_EQ("\nPassword changed successfully.\n\n", run.out);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(LOGIN_FAILED, login({"-shdev"}).out);
    EXPECT_EQ(deviceDisplay(), login({"-shdev"}, "newpass").out);
}

TEST_F(OneShotLoginNet, SetipMovesTheReceiverAndRunsNothingElse) {
    // Taken from the top of the range, where no receiver starts, and held until the move.
    std::string next = LoopbackAddressClaim::reserveSpare();
    ASSERT_FALSE(next.empty());
    TaviResult run = login({"-shdev", "-setip", next, "255.0.0.0"});
    EXPECT_EQ("\nIP address configuration OK \n", run.out);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(next, sim->address());
    EXPECT_EQ(deviceDisplay(), runTavi({"-ip", next, "-pw", PASSWORD, "-shdev"}).out);
}

TEST_F(OneShotLoginInProcess, ASetipTheReceiverDoesNotAcknowledgeFails) {
    // Kept at its address, so that nothing there can acknowledge the retried message.
    ASSERT_NO_FATAL_FAILURE(startSim("K62", false));
    SimFaults silent;
    silent.silent = true;
    sim->setFaults(6517, silent);
    TaviResult run = login({"-setip", "127.0.0.250", "255.0.0.0"});
    EXPECT_EQ("\nIP address configuration failed.\a \n", run.out);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(transport.lastRunMicros(), virtualtime::UNANSWERED_EXCHANGE) << "four one-second tries";
}

// Once the run is over, whatever ran, no copy the parsed record made of a password given on the
// command line holds it any more: the receiver object keeps what it needs of the login's.
TEST_F(OneShotLoginInProcess, NoCopyOfAPasswordGivenOnTheCommandLineOutlastsTheRun) {
    const struct {
        const char* password;
        std::vector<std::string> switches;
    } runs[] = {
        {PASSWORD, {"-shdev"}},
        {PASSWORD, {"-help"}},
        {"wrong", {"-setpassword", "n3wpass9"}},  // refused: the change never runs
        {PASSWORD, {"-setpassword", "n3wpass9"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.password) + " " + run.switches.front());
        login(run.switches, run.password);
        ASSERT_FALSE(cmd.storage.secrets.empty());
        for (const std::string& copy : cmd.storage.secrets) {
            EXPECT_EQ(copy, std::string(copy.size(), '\0'));
        }
    }
    EXPECT_EQ(sim->snapshot().password, "n3wpass9") << "the new password was sent before its copy went";
}

TEST_F(OneShotLoginNet, AFailingSwitchFailsTheRunButNotTheSwitchesAfterIt) {
    TaviResult run = login({"-fwdall", "on", "127.0.0.1", "-lnbpwr", "yes", "-reboot"});
    EXPECT_EQ("Error: must specify <on> or <off>\n"
              "\nIncorrect number of values specified for -forwardAll switch.\n"
              "\nReceiver reboot is complete.\n\n",
              run.out);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(1u, sim->received(39321).size());
}

TEST_F(OneShotLoginNet, RebootOfAModelWithoutResetIsNotAvailable) {
    ASSERT_NO_FATAL_FAILURE(startSim("K62M21"));
    TaviResult run = login({"-reboot"});
    EXPECT_EQ("\nCommand not available for this receiver model.\n\n", run.out);
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(sim->received(39321).empty());
}

// A login and one display send exactly what their steps call for, each answered once: the
// probe, the first status of the new link, the signed PID read of the login, the status
// refresh after it, one read of each table the model keeps, and the link check of the display.
TEST_F(OneShotLoginNet, ALoginWithShdevSendsOnlyTheDatagramsItsStepsCallFor) {
    TaviResult run = login({"-shdev"});
    ASSERT_EQ(0, run.status) << run.out;
    const uint16_t STATUS = 8209, PID = 6519;
    std::vector<uint16_t> expected = {STATUS, STATUS, PID, STATUS, PID};
    const KTabSimModel& model = sim->model();
    if (model.has(FEATURE_DESTINATIONS_AND_PAT)) {
        expected.push_back(6482);
    }
    if (model.has(FEATURE_CAM)) {
        expected.push_back(6488);
        expected.push_back(39319);
    }
    if (model.has(FEATURE_FIXED_KEYS)) {
        expected.push_back(8226);
    }
    if (model.has(FEATURE_IP_REMAP)) {
        expected.push_back(sim->ipRemapPort());
    }
    expected.push_back(STATUS);
    EXPECT_EQ(expected, portsReceived(*sim));
    size_t replies = 0;
    for (const SimDatagram& d : sim->datagrams()) {
        replies += d.direction == SimDirection::SENT ? 1 : 0;
    }
    EXPECT_EQ(expected.size(), replies);
}

}  // namespace
