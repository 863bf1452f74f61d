// The built tavi against a host on the status-poll port that is not one of the maker's
// receivers: it answers the login's probe with random bytes whose device code byte names an
// early model. The MAC that model would read lacks the maker's prefix, so the host is never
// logged in to; the same bytes with the maker's prefix there make the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ProbeResponder.h"
#include "discovery/ReceiverSearch.h"
#include "support/OneShotFailures.h"
#include "support/TaviRun.h"

namespace {

const size_t REPLY_SIZE = 276;
const uint8_t W41M08_CODE = 68;
const size_t DEVICE_CODE_BYTE = 32;
const size_t EARLY_MAC_OFFSET = 48;

std::vector<uint8_t> randomReply(const std::vector<uint8_t>& mac) {
    std::mt19937 generator(27);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> reply(REPLY_SIZE);
    for (uint8_t& b : reply) {
        b = static_cast<uint8_t>(byte(generator));
    }
    reply[DEVICE_CODE_BYTE] = W41M08_CODE;
    std::copy(mac.begin(), mac.end(), reply.begin() + EARLY_MAC_OFFSET);
    return reply;
}

class StrangerProbeOneShotNet : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.start()); }

    TaviResult loginTo(const std::vector<uint8_t>& mac) {
        host.answer(PROBE_STATUS_PORT, randomReply(mac));
        return runTavi({"-ip", host.address(), "-pw", "whatever", "-shdev", "-xmlstatus"});
    }

    ProbeResponder host;
};

TEST_F(StrangerProbeOneShotNet, IsNeverLoggedIn) {
    TaviResult result = loginTo({0x96, 0x76, 0x2e, 0x61, 0x16, 0xc6});
    EXPECT_EQ(result.out, unableToCommunicate(host.address()) + LOGIN_FAILED);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
}

TEST_F(StrangerProbeOneShotNet, TheSameBytesWithTheMakersPrefixMakeTheModel) {
    TaviResult result = loginTo({0x02, 0x47, 0x19, 0x61, 0x16, 0xc6});
    EXPECT_EQ(result.out.rfind("\n\tDevice Type:\tW41M08\n\tMAC Address:\t02-47-19-61-16-c6\n", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("<RECEIVER_STATUS"), std::string::npos) << result.out;
    EXPECT_EQ(result.status, 0);
}

}  // namespace
