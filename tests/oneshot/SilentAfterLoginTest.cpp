// A one-shot run of every display against a receiver of each family that accepts the login and
// then answers nothing: one round of status polls, exactly, however many displays the run holds.

#include <gtest/gtest.h>

#include <memory>

#include "support/InProcessRun.h"
#include "support/OnScriptedNetwork.h"
#include "support/SilentAfterLogin.h"

namespace {

using namespace silentafterlogin;

// The tries of one status poll, on the virtual clock: four of two seconds each.
const long long ROUND_MICROS = 8000000;

class SilentAfterLogin : public OnScriptedNetwork<::testing::TestWithParam<FamilyCase>> {};

TEST_P(SilentAfterLogin, EveryDisplayFailsAfterOneRoundOfPolls) {
    const FamilyCase& family = GetParam();
    std::unique_ptr<SimulatedReceiver> sim = family.make();
    ASSERT_TRUE(sim->attach(net)) << sim->error();
    fallSilentAfterLogin(*sim, family);

    InProcessResult result = runInProcess(net, everyDisplayAt(sim->address()));

    expectOneRoundThenSilence(family, *sim, result.out, result.status);
    EXPECT_GE(result.micros, ROUND_MICROS);
    EXPECT_LT(result.micros, ROUND_MICROS + 1000000) << "the login's own exchanges are answered at once";
}

INSTANTIATE_TEST_SUITE_P(Families, SilentAfterLogin, ::testing::ValuesIn(families()), nameOf);

}  // namespace
