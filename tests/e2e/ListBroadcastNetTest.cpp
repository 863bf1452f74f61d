// The built tavi's -list over real broadcasts on loopback, against the broadest set of
// receivers; the other searches run in process (tests/oneshot/ListBroadcastTest.cpp), where
// their time-outs cost no real time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrivateNetwork.h"
#include "TaviRun.h"
#include "support/ListBroadcast.h"
#include "support/LocalReceivers.h"

namespace {

using namespace listbroadcast;

// Two phases, each ending at most 5 seconds after the last datagram that counts.
const int LIST_TIMEOUT_MS = 40000;

class ListBroadcastNet : public ::testing::Test {
protected:
    void SetUp() override {
        if (!insideTestNamespace()) {
            GTEST_SKIP() << "broadcasts run only inside the test network namespace";
        }
        // Other tests of the suite broadcast too: this one listens only to its own receivers.
        ASSERT_TRUE(enterPrivateNetwork());
    }

    LocalReceivers receivers{[](SimulatedReceiver& sim) { return sim.start(); }};
};

TEST_F(ListBroadcastNet, ListsEveryMakersReceiverOnce) {
    std::vector<std::string> expected;
    ASSERT_NO_FATAL_FAILURE(everyMakersReceivers(receivers, expected));
    TaviResult run = runTavi({"-list"}, TaviRunOptions{"", LIST_TIMEOUT_MS, false});
    expectEveryMakersReceiverOnce(expected, receivers, run.out, run.err, run.status);
}

}  // namespace
