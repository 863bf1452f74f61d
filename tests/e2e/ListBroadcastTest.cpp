// -list against simulated receivers: who is listed, who was asked, and what a held status port
// or a refused discovery request brings. In process, on the scripted network, exactly when each
// of the search's two phases ends is pinned on the virtual clock, and the fixture finds every
// socket of the search closed. The built binary runs over real broadcasts on loopback against
// the broadest set of receivers and a port another program holds.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "SimulatedEarlyReceiver.h"
#include "SimulatedK41M09Receiver.h"
#include "SimulatedK62M26Receiver.h"
#include "SimulatedK83Receiver.h"
#include "support/CaseNames.h"
#include "support/ListBroadcast.h"
#include "support/LocalReceivers.h"
#include "support/OneShotTransport.h"
#include "support/OwnNetwork.h"
#include "support/VirtualTime.h"

namespace {

using namespace listbroadcast;

// On loopback: two phases, each ending at most 5 seconds after the last datagram that counts.
const int LIST_TIMEOUT_MS = 40000;

// -list of the local receivers, over either transport.
class LocalList : public ::testing::Test {
protected:
    TaviResult list() {
        TaviRunOptions options;
        options.timeoutMs = LIST_TIMEOUT_MS;
        return transport.run({"-list"}, options);
    }

