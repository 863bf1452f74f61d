// A one-shot run of every display against a receiver of each family that accepts the login and
// then answers nothing: the login's status refresh goes unanswered, so the login has found the
// receiver not responding; it reads nothing back, every display says so at once, and the run
// fails after that one round of status polls, however many displays it holds. Every family runs
// in process, where the round is pinned on the virtual clock; the K62 runs the built binary on
// real sockets and the system's clock too.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "SimulatedK41M09Receiver.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62M26Receiver.h"
#include "SimulatedK62Receiver.h"
#include "SimulatedK83M29Receiver.h"
#include "SimulatedK83Receiver.h"
#include "support/OneShotFailures.h"
#include "support/OneShotTransport.h"
#include "support/VirtualTime.h"

namespace {

const char* const PASSWORD = "secret";

struct FamilyCase {
    const char* family;
    std::function<std::unique_ptr<SimulatedReceiver>()> make;
    // The datagrams a login sends up to its acknowledgement, each answered: the probe, the
    // link's first status where the family takes one, the login.
    size_t loginRequests;
    uint16_t statusPort;
    std::vector<uint8_t> statusRequestStart;
};

void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.family;
}

std::string nameOf(const ::testing::TestParamInfo<FamilyCase>& info) {
    return info.param.family;
}

template <class Sim, class Config>
std::unique_ptr<SimulatedReceiver> simulated(Config config) {
    config.password = PASSWORD;
    return std::make_unique<Sim>(config);
}

KTabSimConfig ktabModel(const char* name) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName(name);
    return config;
}

K83SimConfig k83Model(const char* name) {
    K83SimConfig config;
    config.model = name;
    return config;
}

const std::vector<FamilyCase>& families() {
    static const std::vector<uint8_t> STATUS_REQUEST = {0x47, 0x47, 0x48, 0x48, 0x49, 0x49};
    static const std::vector<uint8_t> K83_STATUS_OPCODE = {0x80, 0x02};
    static const std::vector<FamilyCase> all = {
        {"K83Base", [] { return simulated<SimulatedK83Receiver>(k83Model("K83M41")); }, 2,
         K83SimConfig().commandPort, K83_STATUS_OPCODE},
        {"K62", [] { return simulated<SimulatedK62Receiver>(ktabModel("K62")); }, 3, ktabport::STATUS_POLL,
         STATUS_REQUEST},
        {"K41Tab", [] { return simulated<SimulatedK41TabReceiver>(ktabModel("K41M12")); }, 3,
         ktabport::STATUS_POLL, STATUS_REQUEST},
        {"K83M29", [] { return simulated<SimulatedK83M29Receiver>(K83M29SimConfig()); }, 3, ktabport::STATUS_POLL,
         STATUS_REQUEST},
        {"K62M26", [] { return simulated<SimulatedK62M26Receiver>(K62M26SimConfig()); }, 3, ktabport::STATUS_POLL,
         STATUS_REQUEST},
        {"K41M09", [] { return simulated<SimulatedK41M09Receiver>(K41M09SimConfig()); }, 3, ktabport::STATUS_POLL,
         STATUS_REQUEST},
    };
    return all;
}

std::vector<FamilyCase> familiesNamed(const std::vector<std::string>& names) {
    std::vector<FamilyCase> chosen;
    for (const FamilyCase& c : families()) {
        for (const std::string& name : names) {
            if (name == c.family) {
                chosen.push_back(c);
            }
        }
    }
    return chosen;
}

// The receiver answers the login and nothing after it.
void fallSilentAfterLogin(SimulatedReceiver& sim, const FamilyCase& family) {
    SimFaultWindow silent;
    silent.from = static_cast<int>(family.loginRequests) + 1;
    silent.faults.silent = true;
    sim.addFaultWindow(silent);
}

// The run's arguments: every display of the receiver at address.
std::vector<std::string> everyDisplayAt(const std::string& address) {
    return {"-ip", address, "-pw", PASSWORD, "-shlan", "-shsat", "-shtun", "-shlnb", "-shdev", "-shtraf", "-xmlstatus"};
}

// Every display said the receiver does not respond, the run failed, and after the login's
// acknowledgement came its refresh and nothing else: no read-back, no link check.
void expectOneRoundThenSilence(const FamilyCase& family, const SimulatedReceiver& sim, const std::string& out,
                                      int status) {
    std::string displays;
    for (int display = 0; display < 6; ++display) {
        displays += NOT_RESPONDING;
    }
    EXPECT_EQ(out, displays + END_OF_RUN + NOT_RESPONDING);
    EXPECT_EQ(status, 1);
    std::vector<SimDatagram> requests;
    for (const SimDatagram& d : sim.datagrams()) {
        if (d.direction == SimDirection::RECEIVED) {
            requests.push_back(d);
        }
    }
    ASSERT_EQ(requests.size(), family.loginRequests + ROUND);
    for (size_t i = family.loginRequests; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].localPort, family.statusPort) << i;
        const std::vector<uint8_t>& start = family.statusRequestStart;
        ASSERT_GE(requests[i].bytes.size(), start.size()) << i;
        EXPECT_EQ(std::vector<uint8_t>(requests[i].bytes.begin(), requests[i].bytes.begin() + start.size()), start)
            << i;
    }
}

class SilentAfterLogin : public ::testing::TestWithParam<FamilyCase> {
protected:
    // A run of every display against the family's receiver, silent from the login's refresh on.
    void runEveryDisplay() {
        const FamilyCase& family = GetParam();
        sim = family.make();
        ASSERT_TRUE(transport.start(*sim)) << sim->error();
        fallSilentAfterLogin(*sim, family);
        TaviResult result = transport.run(everyDisplayAt(sim->address()));
        expectOneRoundThenSilence(family, *sim, result.out, result.status);
    }

    OneShotTransport transport;
    std::unique_ptr<SimulatedReceiver> sim;
};

using SilentAfterLoginNet = SilentAfterLogin;
using SilentAfterLoginInProcess = InProcess<SilentAfterLogin>;

TEST_P(SilentAfterLoginInProcess, EveryDisplayFailsAfterOneRoundOfPolls) {
    ASSERT_NO_FATAL_FAILURE(runEveryDisplay());
    EXPECT_GE(transport.lastRunMicros(), virtualtime::UNANSWERED_POLL);
    EXPECT_LT(transport.lastRunMicros(), virtualtime::UNANSWERED_POLL + virtualtime::SECOND)
        << "the login's own exchanges are answered at once";
}

INSTANTIATE_TEST_SUITE_P(Families, SilentAfterLoginInProcess, ::testing::ValuesIn(families()), nameOf);

// Whatever the displays, the run ends within this: one round of polls, with room for a busy machine.
const double BOUND_SECONDS = 20;

TEST_P(SilentAfterLoginNet, EveryDisplayFailsAfterOneRoundOfPolls) {
    auto begun = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(runEveryDisplay());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    EXPECT_LT(seconds, BOUND_SECONDS);
}

INSTANTIATE_TEST_SUITE_P(Families, SilentAfterLoginNet, ::testing::ValuesIn(familiesNamed({"K62"})), nameOf);

}  // namespace
