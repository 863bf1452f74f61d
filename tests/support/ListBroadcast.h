#ifndef TESTS_SUPPORT_LISTBROADCAST_H
#define TESTS_SUPPORT_LISTBROADCAST_H

// What a -list run prints and what the search sends, and the broadest search, shared by the
// real run of the binary and the run in process: receivers of several models and both table
// protocols on several status ports are listed once each, another maker's device is not, and
// one MAC behind several addresses is several receivers; and what a held status port brings.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedNetwork.h"
#include "discovery/ReceiverSearch.h"
#include "support/FactoryBuilds.h"
#include "support/LocalReceivers.h"
#include "support/MacText.h"

namespace listbroadcast {

// Receivers are listed in the order they were heard; where that order is the network's, a test
// compares the lines as a set.
inline std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The line of one receiver in the list, without its newline.
inline std::string listedLine(const std::string& model, const SimulatedReceiver& sim, const SimMac& mac) {
    return model + "\tIP address: " + sim.address() + "\tMAC: " + macOf(mac);
}

inline std::string listedLine(const SimulatedKTabReceiver& sim, const SimMac& mac) {
    return listedLine(sim.model().name, sim, mac);
}

// Five of the maker's receivers behind one MAC, each the factory builds, and another maker's
// K62; into expected, the maker's receivers' lines, sorted.
inline void everyMakersReceivers(LocalReceivers& receivers, std::vector<std::string>& expected) {
    const SimMac shared = {0x02, 0x47, 0x19, 0x00, 0x10, 0x01};
    const SimMac foreign = {0x00, 0x1b, 0x21, 0x12, 0x34, 0x56};
    const std::vector<std::pair<std::string, uint16_t>> models = {
        {"K62", 6516}, {"K62M20", 8821}, {"K41M07", 18037}, {"K62M21", 9333}, {"K83M29", 17525}};
    for (const auto& entry : models) {
        SimulatedKTabReceiver* sim = receivers.addKTab(entry.first, entry.second, &shared);
        ASSERT_TRUE(factoryBuilds(*sim)) << entry.first;
        expected.push_back(listedLine(*sim, shared));
    }
    receivers.addKTab("K62", 13429, &foreign);
    std::sort(expected.begin(), expected.end());
}

// What the search says on standard error of an auto-detect status port that another program
// holds without address reuse, and when it could open none of them.
inline std::string heldStatusPortLine(uint16_t port) {
    return "tavi: cannot listen on status port " + std::to_string(port) + ": Address already in use\n";
}
const char NO_STATUS_PORT_LINE[] =
    "tavi: no status port could be opened, so receivers that broadcast their status could not be searched for.\n";

inline std::vector<uint16_t> everyStatusPort() {
    std::vector<uint16_t> ports;
    for (int i = 0; i < ReceiverSearch::numAutoDetectPorts(); ++i) {
        ports.push_back(ReceiverSearch::autoDetectPort(i));
    }
    return ports;
}

inline std::vector<uint16_t> everyStatusPortBut(uint16_t free) {
    std::vector<uint16_t> ports = everyStatusPort();
    ports.erase(std::find(ports.begin(), ports.end(), free));
    return ports;
}

// As if other programs held ports, bound without address reuse.
inline void holdPorts(ScriptedNetwork& network, const std::vector<uint16_t>& ports) {
    for (uint16_t port : ports) {
        network.holdPort(port);
    }
}

// What the search says of held ports, given in the table's order, and, when it could open
// none, of the whole search.
inline std::string heldPortsErr(const std::vector<uint16_t>& ports, bool noneOpened) {
    std::string err;
    for (uint16_t port : ports) {
        err += heldStatusPortLine(port);
    }
    return noneOpened ? err + NO_STATUS_PORT_LINE : err;
}

// The run listed expected, each line once and ended, and succeeded; its one discovery request
// went out as a broadcast and reached every receiver.
inline void expectEveryMakersReceiverOnce(const std::vector<std::string>& expected, const LocalReceivers& receivers,
                                          const std::string& out, const std::string& err, int status) {
    EXPECT_EQ(expected, sortedLines(out));
    EXPECT_EQ("", err);
    EXPECT_EQ(0, status);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ('\n', out.back());
    for (const auto& sim : receivers.all()) {
        EXPECT_EQ(1u, sim->received(SimulatedReceiver::BROADCAST_DISCOVERY_PORT).size()) << sim->address();
    }
}

}  // namespace listbroadcast

#endif
