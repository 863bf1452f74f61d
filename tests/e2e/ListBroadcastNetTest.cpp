// The built tavi's -list over real broadcasts on loopback, against the broadest set of
// receivers; the other searches run in process (tests/oneshot/ListBroadcastTest.cpp), where
// their time-outs cost no real time.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PrivateNetwork.h"
#include "support/ListBroadcast.h"
#include "support/LocalReceivers.h"
#include "support/TaviRun.h"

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
    TaviRunOptions options;
    options.timeoutMs = LIST_TIMEOUT_MS;
    TaviResult run = runTavi({"-list"}, options);
    expectEveryMakersReceiverOnce(expected, receivers, run.out, run.err, run.status);
}

// A monitoring program's socket on 8309, bound on every address without SO_REUSEADDR, keeps the
// search off that port, whatever address reuse the search asks for.
TEST_F(ListBroadcastNet, AStatusPortHeldWithoutAddressReuseIsNamedAndTheOthersListed) {
    int holder = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(8309);
    ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any));
    const SimMac heard = {0x02, 0x47, 0x19, 0x00, 0x65, 0x16};
    const SimMac unheard = {0x02, 0x47, 0x19, 0x00, 0x83, 0x09};
    SimulatedKTabReceiver* listed = receivers.addKTab("K62", 6516, &heard);
    receivers.addKTab("K62", 8309, &unheard);

    TaviRunOptions options;
    options.timeoutMs = LIST_TIMEOUT_MS;
    TaviResult run = runTavi({"-list"}, options);
    close(holder);
    EXPECT_EQ(run.out, listedLine(*listed, heard) + "\n");
    EXPECT_EQ(run.err, heldStatusPortLine(8309));
    EXPECT_EQ(run.status, 0);
}

}  // namespace
