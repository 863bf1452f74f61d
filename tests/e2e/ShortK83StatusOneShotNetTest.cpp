// The built tavi against a K83Base receiver whose status replies are one byte too short, on real
// sockets: the login takes none of them and fails. Every case runs in process too (tests/oneshot/).

#include <gtest/gtest.h>

#include <memory>

#include "support/ShortK83Status.h"
#include "support/TaviRun.h"

namespace {

using namespace shortk83;

class ShortK83StatusOneShotNet : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortK83StatusOneShotNet, IsNoStatus) {
    const ShortCase& c = GetParam();
    std::unique_ptr<SimulatedK83Receiver> sim = receiver(c);
    ASSERT_TRUE(sim->start()) << sim->error();
    TaviResult result = runTavi(argumentsFor(*sim));
    expectNoStatus(c, *sim, result.out, result.status);
}

INSTANTIATE_TEST_SUITE_P(Replies, ShortK83StatusOneShotNet, ::testing::Values(caseNamed("OneByteShortFromTheStart")),
                         nameOf);

}  // namespace
