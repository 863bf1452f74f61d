// The firmware download over the real network against a simulated K62M28: what the kernel
// does with the download's fixed port. The rest of the download runs on the scripted network
// (CodeDownloadTest.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SimulatedK62Receiver.h"
#include "UdpSocket.h"
#include "codeDownload.h"
#include "support/OwnNetwork.h"
#include "support/ScratchFolder.h"

namespace {

class CodeDownloadNet : public ::testing::Test {
protected:
    void SetUp() override {
        ENTER_OWN_NETWORK_FOR_FIXED_PORTS();
        KTabSimConfig config;
        config.model = KTabSimModel::byName("K62M28");
        sim.reset(new SimulatedK62Receiver(config));
        ASSERT_TRUE(sim->start()) << sim->error();
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
    ScratchFolder scratch{"code"};
    const std::string code = scratch.fileHolding("code", std::vector<uint8_t>(100, 0x5A));
};

// The download's port is its own: another program holding it, even with address reuse, makes
// every step fail at once.
TEST_F(CodeDownloadNet, APortHeldByAnotherSocketFailsWithoutSending) {
    UdpSocket holder = UdpSocket::bound(dlport::LOCAL, false, true);
    ASSERT_TRUE(holder.isOpen());
    const std::string socketFailed = "Failed to establish socket! : 2\n";
    std::string expected = socketFailed + "Cannot create socket for DL request\n";
    for (int i = 0; i < 6; ++i) {
        expected += socketFailed + "Cannot Create Socket = -1\n";
    }
    expected += "Cannot connect to: " + sim->address() + "\n";
    testing::internal::CaptureStdout();
    ASSERT_NE(code, "");
    EXPECT_EQ(DownLoad(code.c_str(), sim->address().c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_TRUE(sim->datagrams().empty());
}

}  // namespace
