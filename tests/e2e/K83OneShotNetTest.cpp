// The built tavi against simulated K83Base receivers, one test body over the thirteen models:
// the login's datagrams in order, the device display, a tuning change with its bytes on the
// wire or the text of a model that lacks it, and a wrong password.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SimulatedK83Receiver.h"
#include "TaviRun.h"

namespace {

const char* const PASSWORD = "secret";
const char* const NOT_AVAILABLE = "\nCommand not available for this receiver model.\n";
const std::string END_OF_RUN = "\n";

struct ModelCase {
    const char* name;
    bool dvbs2;
    bool cam;
};

const ModelCase MODELS[] = {
    {"K83", false, false},   {"K83M32", true, false}, {"K83M39", false, false}, {"K83M41", true, false},
    {"K83M31", false, true}, {"K83M38", true, true},  {"K83M40", false, true},  {"K83M42", true, true},
    {"K83M33", true, false}, {"K83M34", true, false}, {"K83M35", true, false},  {"K83M36", true, false},
    {"K83M37", true, true},
};

const uint16_t STATUS = 0x8002;
const uint16_t GET_NETWORK = 0x800E;
const uint16_t GET_RF = 0x800D;
const uint16_t IDENTIFY = 0x800C;
const uint16_t RF_CONFIG = 0x8000;

class K83OneShotNet : public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override {
        K83SimConfig config;
        config.model = GetParam().name;
        config.password = PASSWORD;
        sim = std::make_unique<SimulatedK83Receiver>(config);
        ASSERT_TRUE(sim->start()) << sim->error();
    }

    TaviResult run(std::vector<std::string> switches, const std::string& password = PASSWORD) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", password};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        sim->clearDatagrams();
        return runTavi(arguments);
    }

    std::vector<uint16_t> commandOpcodes() const {
        std::vector<uint16_t> opcodes;
        for (const SimDatagram& d : sim->received(sim->commandPort())) {
            opcodes.push_back(d.bytes.size() >= 2 ? static_cast<uint16_t>(d.bytes[0] << 8 | d.bytes[1]) : 0);
        }
        return opcodes;
    }

    std::string deviceDisplay() const {
        K83SimState s = sim->snapshot();
        char text[512];
        snprintf(text, sizeof text,
                 "\n\tDevice Type:\t%s\n\tMAC Address:\t%02x-%02x-%02x-%02x-%02x-%02x\n\tDSP Firmware:\tVer. %d, Rev. %d",
                 GetParam().name, s.mac[0], s.mac[1], s.mac[2], s.mac[3], s.mac[4], s.mac[5], s.dspVersion,
                 s.dspRevision);
        std::string display = text;
        if (GetParam().cam) {
            snprintf(text, sizeof text, "\n\tCAM Firmware:\tVer. %d, Rev. %d", s.camVersion, s.camRevision);
            display += text;
        }
        snprintf(text, sizeof text, "\n\tFPGA Firmware:\tVer. %d, Rev. %d\n", s.fpgaVersion, s.fpgaRevision);
        return display + text;
    }

    std::unique_ptr<SimulatedK83Receiver> sim;
};

// The probe finds nothing on 8209, the discovery reply on 8264 makes the model; the login is
// one signed poll, then the status and the two settings reads; each command checks the link.
TEST_P(K83OneShotNet, LoginDatagramsAndTheDeviceDisplay) {
    sim->update([](K83SimState& s) {
        s.camVersion = 3;
        s.camRevision = 1;
    });
    TaviResult result = run({"-shdev"});
    EXPECT_EQ(result.out, deviceDisplay() + END_OF_RUN);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sim->received(SimulatedReceiver::DISCOVERY_PORT).size(), 1u);
    EXPECT_EQ(commandOpcodes(), (std::vector<uint16_t>{STATUS, STATUS, GET_NETWORK, GET_RF, IDENTIFY}));
    for (const SimDatagram& d : sim->received(sim->commandPort())) {
        EXPECT_EQ(d.verdict, SimVerdict::ACCEPTED);
    }
}

TEST_P(K83OneShotNet, ReceiverModeWhereTheModelHasIt) {
    TaviResult result = run({"-recm", "dvbs2"});
    if (!GetParam().dvbs2) {
        EXPECT_EQ(result.out, NOT_AVAILABLE + END_OF_RUN);
        EXPECT_EQ(commandOpcodes(), (std::vector<uint16_t>{STATUS, STATUS, GET_NETWORK, GET_RF, IDENTIFY}));
        return;
    }
    EXPECT_EQ(result.out, "Receiver mode changed successfully.\n" + END_OF_RUN);
    EXPECT_EQ(commandOpcodes(), (std::vector<uint16_t>{STATUS, STATUS, GET_NETWORK, GET_RF, IDENTIFY, RF_CONFIG}));
    K83SimState s = sim->snapshot();
    EXPECT_EQ(s.rf.demodConfig, 0x04);
    EXPECT_EQ(s.rf.symbolRate, 27500);
    EXPECT_EQ(s.rf.frequency, 12000);
    EXPECT_EQ(s.rf.localOsc, -5150);
}

// A polled receiver has no status destination.
TEST_P(K83OneShotNet, StatusPortCommandsAreNotOffered) {
    TaviResult result = run({"-bsp", "6516"});
    EXPECT_EQ(result.out, NOT_AVAILABLE + END_OF_RUN);
    result = run({"-usa", "127.0.0.1"});
    EXPECT_EQ(result.out, NOT_AVAILABLE + END_OF_RUN);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, K83OneShotNet, ::testing::ValuesIn(MODELS),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

// Four signed polls go unanswered: the login fails.
TEST(K83OneShotLoginNet, AWrongPasswordEndsTheLogin) {
    K83SimConfig config;
    config.password = PASSWORD;
    SimulatedK83Receiver sim(config);
    ASSERT_TRUE(sim.start()) << sim.error();
    TaviResult result = runTavi({"-ip", sim.address(), "-pw", "wrong", "-shdev"});
    EXPECT_EQ(result.out, "\nLogin unsuccessful.\n\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sim.received(sim.commandPort()).size(), 4u);
}

}  // namespace
