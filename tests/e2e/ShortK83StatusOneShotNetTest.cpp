// The built tavi against a K83Base receiver whose status replies are too short to hold the
// status: such a reply is no status, and nothing of it is shown. Cut right after the login's
// poll, the login finds the receiver not responding and every display says so; cut from the
// start, the login's own poll goes unanswered and the login fails.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "SimBytes.h"
#include "SimulatedK83Receiver.h"
#include "support/OneShotFailures.h"
#include "TaviRun.h"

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

const ShortCase CASES[] = {
    {"OpcodeEchoAfterTheLogin", 1, 2, NOT_RESPONDING + END_OF_RUN + NOT_RESPONDING, 1 + ROUND},
    {"OneByteShortFromTheStart", 0, k83size::STATUS - 1, LOGIN_FAILED, ROUND},
};

class ShortK83StatusOneShotNet : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortK83StatusOneShotNet, IsNoStatus) {
    K83SimConfig config;
    config.model = "K83M41";
    config.password = PASSWORD;
    SimulatedK83Receiver sim(config);
    const ShortCase& c = GetParam();
    sim.update([&c](K83SimState& s) {
        s.status.wholeReplies = c.wholeReplies;
        s.status.length = c.length;
    });
    ASSERT_TRUE(sim.start()) << sim.error();

    TaviResult result = runTavi({"-ip", sim.address(), "-pw", PASSWORD, "-shsat", "-xmlstatus"});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, 1);
    // Status requests only: nothing is read back and no display asks again.
    std::vector<SimDatagram> commands = sim.received(sim.commandPort());
    EXPECT_EQ(commands.size(), c.statusRequests);
    for (const SimDatagram& d : commands) {
        ASSERT_GE(d.bytes.size(), 2u);
        EXPECT_EQ(simbytes::get16(d.bytes, 0), k83op::STATUS);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, ShortK83StatusOneShotNet, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ShortCase>& info) { return info.param.name; });

}  // namespace
