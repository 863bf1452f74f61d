// A one-shot login to the K62M21, K62M22 and K62M23 reads their cipher settings or their key
// server, and the LAN display shows the key server.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "SimulatedK62Receiver.h"
#include "support/CaseNames.h"
#include "support/TaviRun.h"

namespace {

// Runs tavi once against a simulated receiver and checks, from the datagrams the simulator
// recorded, which settings the login read. The tables are filled before the simulator starts, then
// tavi logs in with one display switch, and the test looks at two ports: the one that belongs to
// the model must hold exactly one accepted read, the other must be empty. The parameterized
// fixture covers the two cipher models; the key server model has its own test because the printed
// text is checked as well.
const char PASSWORD[] = "secret";

class CipherOneShotNet : public ::testing::TestWithParam<const char*> {
protected:
    // A failed ASSERT only returns from this helper, so the caller wraps it in
    // ASSERT_NO_FATAL_FAILURE to end the test too. The key server values are filled in even though
    // these models must not read them.
    void start(const std::string& model) {
        KTabSimConfig config;
        config.model = KTabSimModel::byName(model);
        config.password = PASSWORD;
        sim = std::make_unique<SimulatedK62Receiver>(config);
        sim->updateTables([](KTabState& s) {
            s.cipherIterations = 7;
            s.cipherVersion = 1;
            s.keyServerIp = {10, 1, 2, 3};
            s.keyServerPort = 40000;
        });
        ASSERT_TRUE(sim->start()) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim));
    }

    TaviResult run(const std::vector<std::string>& switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return runTavi(arguments);
    }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

TEST_P(CipherOneShotNet, TheLoginReadsTheCipherSettingsSigned) {
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    TaviResult result = run({"-shdev"});
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<SimDatagram> reads = sim->received(ktabport::CIPHER_SABER);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].bytes.size(), 90u);
    EXPECT_EQ(reads[0].verdict, SimVerdict::ACCEPTED);
    // Guards the range below: with fewer than 68 bytes its end iterator would lie past the data.
    ASSERT_GE(reads[0].bytes.size(), 68u);
    EXPECT_EQ(std::vector<uint8_t>(reads[0].bytes.begin(), reads[0].bytes.begin() + 68), std::vector<uint8_t>(68, 0));
    EXPECT_TRUE(sim->received(ktabport::KEY_SERVER).empty());
}

INSTANTIATE_TEST_SUITE_P(CipherModels, CipherOneShotNet, ::testing::Values("K62M21", "K62M22"), namedBy(textName));

TEST(KeyServerOneShotNet, TheLoginReadsTheKeyServerAndTheLanDisplayShowsIt) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName("K62M23");
    config.password = PASSWORD;
    SimulatedK62Receiver sim(config);
    sim.updateTables([](KTabState& s) {
        s.keyServerIp = {10, 1, 2, 3};
        s.keyServerPort = 40000;
    });
    ASSERT_TRUE(sim.start()) << sim.error();
    TaviResult result = runTavi({"-ip", sim.address(), "-pw", PASSWORD, "-shlan"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\n\tZarodi Vaded Server IP Address:\t10.1.2.3:40000"), std::string::npos) << result.out;
    std::vector<SimDatagram> reads = sim.received(ktabport::KEY_SERVER);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].verdict, SimVerdict::ACCEPTED);
    ASSERT_GE(reads[0].bytes.size(), 8u);
    // Byte 1 is 1 in this read, where a table write carries 2.
    EXPECT_EQ(std::vector<uint8_t>(reads[0].bytes.begin(), reads[0].bytes.begin() + 8),
              (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(sim.received(ktabport::CIPHER_SABER).empty());
}

}  // namespace
