// A login the receiver never accepts, in every family: the login's message goes out its four
// tries, the login fails, and no switch runs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "SimulatedK41M09Receiver.h"
#include "SimulatedK62M26Receiver.h"
#include "SimulatedK83M29Receiver.h"
#include "SimulatedK83Receiver.h"
#include "support/InProcessRun.h"
#include "support/OnScriptedNetwork.h"
#include "support/OneShotFailures.h"
#include "support/ReceiverOf.h"
#include "support/VirtualTime.h"

namespace {

const char* const PASSWORD = "secret";

struct RefusedCase {
    const char* name;
    MakeReceiver make;
    const char* password;
    std::vector<std::string> switches;
    // Where the login's message goes, and what the receiver made of each try.
    std::function<uint16_t(const SimulatedReceiver&)> loginPort;
    SimVerdict verdict;
    // Another port that must have taken nothing, or 0.
    uint16_t untouchedPort;
    long long micros;  // the whole run, on the virtual clock
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

std::function<uint16_t(const SimulatedReceiver&)> fixedPort(uint16_t port) {
    return [port](const SimulatedReceiver&) { return port; };
}

uint16_t commandPortOf(const SimulatedReceiver& sim) {
    return static_cast<const SimulatedK83Receiver&>(sim).commandPort();
}

std::unique_ptr<SimulatedReceiver> silentK83M39() {
    K83SimConfig config;
    config.model = "K83M39";
    config.password = PASSWORD;
    auto sim = std::make_unique<SimulatedK83Receiver>(config);
    SimFaults silent;
    silent.silent = true;
    sim->setFaults(sim->commandPort(), silent);
    return sim;
}

// Four one-second tries of a KTab login; a K83 login is four 2-second polls, after the probe's
// half-second wait on the KTab status port, which a K83 does not answer.
const long long KTAB_LOGIN = virtualtime::UNANSWERED_EXCHANGE;
const long long K83_LOGIN = virtualtime::K83_PROBE_THEN_POLL;

const RefusedCase CASES[] = {
    {"K83M29WrongPassword", receiverOf<SimulatedK83M29Receiver, K83M29SimConfig>(PASSWORD), "wrong", {"-reboot"},
     fixedPort(ktabport::PID), SimVerdict::BAD_SIGNATURE, ktabport::RESET, KTAB_LOGIN},
    {"K41M09WrongPassword", receiverOf<SimulatedK41M09Receiver, K41M09SimConfig>(PASSWORD), "wrong", {"-shdev"},
     fixedPort(ktabport::PID), SimVerdict::BAD_SIGNATURE, 0, KTAB_LOGIN},
    {"K62M26WrongPassword", receiverOf<SimulatedK62M26Receiver, K62M26SimConfig>(PASSWORD), "wrong", {"-shdev"},
     fixedPort(ktabport::VIDEO_PROGRAM), SimVerdict::BAD_SIGNATURE, 0, KTAB_LOGIN},
    {"K62M27WrongPassword",
     receiverOf<SimulatedK62M26Receiver, K62M26SimConfig>(PASSWORD, [](K62M26SimConfig& c) { c.deviceCode = K62M26SimConfig::K62M27; }), "wrong",
     {"-shdev"}, fixedPort(ktabport::VIDEO_PROGRAM), SimVerdict::BAD_SIGNATURE, 0, KTAB_LOGIN},
    {"K83WrongPassword", receiverOf<SimulatedK83Receiver, K83SimConfig>(PASSWORD), "wrong", {"-shdev"}, commandPortOf,
     SimVerdict::BAD_SIGNATURE, 0, K83_LOGIN},
    // Discovery is answered but the command port stays silent: rightly signed, never answered.
    {"K83SilentCommandPort", silentK83M39, PASSWORD, {"-shdev"}, commandPortOf, SimVerdict::ACCEPTED, 0, K83_LOGIN},
};

class RefusedLoginInProcess : public OnScriptedNetwork<::testing::TestWithParam<RefusedCase>> {};

TEST_P(RefusedLoginInProcess, FailsAfterItsTriesAndRunsNoSwitch) {
    const RefusedCase& c = GetParam();
    std::unique_ptr<SimulatedReceiver> sim = c.make();
    ASSERT_TRUE(sim->attach(net)) << sim->error();
    std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", c.password};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());

    InProcessResult result = runInProcess(net, arguments);

    EXPECT_EQ(result.out, LOGIN_FAILED);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
    std::vector<SimDatagram> tries = sim->received(c.loginPort(*sim));
    ASSERT_EQ(tries.size(), ROUND);
    for (const SimDatagram& d : tries) {
        EXPECT_EQ(d.verdict, c.verdict);
    }
    if (c.untouchedPort != 0) {
        EXPECT_TRUE(sim->received(c.untouchedPort).empty());
    }
    EXPECT_EQ(result.micros, c.micros);
}

INSTANTIATE_TEST_SUITE_P(Families, RefusedLoginInProcess, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
