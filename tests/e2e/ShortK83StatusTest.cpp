// A one-shot run against a K83Base receiver whose status replies are too short to hold the
// status: such a reply is no status, nothing of it is shown, and each costs the poll its whole
// round. Cut right after the login's poll, the login finds the receiver not responding and every
// display says so; cut from the start, the login's own poll goes unanswered and the login fails.
// Both run in process, on the virtual clock; the second runs the built binary on real sockets too.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "SimBytes.h"
#include "SimulatedK83Receiver.h"
#include "support/OneShotFailures.h"
#include "support/OneShotTransport.h"
#include "support/VirtualTime.h"

namespace {

const char* const PASSWORD = "secret";

struct ShortCase {
    const char* name;
    int wholeReplies;  // status replies that still go out whole
    size_t length;     // what each later one is cut to
    std::string out;
    size_t statusRequests;
};

void PrintTo(const ShortCase& c, std::ostream* os) {
    *os << c.name;
}

std::string nameOf(const ::testing::TestParamInfo<ShortCase>& info) {
    return info.param.name;
}

const std::vector<ShortCase>& cases() {
    static const std::vector<ShortCase> all = {
        {"OpcodeEchoAfterTheLogin", 1, 2, NOT_RESPONDING + END_OF_RUN + NOT_RESPONDING, 1 + ROUND},
        {"OneByteShortFromTheStart", 0, k83size::STATUS - 1, LOGIN_FAILED, ROUND},
    };
    return all;
}

const ShortCase& caseNamed(const std::string& name) {
    for (const ShortCase& c : cases()) {
        if (c.name == name) {
            return c;
        }
    }
    throw std::invalid_argument("no short status case " + name);
}

std::unique_ptr<SimulatedK83Receiver> receiver(const ShortCase& c) {
    K83SimConfig config;
    config.model = "K83M41";
    config.password = PASSWORD;
    auto sim = std::make_unique<SimulatedK83Receiver>(config);
    sim->update([&c](K83SimState& s) {
        s.status.wholeReplies = c.wholeReplies;
        s.status.length = c.length;
    });
    return sim;
}

std::vector<std::string> argumentsFor(const SimulatedK83Receiver& sim) {
    return {"-ip", sim.address(), "-pw", PASSWORD, "-shsat", "-xmlstatus"};
}

void expectNoStatus(const ShortCase& c, const SimulatedK83Receiver& sim, const std::string& out, int status) {
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(status, 1);
    // Status requests only: nothing is read back and no display asks again.
    std::vector<SimDatagram> commands = sim.received(sim.commandPort());
    EXPECT_EQ(commands.size(), c.statusRequests);
    for (const SimDatagram& d : commands) {
        ASSERT_GE(d.bytes.size(), 2u);
        EXPECT_EQ(simbytes::get16(d.bytes, 0), k83op::STATUS);
    }
}

class ShortK83Status : public ::testing::TestWithParam<ShortCase> {
protected:
    void runTheDisplays() {
        const ShortCase& c = GetParam();
        sim = receiver(c);
        ASSERT_TRUE(transport.start(*sim)) << sim->error();
        TaviResult result = transport.run(argumentsFor(*sim));
        expectNoStatus(c, *sim, result.out, result.status);
    }

    OneShotTransport transport;
    std::unique_ptr<SimulatedK83Receiver> sim;
};

using ShortK83StatusNet = ShortK83Status;
using ShortK83StatusInProcess = InProcess<ShortK83Status>;

// The probe first asks the KTab status port, which a K83 does not answer; then the K83's round
// of four 2-second status polls, whether its first reply came whole or not.
TEST_P(ShortK83StatusInProcess, IsNoStatus) {
    ASSERT_NO_FATAL_FAILURE(runTheDisplays());
    EXPECT_EQ(transport.lastRunMicros(), virtualtime::K83_PROBE_THEN_POLL);
}

INSTANTIATE_TEST_SUITE_P(Replies, ShortK83StatusInProcess, ::testing::ValuesIn(cases()), nameOf);

TEST_P(ShortK83StatusNet, IsNoStatus) {
    runTheDisplays();
}

INSTANTIATE_TEST_SUITE_P(Replies, ShortK83StatusNet, ::testing::Values(caseNamed("OneByteShortFromTheStart")), nameOf);

}  // namespace
