// Configuration files end to end: -save, -load and the shell's save and load against the
// simulated K62 and K41Tab receivers.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "ShellPty.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "TaviRun.h"

namespace {

// Checks that a configuration survives a round trip through a file, using separate runs of tavi. A
// simulator with filled tables is saved to a scratch folder and stopped; a second simulator of the
// same model takes over its address, loads the file and is saved again. The settings are compared
// with an expected state worked out from the saved and the fresh tables, and the two files are
// compared byte for byte. The fixture owns the folder and builds the simulators, and the test is
// repeated for each listed model.
const char PASSWORD[] = "secret";
const std::string LOADED = "\nConfiguration loaded.\n";
const std::string LOAD_FAILED = "\nError loading configuration from file.\n";
const std::string SAVE_FAILED = "\nError saving configuration.\n";
// The one-shot runner's line after the switches that come before -reboot.
const std::string END_OF_RUN = "\n";

// Binary mode keeps the bytes as they are on disk, so comparing two results compares the files
// exactly. A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of a message's second byte, after a zero first byte, that marks it as a write.
const uint8_t TABLE_WRITE = 2;

// The table writes a receiver took on a port (the login's reads are not counted).
size_t writes(const SimulatedReceiver& sim, uint16_t port) {
    size_t count = 0;
    for (const SimDatagram& d : sim.received(port)) {
        // The size test comes first so that a datagram of under two bytes is never indexed. The
        // condition adds 1 when it holds and 0 otherwise.
        count += d.bytes.size() >= 2 && d.bytes[0] == 0 && d.bytes[1] == TABLE_WRITE;
    }
    return count;
}

// A receiver with something in every table it has.
void fillTables(KTabState& s) {
    s.network.unicastStatusIp = {127, 0, 0, 1};
    s.network.unicastStatusPort = 7000;
    s.network.igmp = true;
    s.rf.symbolRate = 150;  // 0.150 MSPS
    s.rf.frequency = 11250;
    s.rf.lnbConfig = 0x05;
    s.pidRoutes[0] = {0x2000 | 100, 0};        // MPE
    s.pidRoutes[3] = {200, 0x8000 | 0x4000};   // raw to two destinations
    s.pidRoutes[5] = {300, 0x4000};            // raw, sharing a destination
    s.destinations[0] = {{239, 1, 1, 1}, 5000};
    s.destinations[1] = {{239, 1, 1, 2}, 40000};
    s.destinations[7] = {{239, 1, 1, 9}, 6000};  // used by no PID
    // The used PAT entries leave gaps on purpose: a load packs entries from index 0, so the file
    // must come out the same whatever slots they were in.
    s.pat[2] = {10, 0x100};
    s.pat[4] = {20, 0x200};
    s.caPrograms[1] = 33;
    s.camWatchdogInterval = 9;
    s.ipRemapEnable = 1;
    s.remapRules[0] = {1, 16, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}};
    s.cipherIterations = 7;
    s.cipherVersion = 1;
    s.keyServerIp = {10, 1, 2, 3};
    s.keyServerPort = 40000;
    s.fixedKeys[0].pidWord = 0x2000 | 0x123;
    s.fixedKeys[0].key = {1, 2, 3, 4, 5, 6, 7, 8};
}

