// The built tavi against a receiver of every family that accepts the login and then answers
// nothing: the login's status refresh goes unanswered, so the login has found the receiver not
// responding. It reads nothing back, every display says so at once, the run fails, and the
// whole run costs that one round of status polls, however many displays it holds.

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
#include "OneShotFailures.h"
#include "TaviRun.h"

namespace {

const char* const PASSWORD = "secret";
// Whatever the displays, the run ends within this.
const double BOUND_SECONDS = 20;
const std::vector<uint8_t> STATUS_REQUEST = {0x47, 0x47, 0x48, 0x48, 0x49, 0x49};
const std::vector<uint8_t> K83_STATUS_OPCODE = {0x80, 0x02};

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

const FamilyCase FAMILIES[] = {
    {"K83Base", [] { return simulated<SimulatedK83Receiver>(k83Model("K83M41")); }, 2, K83SimConfig().commandPort,
     K83_STATUS_OPCODE},
    {"K62", [] { return simulated<SimulatedK62Receiver>(ktabModel("K62")); }, 3, ktabport::STATUS_POLL,
     STATUS_REQUEST},
    {"K41Tab", [] { return simulated<SimulatedK41TabReceiver>(ktabModel("K41M12")); }, 3, ktabport::STATUS_POLL,
     STATUS_REQUEST},
    {"K83M29", [] { return simulated<SimulatedK83M29Receiver>(K83M29SimConfig()); }, 3, ktabport::STATUS_POLL,
     STATUS_REQUEST},
    {"K62M26", [] { return simulated<SimulatedK62M26Receiver>(K62M26SimConfig()); }, 3, ktabport::STATUS_POLL,
     STATUS_REQUEST},
    {"K41M09", [] { return simulated<SimulatedK41M09Receiver>(K41M09SimConfig()); }, 3, ktabport::STATUS_POLL,
     STATUS_REQUEST},
};

std::vector<SimDatagram> requestsOf(const SimulatedReceiver& sim) {
    std::vector<SimDatagram> requests;
    for (const SimDatagram& d : sim.datagrams()) {
        if (d.direction == SimDirection::RECEIVED) {
            requests.push_back(d);
        }
    }
    return requests;
}

class SilentAfterLoginNet : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(SilentAfterLoginNet, EveryDisplayFailsAfterOneRoundOfPolls) {
    const FamilyCase& family = GetParam();
    std::unique_ptr<SimulatedReceiver> sim = family.make();
    ASSERT_TRUE(sim->start()) << sim->error();
    SimFaultWindow silent;
    silent.from = static_cast<int>(family.loginRequests) + 1;
    silent.faults.silent = true;
    sim->addFaultWindow(silent);

    auto begun = std::chrono::steady_clock::now();
    TaviResult result = runTavi({"-ip", sim->address(), "-pw", PASSWORD, "-shlan", "-shsat", "-shtun", "-shlnb",
                                 "-shdev", "-shtraf", "-xmlstatus"});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();

    std::string displays;
    for (int display = 0; display < 6; ++display) {
        displays += NOT_RESPONDING;
    }
    EXPECT_EQ(result.out, displays + END_OF_RUN + NOT_RESPONDING);
    EXPECT_EQ(result.status, 1);
    EXPECT_LT(seconds, BOUND_SECONDS);
    // After the login's acknowledgement, its refresh and nothing else: no read-back, no link check.
    std::vector<SimDatagram> requests = requestsOf(*sim);
    ASSERT_EQ(requests.size(), family.loginRequests + ROUND);
    for (size_t i = family.loginRequests; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].localPort, family.statusPort) << i;
        const std::vector<uint8_t>& start = family.statusRequestStart;
        ASSERT_GE(requests[i].bytes.size(), start.size()) << i;
        EXPECT_EQ(std::vector<uint8_t>(requests[i].bytes.begin(), requests[i].bytes.begin() + start.size()), start)
            << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Families, SilentAfterLoginNet, ::testing::ValuesIn(FAMILIES),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) { return info.param.family; });

}  // namespace
