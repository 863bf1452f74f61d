#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "PrivateNetwork.h"
#include "SimulatedEarlyReceiver.h"
#include "SimulatedK41M09Receiver.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "SimulatedK83M29Receiver.h"
#include "TaviRun.h"

namespace {

const int STATUS_INTERVAL_MS = 400;
// Two phases, each ending at most 5 seconds after the last datagram that counts.
const int LIST_TIMEOUT_MS = 40000;

std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class ListBroadcastNet : public ::testing::Test {
protected:
    void SetUp() override {
        if (!insideTestNamespace()) {
            GTEST_SKIP() << "broadcasts run only inside the test network namespace";
        }
        // Other tests of the suite broadcast too: this one listens only to its own receivers.
        ASSERT_TRUE(enterPrivateNetwork());
    }

    // A receiver answering broadcast discovery and broadcasting its status to port.
    SimulatedKTabReceiver* add(const std::string& model, uint16_t port, const SimMac* mac = nullptr,
                               int deviceCode = 0) {
        K83M29SimConfig config;
        config.model = model == K83M29_SIM_MODEL.name ? K83M29_SIM_MODEL : KTabSimModel::byName(model);
        if (deviceCode != 0) {
            config.model.deviceCode = static_cast<uint8_t>(deviceCode);
        }
        config.listenBroadcastDiscovery = true;
        if (mac != nullptr) {
            config.mac = *mac;
        }
        std::unique_ptr<SimulatedKTabReceiver> sim;
        if (config.model.family == KTabFamily::KROW) {
            sim.reset(new SimulatedK83M29Receiver(config));
        } else if (config.model.family == KTabFamily::K62) {
            sim.reset(new SimulatedK62Receiver(config));
        } else {
            sim.reset(new SimulatedK41TabReceiver(config));
        }
        EXPECT_TRUE(sim->start()) << sim->error();
        sim->startPeriodicStatus("255.255.255.255", port, STATUS_INTERVAL_MS);
        sims.push_back(std::move(sim));
        return sims.back().get();
    }

    std::string line(SimulatedKTabReceiver* sim, const SimMac& mac) {
        return sim->model().name + "\tIP address: " + sim->address() + "\tMAC: " + macOf(mac);
    }

    std::vector<std::unique_ptr<SimulatedKTabReceiver>> sims;
};

TEST_F(ListBroadcastNet, WithNobodyAnsweringSaysSo) {
    TaviResult run = runTavi({"-list"}, TaviRunOptions{"", LIST_TIMEOUT_MS, false});
    EXPECT_EQ("No local receivers found.\n", run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
}

// Receivers of several models and both table protocols on several status ports are listed once each, in the order
// they were heard (compared here as a set of lines); another maker's device is not listed; one
// MAC behind two addresses is two receivers.
TEST_F(ListBroadcastNet, ListsEveryMakersReceiverOnce) {
    const SimMac shared = {0x02, 0x47, 0x19, 0x00, 0x10, 0x01};
    const SimMac foreign = {0x00, 0x1b, 0x21, 0x12, 0x34, 0x56};
    const std::vector<std::pair<std::string, uint16_t>> models = {
        {"K62", 6516}, {"K62M20", 8821}, {"K41M07", 18037}, {"K62M21", 9333}, {"K83M29", 17525}};
    std::vector<std::string> expected;
    for (const auto& entry : models) {
        SimulatedKTabReceiver* sim = add(entry.first, entry.second, &shared);
        ASSERT_TRUE(factoryBuilds(*sim)) << entry.first;
        expected.push_back(line(sim, shared));
    }
    add("K62", 13429, &foreign);

    TaviResult run = runTavi({"-list"}, TaviRunOptions{"", LIST_TIMEOUT_MS, false});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, sortedLines(run.out));
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ('\n', run.out.back());
    // The one discovery request went out as a broadcast and reached every receiver.
    for (const auto& sim : sims) {
        EXPECT_EQ(1u, sim->received(SimulatedReceiver::BROADCAST_DISCOVERY_PORT).size()) << sim->address();
    }
}

// Code 118 is the K41M13's second code: the object takes its identity from those packets too, and
// the search lists the receiver once and ends while it keeps broadcasting.
TEST_F(ListBroadcastNet, AReceiverOfTheSecondK41M13CodeIsListedOnce) {
    const SimMac mac = {0x02, 0x47, 0x19, 0x00, 0x01, 0x18};
    SimulatedKTabReceiver* sim = add("K41M13", 8565, &mac, 118);
    ASSERT_TRUE(factoryBuilds(*sim));
    TaviResult run = runTavi({"-list"}, TaviRunOptions{"", LIST_TIMEOUT_MS, false});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(line(sim, mac) + "\n", run.out);
    EXPECT_EQ(0, run.status);
}

// The K41M09 and the five early models answer no discovery request: they are heard on the
// status ports, among receivers that answer the broadcast.
TEST_F(ListBroadcastNet, ListsTheK41M09AndTheEarlyModelsAmongKTabReceivers) {
    std::vector<std::string> expected;
    std::vector<std::unique_ptr<SimulatedReceiver>> quiet;
    auto heard = [&](std::unique_ptr<SimulatedReceiver> sim, const std::string& name, const SimMac& mac,
                     uint16_t port) {
        ASSERT_TRUE(sim->start()) << sim->error();
        sim->startPeriodicStatus("255.255.255.255", port, STATUS_INTERVAL_MS);
        expected.push_back(name + "\tIP address: " + sim->address() + "\tMAC: " + macOf(mac));
        quiet.push_back(std::move(sim));
    };
    K41M09SimConfig k41m09;
    k41m09.mac = SimMac{0x02, 0x47, 0x19, 0x00, 0x55, 0x09};
    k41m09.listenBroadcastDiscovery = true;
    heard(std::make_unique<SimulatedK41M09Receiver>(k41m09), "K41M09", *k41m09.mac, 6516);
    const std::pair<const char*, uint8_t> early[] = {
        {"K41M06", 52}, {"K41M03", 50}, {"K41M04", 51}, {"W41", 67}, {"W41M08", 68}};
    const uint16_t ports[] = {8309, 8565, 8821, 9077, 17525};
    for (size_t i = 0; i < 5; ++i) {
        EarlySimConfig config;
        config.deviceCode = early[i].second;
        config.listenBroadcastDiscovery = true;
        config.mac = SimMac{0x02, 0x47, 0x19, 0x00, 0xE0, static_cast<uint8_t>(i)};
        heard(std::make_unique<SimulatedEarlyReceiver>(config), early[i].first, *config.mac, ports[i]);
    }
    const SimMac k62mac = {0x02, 0x47, 0x19, 0x00, 0x62, 0x01};
    expected.push_back(line(add("K62", 9333, &k62mac), k62mac));
    const SimMac k41mac = {0x02, 0x47, 0x19, 0x00, 0x41, 0x07};
    expected.push_back(line(add("K41M07", 18037, &k41mac), k41mac));

    TaviResult run = runTavi({"-list"}, TaviRunOptions{"", LIST_TIMEOUT_MS, false});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, sortedLines(run.out));
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    for (const auto& sim : quiet) {
        EXPECT_EQ(1u, sim->received(SimulatedReceiver::BROADCAST_DISCOVERY_PORT).size()) << sim->address();
        EXPECT_TRUE(sim->sent(SimulatedReceiver::BROADCAST_DISCOVERY_PORT).empty()) << sim->address();
    }
}

}  // namespace