class ConfigFileNet : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a string literal. The name it picks is unique, which keeps concurrent runs
        // apart.
        char pattern[] = "/tmp/tavi-e2e-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { system(("rm -rf " + folder).c_str()); }

    // The caller owns the simulator, which must live as long as tavi is run against it. Checks
    // here are EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<SimulatedKTabReceiver> start(const std::string& model, const std::string& address = "") {
        KTabSimConfig config;
        config.model = KTabSimModel::byName(model);
        config.password = PASSWORD;
        config.address = address;
        std::unique_ptr<SimulatedKTabReceiver> sim;
        if (config.model.family == KTabFamily::K41TAB) {
            sim = std::make_unique<SimulatedK41TabReceiver>(config);
        } else {
            sim = std::make_unique<SimulatedK62Receiver>(config);
        }
        EXPECT_TRUE(sim->start()) << sim->error();
        EXPECT_TRUE(factoryBuilds(*sim));
        return sim;
    }

    TaviResult run(const SimulatedReceiver& sim, const std::vector<std::string>& switches) {
        std::vector<std::string> arguments = {"-ip", sim.address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return runTavi(arguments);
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    std::string folder;
};

// What the load must have put back: a fresh receiver's state with every setting the model's
// files carry taken from the saved one.
KTabState expectedAfterLoad(const KTabSimModel& model, const KTabState& saved, KTabState fresh) {
    // fresh is a copy, so the caller's tables stay as they are. Copying the whole network part,
    // address included, works because the second simulator runs at the first one's address.
    fresh.network = saved.network;
    fresh.rf = saved.rf;
    if (model.has(FEATURE_CAM)) {
        fresh.camWatchdogInterval = saved.camWatchdogInterval;
    }
    if (model.has(FEATURE_IP_REMAP)) {
        fresh.ipRemapEnable = saved.ipRemapEnable;
    }
    if (model.has(FEATURE_CIPHER_KEY)) {
        // Only the iterations are taken over. The cipher key stays the fresh receiver's own, and
        // expectSameSettings checks that.
        fresh.cipherIterations = saved.cipherIterations;
    }
    if (model.has(FEATURE_CIPHER_VERSION)) {
        fresh.cipherVersion = saved.cipherVersion;
    }
    if (model.has(FEATURE_KEY_SERVER)) {
        fresh.keyServerIp = saved.keyServerIp;
        fresh.keyServerPort = saved.keyServerPort;
    }
    return fresh;
}

void expectSameSettings(const KTabState& want, const KTabState& got) {
    // PID routes, destinations, PAT entries, CA programs and remap rules are not compared in this
    // function, since a load may put list entries in other slots. The comparison of the two saved
    // files covers them.
    EXPECT_EQ(got.network.ip, want.network.ip);
    EXPECT_EQ(got.network.subnetMask, want.network.subnetMask);
    EXPECT_EQ(got.network.gateway, want.network.gateway);
    EXPECT_EQ(got.network.unicastStatusIp, want.network.unicastStatusIp);
    EXPECT_EQ(got.network.unicastStatusPort, want.network.unicastStatusPort);
    EXPECT_EQ(got.network.broadcastStatusPort, want.network.broadcastStatusPort);
    EXPECT_EQ(got.network.igmp, want.network.igmp);
    EXPECT_EQ(got.rf.symbolRate, want.rf.symbolRate);
    EXPECT_EQ(got.rf.frequency, want.rf.frequency);
    EXPECT_EQ(got.rf.lnbConfig, want.rf.lnbConfig);
    EXPECT_EQ(got.rf.localOscillator, want.rf.localOscillator);
    EXPECT_EQ(got.camWatchdogInterval, want.camWatchdogInterval);
    EXPECT_EQ(got.ipRemapEnable, want.ipRemapEnable);
    EXPECT_EQ(got.cipherIterations, want.cipherIterations);
    EXPECT_EQ(got.cipherVersion, want.cipherVersion);
    EXPECT_EQ(got.cipherKey, want.cipherKey);
    EXPECT_EQ(got.keyServerIp, want.keyServerIp);
    EXPECT_EQ(got.keyServerPort, want.keyServerPort);
    for (int i = 0; i < SIM_FIXED_KEYS; ++i) {
        EXPECT_EQ(got.fixedKeys[i].pidWord, want.fixedKeys[i].pidWord) << i;
        EXPECT_EQ(got.fixedKeys[i].key, want.fixedKeys[i].key) << i;
    }
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ConfigRoundTripNet : public ConfigFileNet, public ::testing::WithParamInterface<const char*> {};

// Save; a fresh receiver of that model at that address; load; save again.
TEST_P(ConfigRoundTripNet, ASavedFileLoadsBackIntoAFreshReceiverAndSavesTheSame) {
    std::unique_ptr<SimulatedKTabReceiver> first = start(GetParam());
    first->updateTables(fillTables);
    const std::string address = first->address();
    TaviResult saved = run(*first, {"-save", path("first.xml")});
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    EXPECT_NE(saved.out.find("\nConfiguration saved to " + path("first.xml") + ".\n"), std::string::npos)
        << saved.out;
    // The tables are copied while the first simulator still exists, and it is stopped before the
    // second one starts at the same address.
    const KTabState before = first->tables();
    first->stop();

    std::unique_ptr<SimulatedKTabReceiver> fresh = start(GetParam(), address);
    // No file carries the fixed keys: the receiver's own stay.
    fresh->updateTables([&before](KTabState& s) { s.fixedKeys = before.fixedKeys; });
    // Worked out before the load: afterwards the tables would already hold the loaded values and
    // the comparison would prove nothing.
    const KTabState want = expectedAfterLoad(fresh->model(), before, fresh->tables());
    TaviResult loaded = run(*fresh, {"-load", path("first.xml")});
    EXPECT_EQ(loaded.status, 0) << loaded.out << loaded.err;
    EXPECT_NE(loaded.out.find(LOADED), std::string::npos) << loaded.out;
    expectSameSettings(want, fresh->tables());
    // The fresh receiver was given the same fixed keys, so equal values alone would not show that
    // a load had rewritten them; the write count does.
    EXPECT_EQ(writes(*fresh, ktabport::FIXED_KEYS), 0u);

    TaviResult again = run(*fresh, {"-save", path("second.xml")});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(readFile(path("second.xml")), readFile(path("first.xml")));
}

INSTANTIATE_TEST_SUITE_P(Models, ConfigRoundTripNet,
                         ::testing::Values("K62", "K62M20", "K62M21", "K62M22", "K62M23", "K62M24", "K41M13",
                                           "K41M14", "K41M16"));

}  // namespace
