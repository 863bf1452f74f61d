// What the local search (discoverLocal) reports when it cannot use a socket, on the scripted
// network with no receiver: each refusal once, with its port and errno, and the search goes on.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "ReceiverList.h"
#include "ScriptedNetwork.h"
#include "discovery/ReceiverSearch.h"
#include "support/RecordingReport.h"

namespace {

using Events = std::vector<std::string>;

std::string heldPort(uint16_t port) {
    return "statusPortUnavailable " + std::to_string(port) + " " + std::to_string(EADDRINUSE);
}

TEST(LocalSearchReport, NamesTheDiscoverySocketAndEachHeldPortOnly) {
    ScriptedNetwork net;
    RecordingReport report;
    net.refuseSockets(1, EMFILE);
    net.holdPort(8309);
    net.holdPort(18037);
    ReceiverList list;
    EXPECT_TRUE(ReceiverSearch().discoverLocal(&list));
    EXPECT_EQ(report.events, (Events{"discoverySocketUnavailable " + std::to_string(EMFILE), heldPort(8309),
                                     heldPort(18037)}));
    EXPECT_EQ(net.openSockets(), 0u);
}

TEST(LocalSearchReport, WithEveryPortHeldSaysSoAfterNamingThem) {
    ScriptedNetwork net;
    RecordingReport report;
    net.refuseSendsTo(BROADCAST_DISCOVERY_PORT, ENETUNREACH);
    Events expected{"discoveryRequestUnsent " + std::to_string(ENETUNREACH)};
    for (int i = 0; i < ReceiverSearch::numAutoDetectPorts(); ++i) {
        net.holdPort(ReceiverSearch::autoDetectPort(i));
        expected.push_back(heldPort(ReceiverSearch::autoDetectPort(i)));
    }
    expected.push_back("noStatusPortAvailable");
    ReceiverList list;
    EXPECT_FALSE(ReceiverSearch().discoverLocal(&list));
    EXPECT_EQ(report.events, expected);
    EXPECT_EQ(net.openSockets(), 0u);
}

}  // namespace
