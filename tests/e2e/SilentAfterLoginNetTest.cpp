// The built tavi against a receiver that accepts the login and then answers nothing, on real
// sockets and the system's clock; every family's run is pinned in process, on the virtual clock.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "support/SilentAfterLogin.h"
#include "support/TaviRun.h"

namespace {

using namespace silentafterlogin;

// Whatever the displays, the run ends within this: one round of polls, with room for a busy machine.
const double BOUND_SECONDS = 20;

class SilentAfterLoginNet : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(SilentAfterLoginNet, EveryDisplayFailsAfterOneRoundOfPolls) {
    const FamilyCase& family = GetParam();
    std::unique_ptr<SimulatedReceiver> sim = family.make();
    ASSERT_TRUE(sim->start()) << sim->error();
    fallSilentAfterLogin(*sim, family);

    auto begun = std::chrono::steady_clock::now();
    TaviResult result = runTavi(everyDisplayAt(sim->address()));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();

    expectOneRoundThenSilence(family, *sim, result.out, result.status);
    EXPECT_LT(seconds, BOUND_SECONDS);
}

INSTANTIATE_TEST_SUITE_P(Families, SilentAfterLoginNet, ::testing::ValuesIn(familiesNamed({"K62"})), nameOf);

}  // namespace