    OneShotTransport transport;
    LocalReceivers receivers{[this](SimulatedReceiver& sim) { return transport.start(sim); }};
};

class ListBroadcastNet : public LocalList {
protected:
    void SetUp() override { ENTER_OWN_NETWORK_TO_BROADCAST(); }
};

// On the scripted network no broadcast leaves the process: no namespace is needed, and so the
// suites carry no "Broadcast" in their names, which would keep them to the namespace.
class ListInProcess : public InProcess<LocalList> {
protected:
    ScriptedNetwork& network() { return transport.scriptedNetwork(); }
};

// Wherever a run lists someone, its status phase lists someone (a table-protocol receiver's
// discovery reply is no status packet, and the factory builds such a model only from one).
using namespace virtualtime;

TEST_F(ListInProcess, ListsEveryMakersReceiverOnce) {
    std::vector<std::string> expected;
    ASSERT_NO_FATAL_FAILURE(everyMakersReceivers(receivers, expected));
    TaviResult run = list();
    expectEveryMakersReceiverOnce(expected, receivers, run.out, run.err, run.status);
    EXPECT_EQ(transport.lastRunMicros(), LIST_HEARD_BY_STATUS);
}

TEST_F(ListInProcess, WithNobodyAnsweringSaysSo) {
    TaviResult run = list();
    EXPECT_EQ("No local receivers found.\n", run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(transport.lastRunMicros(), LIST_OF_NOBODY);
    // One discovery request, broadcast, and nothing else.
    ASSERT_EQ(network().sent().size(), 1u);
    EXPECT_EQ(network().sent()[0].to, "255.255.255.255");
    EXPECT_EQ(network().sent()[0].port, SimulatedReceiver::BROADCAST_DISCOVERY_PORT);
    EXPECT_EQ(network().sent()[0].bytes.size(), SimulatedReceiver::DISCOVERY_REQUEST_SIZE);
}

// Code 118 is the K41M13's second code: the object takes its identity from those packets too, and
// the search lists the receiver once and ends while it keeps broadcasting.
TEST_F(ListInProcess, AReceiverOfTheSecondK41M13CodeIsListedOnce) {
    const SimMac mac = {0x02, 0x47, 0x19, 0x00, 0x01, 0x18};
    SimulatedKTabReceiver* sim = receivers.addKTab("K41M13", 8565, &mac, 118);
    ASSERT_TRUE(factoryBuilds(*sim));
    TaviResult run = list();
    EXPECT_EQ(listedLine(*sim, mac) + "\n", run.out);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(transport.lastRunMicros(), LIST_HEARD_BY_STATUS);
}

// The K41M09 and the five early models answer no discovery request: they are heard on the
// status ports, among receivers that answer the broadcast.
TEST_F(ListInProcess, ListsTheK41M09AndTheEarlyModelsAmongKTabReceivers) {
    std::vector<std::string> expected;
    std::vector<SimulatedReceiver*> quiet;
    auto heard = [&](std::unique_ptr<SimulatedReceiver> sim, const std::string& name, const SimMac& mac,
                     uint16_t port) {
        quiet.push_back(receivers.add(std::move(sim), port));
        expected.push_back(listedLine(name, *quiet.back(), mac));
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
    expected.push_back(listedLine(*receivers.addKTab("K62", 9333, &k62mac), k62mac));
    const SimMac k41mac = {0x02, 0x47, 0x19, 0x00, 0x41, 0x07};
    expected.push_back(listedLine(*receivers.addKTab("K41M07", 18037, &k41mac), k41mac));

    TaviResult run = list();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, sortedLines(run.out));
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    for (const SimulatedReceiver* sim : quiet) {
        EXPECT_EQ(1u, sim->received(SimulatedReceiver::BROADCAST_DISCOVERY_PORT).size()) << sim->address();
        EXPECT_TRUE(sim->sent(SimulatedReceiver::BROADCAST_DISCOVERY_PORT).empty()) << sim->address();
    }
    EXPECT_EQ(transport.lastRunMicros(), LIST_HEARD_BY_STATUS);
}

class K62M26ListInProcess : public ListInProcess {};

TEST_F(K62M26ListInProcess, TheVideoReceiversAreListedAmongKTabReceivers) {
    K62M26SimConfig video;
    video.deviceCode = K62M26SimConfig::K62M27;
    video.mac = SimMac{0x02, 0x47, 0x19, 0x00, 0x62, 0x26};
    SimulatedK62M26Receiver* k62m27 = receivers.add(std::make_unique<SimulatedK62M26Receiver>(video), 6516);
    SimulatedK62Receiver* k62m20 =
        receivers.add(std::make_unique<SimulatedK62Receiver>(LocalReceivers::ktabConfig("K62M20")), 8821);

    TaviResult run = list();
    std::string k62m27Line = "K62M27\tIP address: " + k62m27->address() + "\tMAC: 02-47-19-00-62-26\n";
    std::string k62m20Line = listedLine(*k62m20, k62m20->snapshot().mac) + "\n";
    // In the order they were heard: both by the same pass, which takes its ports in their
    // table's order, 6516 before 8821.
    EXPECT_EQ(run.out, k62m27Line + k62m20Line);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    // It does not answer discovery: it is heard only by its status.
    EXPECT_EQ(k62m27->sent(SimulatedReceiver::BROADCAST_DISCOVERY_PORT).size(), 0u);
    EXPECT_EQ(transport.lastRunMicros(), LIST_HEARD_BY_STATUS);
}

class K83ListInProcess : public ListInProcess {};

// The search lists K83 receivers by their discovery reply next to KTab ones by their status,
// and not another maker's.
TEST_F(K83ListInProcess, K83AndKTabReceiversAreListedAndAForeignOneIsNot) {
    std::vector<std::string> expected;
    for (const char* model : {"K83M41", "K83M35"}) {
        K83SimConfig config;
        config.model = model;
        config.listenBroadcastDiscovery = true;
        SimulatedK83Receiver* k83 =
            receivers.add(std::make_unique<SimulatedK83Receiver>(config), LocalReceivers::NO_STATUS);
        expected.push_back(listedLine(model, *k83, k83->snapshot().mac));
    }
    SimulatedK62Receiver* k62 =
        receivers.add(std::make_unique<SimulatedK62Receiver>(LocalReceivers::ktabConfig("K62")), 6516);
    expected.push_back(listedLine(*k62, k62->snapshot().mac));
    K83SimConfig foreignConfig;
    foreignConfig.listenBroadcastDiscovery = true;
    foreignConfig.mac = SimMac{0x00, 0x1b, 0x21, 0x12, 0x34, 0x56};
    SimulatedK83Receiver* foreign =
        receivers.add(std::make_unique<SimulatedK83Receiver>(foreignConfig), LocalReceivers::NO_STATUS);

    TaviResult run = list();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedLines(run.out), expected) << run.out;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(foreign->received(SimulatedReceiver::BROADCAST_DISCOVERY_PORT).size(), 1u) << "asked, and not listed";
    EXPECT_EQ(transport.lastRunMicros(), LIST_HEARD_BY_STATUS);
}

struct HeldPortsCase {
    const char* name;
    std::vector<uint16_t> held;  // in the table's order
    uint16_t receiverPort;       // where the K62 broadcasts its status
    bool listed;
    int status;
    long long micros;
};

void PrintTo(const HeldPortsCase& c, std::ostream* os) {
    *os << c.name;
}

class ListHeldPortsInProcess : public ListInProcess, public ::testing::WithParamInterface<HeldPortsCase> {};

// Ports another program holds without address reuse, as a monitoring daemon may: each is named
// with the system's reason, a receiver heard on another port is listed, and with every port held
// the search fails instead of finding the subnet empty.
TEST_P(ListHeldPortsInProcess, EachHeldPortIsNamedAndOnlyASearchWithNoPortFails) {
    const HeldPortsCase& c = GetParam();
    holdPorts(network(), c.held);
    const SimMac mac = {0x02, 0x47, 0x19, 0x00, 0x83, 0x09};
    SimulatedKTabReceiver* sim = receivers.addKTab("K62", c.receiverPort, &mac);
    ASSERT_TRUE(factoryBuilds(*sim));

    TaviResult run = list();
    EXPECT_EQ(run.err, heldPortsErr(c.held, c.status != 0));
    const std::string nobody = c.status == 0 ? "No local receivers found.\n" : "";
    EXPECT_EQ(run.out, c.listed ? listedLine(*sim, mac) + "\n" : nobody);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(transport.lastRunMicros(), c.micros);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, ListHeldPortsInProcess,
    ::testing::ValuesIn(std::vector<HeldPortsCase>{
        HeldPortsCase{"OneHeldReceiverOnAnother", {8309}, 6516, true, 0, LIST_HEARD_BY_STATUS},
        HeldPortsCase{"OneHeldReceiverOnIt", {8309}, 8309, false, 0, LIST_OF_NOBODY},
        HeldPortsCase{"AllButOneHeldReceiverOnTheFreeOne", everyStatusPortBut(18037), 18037, true, 0,
                      LIST_HEARD_BY_STATUS},
        HeldPortsCase{"EveryOneHeld", everyStatusPort(), 6516, false, 1, LIST_DISCOVERY_PHASE_ONLY}}),
    caseNameField);

// The discovery phase has run by then: what answered it is listed, and the run still fails.
TEST_F(ListInProcess, WithEveryStatusPortHeldTheReceiversThatAnsweredTheDiscoveryAreListedAndTheRunFails) {
    holdPorts(network(), everyStatusPort());
    K83SimConfig config;
    config.model = "K83M39";
    config.listenBroadcastDiscovery = true;
    SimulatedK83Receiver* k83 = receivers.add(std::make_unique<SimulatedK83Receiver>(config), LocalReceivers::NO_STATUS);
    receivers.addKTab("K62", 6516);

    TaviResult run = list();
    EXPECT_EQ(run.out, listedLine("K83M39", *k83, k83->snapshot().mac) + "\n");
    EXPECT_EQ(run.err, heldPortsErr(everyStatusPort(), true));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(transport.lastRunMicros(), LIST_DISCOVERY_PHASE_ONLY);
}

struct DiscoveryRefusalCase {
    const char* name;
    std::function<void(ScriptedNetwork&)> refuse;
    const char* err;
    long long micros;
};

void PrintTo(const DiscoveryRefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class ListDiscoveryRefusedInProcess : public ListInProcess, public ::testing::WithParamInterface<DiscoveryRefusalCase> {};

// The discovery request that cannot go out is named too; the status ports are still listened on.
TEST_P(ListDiscoveryRefusedInProcess, IsNamedAndTheStatusPortsStillListed) {
    GetParam().refuse(network());
    const SimMac mac = {0x02, 0x47, 0x19, 0x00, 0x20, 0x48};
    SimulatedKTabReceiver* sim = receivers.addKTab("K62", 6516, &mac);
    ASSERT_TRUE(factoryBuilds(*sim));

    TaviResult run = list();
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(run.out, listedLine(*sim, mac) + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(transport.lastRunMicros(), GetParam().micros);
    EXPECT_TRUE(sim->received(SimulatedReceiver::BROADCAST_DISCOVERY_PORT).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ListDiscoveryRefusedInProcess,
    ::testing::ValuesIn(std::vector<DiscoveryRefusalCase>{
        DiscoveryRefusalCase{"NoSocket", [](ScriptedNetwork& net) { net.refuseSockets(1, EMFILE); },
                             "tavi: cannot open a socket for the discovery request: Too many open files\n",
                             LIST_STATUS_PHASE_ALONE},
        // The phase still waits out its 5 s, as it would for replies to a request that went out.
        DiscoveryRefusalCase{"NoRoute",
                             [](ScriptedNetwork& net) {
                                 net.refuseSendsTo(SimulatedReceiver::BROADCAST_DISCOVERY_PORT, ENETUNREACH);
                             },
                             "tavi: cannot send the discovery request: Network is unreachable\n",
                             LIST_HEARD_BY_STATUS}}),
    caseNameField);

TEST_F(ListBroadcastNet, ListsEveryMakersReceiverOnce) {
    std::vector<std::string> expected;
    ASSERT_NO_FATAL_FAILURE(everyMakersReceivers(receivers, expected));
    TaviResult run = list();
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

    TaviResult run = list();
    close(holder);
    EXPECT_EQ(run.out, listedLine(*listed, heard) + "\n");
    EXPECT_EQ(run.err, heldStatusPortLine(8309));
    EXPECT_EQ(run.status, 0);
}

}  // namespace
