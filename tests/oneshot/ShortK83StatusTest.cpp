// A one-shot run against a K83Base receiver whose status replies are too short to hold the
// status: no reply of that kind counts, and each costs the poll its whole round.

#include <gtest/gtest.h>

#include <memory>

#include "support/InProcessRun.h"
#include "support/OnScriptedNetwork.h"
#include "support/ShortK83Status.h"

namespace {

using namespace shortk83;

// The probe first asks the KTab status port, which a K83 does not answer; then the K83's round
// of four 2-second status polls, whether its first reply came whole or not.
const long long KTAB_PROBE_MICROS = 500000;
const long long ROUND_MICROS = 8000000;

class ShortK83Status : public OnScriptedNetwork<::testing::TestWithParam<ShortCase>> {};

TEST_P(ShortK83Status, IsNoStatus) {
    const ShortCase& c = GetParam();
    std::unique_ptr<SimulatedK83Receiver> sim = receiver(c);
    ASSERT_TRUE(sim->attach(net)) << sim->error();
    InProcessResult result = runInProcess(net, argumentsFor(*sim));
    expectNoStatus(c, *sim, result.out, result.status);
    EXPECT_EQ(result.micros, KTAB_PROBE_MICROS + ROUND_MICROS);
}

INSTANTIATE_TEST_SUITE_P(Replies, ShortK83Status, ::testing::ValuesIn(cases()), nameOf);

}  // namespace
