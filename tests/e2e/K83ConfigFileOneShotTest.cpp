// Configuration files on the K83 models end to end: -save and -load against simulated K83Base
// receivers (a video-program model, a PID-list model, the model with the wide remapping rules)
// and the K83M29: the file's content, the exact list and remapping messages a load sends into a
// fresh receiver, the same file saved again, a file that would move the receiver, and files
// whose entries the model cannot take.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ConfigFileSupport.h"
#include "E2ESupport.h"
#include "K83SimLayout.h"
#include "SimBytes.h"
#include "SimulatedK83M29Receiver.h"
#include "SimulatedK83Receiver.h"
#include "support/CaseNames.h"
#include "support/OneShotTransport.h"
#include "support/TaviRun.h"
#include "support/VirtualTime.h"

namespace {

using namespace configfile;
using Bytes = std::vector<uint8_t>;

const char PASSWORD[] = "secret";
const size_t SIGNATURE_TAIL = 22;
const uint16_t KTAB_TABLE_WRITE = 2;

// An entry a load left free: the cleared list holds TTL 4 and PIDs 0.
const K83SimProgramEntry CLEARED_ENTRY = {0, 0, 0, {}, 0, 4, {}};
// A free entry of the PID form: the null PID and nothing else.
const K83SimProgramEntry NULL_PID_ENTRY = {0, 0, 8191, {}, 0, 0, {}};

// The unsigned part of a list message as the receiver must get it, entries from index 0 and
// the rest filled with free.
Bytes listMessage(uint16_t mode, const SimAddress& ip, uint16_t port, std::vector<K83SimProgramEntry> entries,
                  const K83SimProgramEntry& free) {
    using namespace simbytes;
    entries.resize(16, free);
    Bytes b(k83size::VPROGRAM_LIST - SIGNATURE_TAIL, 0);
    put16(b, 0, k83op::VPROGRAM_LIST);
    put16(b, 2, mode);
    putBytes(b, 4, ip);
    put16(b, 8, port);
    for (size_t i = 0; i < entries.size(); ++i) {
        K83SimLayout::putEntry(b, 10 + K83SimLayout::ENTRY_SIZE * i, entries[i]);
    }
    return b;
}

// The unsigned part of a remapping message in the 16-byte or, wide, the 26-byte rule layout;
// the K83M29's has the layout of the narrow one with the table protocol's opcode.
Bytes remapMessage(uint16_t enable, std::vector<K83SimRemapRule> rules, bool wide,
                   uint16_t opcode = k83op::IP_REMAP) {
    using namespace simbytes;
    rules.resize(16);
    const size_t ruleSize = wide ? K83SimLayout::WIDE_RULE_SIZE : K83SimLayout::RULE_SIZE;
    Bytes b(4 + 16 * ruleSize, 0);
    put16(b, 0, opcode);
    put16(b, 2, enable);
    for (size_t i = 0; i < rules.size(); ++i) {
        K83SimLayout::putRule(b, 4 + ruleSize * i, rules[i], wide);
    }
    return b;
}

uint16_t opcodeOf(const SimDatagram& d) {
    return d.bytes.size() >= 2 ? simbytes::get16(d.bytes, 0) : 0;
}

// The messages with that opcode among the datagrams a receiver took.
std::vector<SimDatagram> messagesWith(const std::vector<SimDatagram>& datagrams, uint16_t opcode) {
    std::vector<SimDatagram> found;
    for (const SimDatagram& d : datagrams) {
        if (d.direction == SimDirection::RECEIVED && opcodeOf(d) == opcode) {
            found.push_back(d);
        }
    }
    return found;
}

// The one message with that opcode, of that length and accepted, without its signature tail.
Bytes theMessage(const std::vector<SimDatagram>& datagrams, uint16_t opcode, size_t length) {
    std::vector<SimDatagram> found = messagesWith(datagrams, opcode);
    if (found.size() != 1 || found[0].bytes.size() != length || found[0].verdict != SimVerdict::ACCEPTED) {
        ADD_FAILURE() << "opcode " << std::hex << opcode << std::dec << ": " << found.size() << " messages, "
                      << (found.empty() ? 0 : found[0].bytes.size()) << " bytes, not one accepted of " << length;
        return {};
    }
    return Bytes(found[0].bytes.begin(), found[0].bytes.end() - SIGNATURE_TAIL);
}

// The file's CONTENT element as the writer laid it out.
std::string contentOf(const std::string& file) {
    const size_t begin = file.find("    <CONTENT>");
    const size_t end = file.find("</CONTENT>\n");
    if (begin == std::string::npos || end == std::string::npos) {
        return "no CONTENT in: " + file;
    }
    return file.substr(begin, end + 11 - begin);
}

class K83ConfigFile : public ::testing::Test, protected ScratchFolder {
protected:
    std::unique_ptr<SimulatedK83Receiver> start(const std::string& model, const std::string& address = "") {
        K83SimConfig config;
        config.model = model;
        config.password = PASSWORD;
        config.address = address;
        auto sim = std::make_unique<SimulatedK83Receiver>(config);
        EXPECT_TRUE(transport.start(*sim)) << sim->error();
        return sim;
    }

    std::unique_ptr<SimulatedK83M29Receiver> startK83M29(const std::string& address = "") {
        K83M29SimConfig config;
        config.password = PASSWORD;
        config.address = address;
        auto sim = std::make_unique<SimulatedK83M29Receiver>(config);
        EXPECT_TRUE(transport.start(*sim)) << sim->error();
        EXPECT_TRUE(factoryBuilds(*sim));
        return sim;
    }

    TaviResult run(SimulatedReceiver& sim, const std::vector<std::string>& switches) {
        std::vector<std::string> arguments = {"-ip", sim.address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        sim.clearDatagrams();
        return transport.run(arguments);
    }

    // Saves a receiver that start(address) made and fill filled, loads the file into a fresh
    // one at the same address that freshFill prepared and saves that one too; answers the
    // first file and keeps the load's datagrams.
    template <class Sim, class State>
    std::string saveLoadSave(const std::function<std::unique_ptr<Sim>(const std::string&)>& start,
                             const std::function<void(State&)>& fill,
                             const std::function<void(State&)>& freshFill = [](State&) {}) {
        std::unique_ptr<Sim> first = start("");
        first->update(fill);
        const std::string address = first->address();
        TaviResult saved = run(*first, {"-save", path("first.xml")});
        // The load and the second save need the first run's login.
        const ::testing::AssertionResult login = loggedIn(saved);
        EXPECT_TRUE(login);
        if (!login) {
            return "";
        }
        EXPECT_EQ(saved.status, 0) << saved.err;
        EXPECT_EQ(saved.out, savedText(path("first.xml")) + END_OF_RUN);
        first->stopKeepingAddress();

        std::unique_ptr<Sim> fresh = start(address);
        fresh->update(freshFill);
        TaviResult load = run(*fresh, {"-load", path("first.xml")});
        EXPECT_EQ(load.status, 0) << load.err;
        EXPECT_EQ(load.out, LOADED + END_OF_RUN);
        loadDatagrams = fresh->datagrams();

        TaviResult again = run(*fresh, {"-save", path("second.xml")});
        EXPECT_EQ(again.status, 0) << again.err;
        const std::string file = readFile(path("first.xml"));
        EXPECT_EQ(readFile(path("second.xml")), file);
        return file;
    }

    std::string saveLoadSave(const std::string& model, const std::function<void(K83SimState&)>& fill) {
        return saveLoadSave<SimulatedK83Receiver, K83SimState>(
            [this, model](const std::string& address) { return start(model, address); }, fill);
    }

    Bytes loaded(uint16_t opcode, size_t length) const { return theMessage(loadDatagrams, opcode, length); }

    OneShotTransport transport;
    std::vector<SimDatagram> loadDatagrams;
};

using K83ConfigFileNet = K83ConfigFile;
// The cases that only wait out a receiver's unanswered tries.
using K83ConfigFileInProcess = InProcess<K83ConfigFile>;

// A video program with its flags, destination and audio PIDs; a data program; a generic MPE
// entry; a generic PID entry whose TTL 0 reads as 4; a type without a name, which no file holds.
void fillVideoPrograms(K83SimState& s) {
    s.forwarding.entries[0] = {130, 0x00A9, 40, {239, 0, 0, 1}, 1234, 8, pidsOf({101, 102})};
    s.forwarding.entries[3] = {131, 0x0012, 77, {239, 0, 0, 3}, 0, 9, pidsOf({})};
    s.forwarding.entries[5] = {128, 0, 0x500, {}, 0, 0, pidsOf({})};
    s.forwarding.entries[7] = {129, 0x0002, 0, {239, 0, 0, 7}, 5007, 0, pidsOf({300, 301})};
    s.forwarding.entries[9] = {5, 0, 99, {239, 0, 0, 9}, 5009, 1, pidsOf({})};
    s.remap.enable = 2;
    s.remap.rules[0] = {1, 16, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}};
    s.remap.rules[4] = {3, 1, {10, 0, 0, 0}, {10, 1, 0, 0}, {255, 255, 0, 0}};
}

const char VIDEO_PROGRAM_CONTENT[] =
    "    <CONTENT>\n"
    "        <TRANSPORT_STREAM PIDS=\"By VProgram\">\n"
    "            <PROGRAM Type=\"Video Stream\">\n"
    "                <PROGRAM_NUMBER>40</PROGRAM_NUMBER>\n"
    "                <DESTINATION IPAddress=\"239.0.0.1\" Port=\"1234\" TTL=\"8\" />\n"
    "                <FLAGS>\n"
    "                    <TELETEXT>Teletext Off</TELETEXT>\n"
    "                    <AUDIO>Forwarding All Audio</AUDIO>\n"
    "                    <CA_DESCRIPTORS>CA Descriptors Intact</CA_DESCRIPTORS>\n"
    "                    <PMT>Forwarding PMT</PMT>\n"
    "                    <SDT>No SDT</SDT>\n"
    "                    <NIT>No NIT</NIT>\n"
    "                    <CAT>Forwarding CAT</CAT>\n"
    "                    <TDT>Forwarding TDT</TDT>\n"
    "                </FLAGS>\n"
    "                <AUDIO_PID>101</AUDIO_PID>\n"
    "                <AUDIO_PID>102</AUDIO_PID>\n"
    "            </PROGRAM>\n"
    "            <PROGRAM Type=\"Data Stream\">\n"
    "                <PROGRAM_NUMBER>77</PROGRAM_NUMBER>\n"
    "            </PROGRAM>\n"
    "            <PROGRAM Type=\"Generic MPE\">\n"
    "                <PID>1280</PID>\n"
    "            </PROGRAM>\n"
    "            <PROGRAM Type=\"Generic PID\">\n"
    "                <DESTINATION IPAddress=\"239.0.0.7\" Port=\"5007\" TTL=\"4\" />\n"
    "                <PID>300</PID>\n"
    "                <PID>301</PID>\n"
    "            </PROGRAM>\n"
    "        </TRANSPORT_STREAM>\n"
    "        <IP_REMAP_TABLE Enabled=\"true\" RemapSourceIP=\"true\">\n"
    "            <IP_Remap_Rule Original_IP=\"239.2.2.2\" New_IP=\"239.3.3.3\" Mask=\"255.255.255.255\" TTL=\"16\" "
    "Action=\"Normal\" />\n"
    "            <IP_Remap_Rule Original_IP=\"10.0.0.0\" New_IP=\"10.1.0.0\" Mask=\"255.255.0.0\" TTL=\"1\" "
    "Action=\"Discard\" />\n"
    "        </IP_REMAP_TABLE>\n"
    "    </CONTENT>\n";

TEST_F(K83ConfigFileNet, AVideoProgramModelSavesItsTypedProgramsAndLoadsThemPacked) {
    const std::string file = saveLoadSave("K83M41", fillVideoPrograms);
    EXPECT_EQ(contentOf(file), VIDEO_PROGRAM_CONTENT);

    // The data program and the generic entries get only what their type carries; the rest of
    // each entry is as the load cleared it.
    EXPECT_EQ(loaded(k83op::VPROGRAM_LIST, k83size::VPROGRAM_LIST),
              listMessage(1, {}, 0,
                          {{130, 0x00A9, 40, {239, 0, 0, 1}, 1234, 8, pidsOf({101, 102})},
                           {131, 0, 77, {}, 0, 4, {}},
                           {128, 0, 1280, {}, 0, 4, {}},
                           {129, 0, 0, {239, 0, 0, 7}, 5007, 4, pidsOf({300, 301})}},
                          CLEARED_ENTRY));
    EXPECT_EQ(loaded(k83op::IP_REMAP, 282u),
              remapMessage(2,
                           {{1, 16, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}},
                            {3, 1, {10, 0, 0, 0}, {10, 1, 0, 0}, {255, 255, 0, 0}}},
                           false));
}

// PIDs in the list's PID form, a null PID and entries of other types among them.
void fillPidList(K83SimState& s) {
    s.forwarding.entries[0] = {128, 0, 100, {}, 0, 0, {}};
    s.forwarding.entries[2] = {128, 0, 8191, {}, 0, 0, {}};
    s.forwarding.entries[4] = {128, 0, 200, {}, 0, 0, {}};
    s.forwarding.entries[6] = {130, 0, 300, {239, 0, 0, 6}, 5006, 0, {}};
    s.remap.enable = 1;
    s.remap.rules[3] = {2, 7, {239, 4, 4, 4}, {239, 5, 5, 5}, {255, 255, 255, 0}};
}

TEST_F(K83ConfigFileNet, APidListModelSavesItsPidsAsMpeAndLoadsThemInThePidForm) {
    const std::string file = saveLoadSave("K83M33", fillPidList);
    EXPECT_EQ(contentOf(file),
              "    <CONTENT>\n"
              "        <TRANSPORT_STREAM PIDS=\"Selected\">\n"
              "            <PID Number=\"100\" Processing=\"MPE\" />\n"
              "            <PID Number=\"200\" Processing=\"MPE\" />\n"
              "            <PID Number=\"NULL\" Processing=\"RAW\" />\n"
              "        </TRANSPORT_STREAM>\n"
              "        <IP_REMAP_TABLE Enabled=\"true\" RemapSourceIP=\"false\">\n"
              "            <IP_Remap_Rule Original_IP=\"239.4.4.4\" New_IP=\"239.5.5.5\" Mask=\"255.255.255.0\" "
              "TTL=\"7\" Action=\"Forward\" />\n"
              "        </IP_REMAP_TABLE>\n"
              "    </CONTENT>\n");

    EXPECT_EQ(loaded(k83op::VPROGRAM_LIST, k83size::VPROGRAM_LIST),
              listMessage(1, {}, 0, {{128, 0, 100, {}, 0, 0, {}}, {128, 0, 200, {}, 0, 0, {}}}, NULL_PID_ENTRY));
    EXPECT_EQ(loaded(k83op::IP_REMAP, 282u),
              remapMessage(1, {{2, 7, {239, 4, 4, 4}, {239, 5, 5, 5}, {255, 255, 255, 0}}}, false));
}

// The whole stream without nulls to one destination, programs in the list that the file does
// not hold then, and rules with gateways, ports and source remapping.
void fillWideRemapRules(K83SimState& s) {
    s.forwarding.mode = 3;
    s.forwarding.ip = {239, 9, 9, 9};
    s.forwarding.port = 5001;
    s.forwarding.entries[0] = {130, 0x00FF, 40, {239, 0, 0, 1}, 1234, 8, pidsOf({101})};
    s.remap.enable = 1;
    s.remap.rules[0] = {1, 16, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}, {10, 0, 0, 1}, 5000, 6000, 1};
    s.remap.rules[2] = {3, 1, {10, 0, 0, 0}, {10, 1, 0, 0}, {255, 255, 0, 0}, {}, 0, 0, 0};
}

TEST_F(K83ConfigFileNet, TheModelWithWideRulesSavesThemWithGatewayAndPortsAndTheStreamDestination) {
    const std::string file = saveLoadSave("K83M36", fillWideRemapRules);
    EXPECT_EQ(contentOf(file),
              "    <CONTENT>\n"
              "        <TRANSPORT_STREAM PIDS=\"ALL Minus NULL\">\n"
              "            <DESTINATION IPAddress=\"239.9.9.9\" Port=\"5001\" />\n"
              "        </TRANSPORT_STREAM>\n"
              "        <IP_REMAP_TABLE Enabled=\"true\">\n"
              "            <IP_Remap_Rule Original_IP=\"239.2.2.2\" Original_Port=\"5000\" New_IP=\"239.3.3.3\" "
              "New_Port=\"6000\" Mask=\"255.255.255.255\" TTL=\"16\" Action=\"Normal\" Source_Remap=\"Enabled\" "
              "Gateway=\"10.0.0.1\" />\n"
              "            <IP_Remap_Rule Original_IP=\"10.0.0.0\" Original_Port=\"0\" New_IP=\"10.1.0.0\" "
              "New_Port=\"0\" Mask=\"255.255.0.0\" TTL=\"1\" Action=\"Discard\" Source_Remap=\"Disabled\" "
              "Gateway=\"0.0.0.0\" />\n"
              "        </IP_REMAP_TABLE>\n"
              "    </CONTENT>\n");

    EXPECT_EQ(loaded(k83op::VPROGRAM_LIST, k83size::VPROGRAM_LIST),
              listMessage(3, {239, 9, 9, 9}, 5001, {}, CLEARED_ENTRY));
    EXPECT_EQ(loaded(k83op::IP_REMAP, 442u),
              remapMessage(1,
                           {{1, 16, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}, {10, 0, 0, 1}, 5000, 6000, 1},
                            {3, 1, {10, 0, 0, 0}, {10, 1, 0, 0}, {255, 255, 0, 0}, {}, 0, 0, 0}},
                           true));
}


// A file as another receiver's would be: its root, its NETWORK attributes, the forwarding part
// of its CONTENT and the rest of it.
std::string configFile(const std::string& root, const std::string& network, const std::string& stream,
                       const std::string& moreContent = "") {
    return "<" + root + ">\n  <NETWORK " + network +
           " />\n"
           "  <SATELLITE>\n"
           "    <SIGNAL RF=\"1210.0\" SymbolRate=\"30000\" SearchType=\"DVBS\" />\n"
           "    <LNB><LNBSpec LOFrequency=\"5150\" /><LNBControl Power=\"ON\" /></LNB>\n"
           "  </SATELLITE>\n"
           "  <CONTENT>\n" +
           stream + moreContent + "  </CONTENT>\n</" + root + ">\n";
}

// Another address, mask, gateway and command port, and DHCP on.
const char MOVING_NETWORK[] =
    "ReceiverIP=\"10.9.9.9\" SubnetMask=\"255.255.0.0\" DefaultGateway=\"10.9.0.1\" CommandPort=\"40001\" "
    "IGMPFilter=\"ON\" DHCP=\"ON\"";
const char SAME_NETWORK[] =
    "ReceiverIP=\"127.0.0.2\" SubnetMask=\"255.0.0.0\" DefaultGateway=\"127.0.0.1\" StatusDestinationIP=\"0.0.0.0\" "
    "StatusDestinationPort=\"0\"";

std::string movingFile(const std::string& model) {
    return configFile(model + "_CONFIG", MOVING_NETWORK, "    <TRANSPORT_STREAM PIDS=\"By VProgram\" />\n");
}

class K83MovingFileNet : public K83ConfigFile, public ::testing::WithParamInterface<const char*> {};

TEST_P(K83MovingFileNet, ALoadedFileNeverMovesTheReceiver) {
    std::unique_ptr<SimulatedK83Receiver> sim = start(GetParam());
    const std::string address = sim->address();
    writeFile(path("moving.xml"), movingFile(GetParam()));
    TaviResult result = run(*sim, {"-load", path("moving.xml")});
    ASSERT_TRUE(loggedIn(result));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, LOADED + END_OF_RUN);

    // Address, mask, gateway and port as the receiver has them, DHCP off; the IGMP filter is
    // the file's.
    using namespace simbytes;
    const K83SimState s = sim->snapshot();
    Bytes network(k83size::NET_CONFIG - SIGNATURE_TAIL, 0);
    put16(network, 0, k83op::NET_CONFIG);
    putBytes(network, 2, s.network.ip);
    putBytes(network, 6, SimAddress{255, 0, 0, 0});
    putBytes(network, 10, SimAddress{127, 0, 0, 1});
    put16(network, 14, 40000);
    put16(network, 16, 0x0004);
    EXPECT_EQ(theMessage(sim->datagrams(), k83op::NET_CONFIG, k83size::NET_CONFIG), network);
    EXPECT_EQ(sim->address(), address);
    EXPECT_EQ(s.network.commandPort, 40000);
    EXPECT_EQ(s.rf.symbolRate, 30000);

    // Still there for the next run.
    TaviResult after = run(*sim, {"-shlan"});
    EXPECT_EQ(after.status, 0) << after.out << after.err;
}

INSTANTIATE_TEST_SUITE_P(Models, K83MovingFileNet, ::testing::Values("K83M41", "K83M36"), namedBy(textName));

// A receiver on DHCP saves its lists as read, and a loaded file's lists go out without moving
// it: its address, port and DHCP stay.
TEST_F(K83ConfigFileNet, AReceiverOnDhcpSavesAndLoadsWhereItIs) {
    std::unique_ptr<SimulatedK83Receiver> sim = start("K83M39");
    sim->update([](K83SimState& s) {
        s.forwarding.entries[0] = {130, 0, 40, {239, 0, 0, 1}, 1234, 0, {}};
        s.network.flags = 0x0002;
    });
    TaviResult saved = run(*sim, {"-save", path("saved.xml")});
    ASSERT_TRUE(loggedIn(saved));
    EXPECT_EQ(saved.status, 0);
    std::string file = readFile(path("saved.xml"));
    EXPECT_NE(file.find("239.0.0.1"), std::string::npos) << file;
    sim->update([](K83SimState& s) { s.forwarding.entries[0] = K83SimProgramEntry{}; });
    TaviResult loaded = run(*sim, {"-load", path("saved.xml")});
    EXPECT_EQ(loaded.out, LOADED + END_OF_RUN) << loaded.err;
    K83SimState s = sim->snapshot();
    EXPECT_EQ(s.forwarding.entries[0].number, 40);
    EXPECT_EQ(s.forwarding.entries[0].ip, (SimAddress{239, 0, 0, 1}));
    EXPECT_EQ(s.network.commandPort, 40000);
    EXPECT_EQ(s.network.flags & 0x0002, 0x0002);
    EXPECT_EQ(sim->address(), simbytes::dotted(s.network.ip));
}

const char PID_STREAM[] =
    "    <TRANSPORT_STREAM PIDS=\"Selected\">\n"
    "      <PID Number=\"100\" Processing=\"MPE\" />\n"
    "      <PID Number=\"200\" Processing=\"RAW\"><DESTINATION IPAddress=\"239.1.1.1\" Port=\"5000\" /></PID>\n"
    "      <PID Number=\"NULL\" Processing=\"RAW\" />\n"
    "      <PROGRAM Number=\"40\" IPAddress=\"239.0.0.1\" Port=\"1234\" />\n"
    "    </TRANSPORT_STREAM>\n";

const char PROGRAM_STREAM[] =
    "    <TRANSPORT_STREAM PIDS=\"By VProgram\">\n"
    "      <PROGRAM Type=\"Video Stream\"><PROGRAM_NUMBER>40</PROGRAM_NUMBER>\n"
    "        <DESTINATION IPAddress=\"239.0.0.1\" Port=\"1234\" TTL=\"8\" /></PROGRAM>\n"
    "      <PROGRAM Type=\"Generic MPE\"><PID>300</PID></PROGRAM>\n"
    "    </TRANSPORT_STREAM>\n";

struct ForeignEntriesCase {
    const char* model;
    const char* stream;
    K83SimProgramEntry free;  // what every entry of the list message then holds
};

void PrintTo(const ForeignEntriesCase& c, std::ostream* os) {
    *os << c.model;
}

class K83ForeignEntriesNet : public K83ConfigFile, public ::testing::WithParamInterface<ForeignEntriesCase> {};

// The reader takes only the entries of the model's own form and drops the others without a
// message; the list goes out free, and every write is acknowledged.
TEST_P(K83ForeignEntriesNet, EntriesOfTheOtherFormAreDroppedAndTheListGoesOutFree) {
    std::unique_ptr<SimulatedK83Receiver> sim = start(GetParam().model);
    sim->update(fillVideoPrograms);
    writeFile(path("foreign.xml"), configFile(std::string(GetParam().model) + "_CONFIG", SAME_NETWORK,
                                              GetParam().stream));
    TaviResult result = run(*sim, {"-load", path("foreign.xml")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, LOADED + END_OF_RUN);
    EXPECT_EQ(theMessage(sim->datagrams(), k83op::VPROGRAM_LIST, k83size::VPROGRAM_LIST),
              listMessage(1, {}, 0, {}, GetParam().free));
    for (const SimDatagram& d : sim->received(sim->commandPort())) {
        EXPECT_EQ(d.verdict, SimVerdict::ACCEPTED) << std::hex << opcodeOf(d);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, K83ForeignEntriesNet,
                         ::testing::ValuesIn(std::vector<ForeignEntriesCase>{ForeignEntriesCase{"K83M41", PID_STREAM, CLEARED_ENTRY},
                                           ForeignEntriesCase{"K83M33", PROGRAM_STREAM, NULL_PID_ENTRY}}),
                         namedBy([](const ForeignEntriesCase& c) { return c.model; }));

// A list message the receiver does not take ends the load after its four tries: the load fails,
// and neither the RF, the remapping nor the network message follows it.
TEST_F(K83ConfigFileInProcess, AListTheReceiverDoesNotTakeFailsTheLoadAndNothingFollows) {
    std::unique_ptr<SimulatedK83Receiver> sim = start("K83M41");
    sim->update([](K83SimState& s) { s.forwarding.refused = true; });
    writeFile(path("programs.xml"), configFile("K83M41_CONFIG", SAME_NETWORK, PROGRAM_STREAM));
    TaviResult result = run(*sim, {"-load", path("programs.xml")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, LOAD_FAILED + END_OF_RUN);
    const std::vector<SimDatagram> datagrams = sim->datagrams();
    EXPECT_EQ(messagesWith(datagrams, k83op::VPROGRAM_LIST).size(), 4u);
    for (uint16_t opcode : {k83op::RF_CONFIG, k83op::IP_REMAP, k83op::NET_CONFIG}) {
        EXPECT_TRUE(messagesWith(datagrams, opcode).empty()) << std::hex << opcode;
    }
    EXPECT_EQ(transport.lastRunMicros(), virtualtime::K83_PROBE_THEN_EXCHANGE)
        << "the KTab probe's half second, then the list's four one-second tries";
}

// A file of the other model group is refused before anything is read, and nothing of it or of
// the cleared settings reaches the receiver.
TEST_F(K83ConfigFileNet, AK83M29FileIsRefusedAndNothingIsSent) {
    std::unique_ptr<SimulatedK83Receiver> sim = start("K83M41");
    sim->update(fillVideoPrograms);
    writeFile(path("k83m29.xml"), configFile("K83M29_CONFIG", SAME_NETWORK, PID_STREAM));
    TaviResult result = run(*sim, {"-load", path("k83m29.xml")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, LOAD_FAILED + END_OF_RUN);
    for (uint16_t opcode : {k83op::VPROGRAM_LIST, k83op::RF_CONFIG, k83op::IP_REMAP, k83op::NET_CONFIG}) {
        EXPECT_TRUE(messagesWith(sim->datagrams(), opcode).empty()) << std::hex << opcode;
    }
    const K83SimState s = sim->snapshot();
    EXPECT_EQ(s.forwarding.entries[0].number, 40);
    EXPECT_EQ(s.remap.enable, 2);
}

// PIDs with the null PID among them, the stream destination they go to, and rules with
// multicast source remapping.
void fillK83M29(K83M29State& s) {
    s.pids[0] = 100;
    s.pids[5] = 300;
    s.streamDestination = {{239, 1, 1, 1}, 5000};
    s.ipRemapEnable = 2;
    s.remapRules[0] = {1, 16, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}};
    s.remapRules[6] = {3, 2, {10, 0, 0, 0}, {10, 1, 0, 0}, {255, 255, 0, 0}};
}

std::vector<SimDatagram> onPort(const std::vector<SimDatagram>& datagrams, uint16_t port) {
    std::vector<SimDatagram> found;
    for (const SimDatagram& d : datagrams) {
        if (d.localPort == port) {
            found.push_back(d);
        }
    }
    return found;
}

// The unsigned part of a K83M29 PID-table write: the mode, the stream destination, the PIDs
// from route 0 and the null PID after them.
Bytes krowPidMessage(uint16_t mode, const SimAddress& ip, uint16_t port, std::vector<uint16_t> pids) {
    using namespace simbytes;
    pids.resize(SIM_KROW_PID_ROUTES, 8191);
    Bytes b(krowsize::PID - SIGNATURE_TAIL, 0);
    put16(b, 0, KTAB_TABLE_WRITE);
    put16(b, 2, mode);
    putBytes(b, 4, ip);
    put16(b, 8, port);
    for (size_t i = 0; i < pids.size(); ++i) {
        put16(b, 10 + 2 * i, pids[i]);
    }
    return b;
}

TEST_F(K83ConfigFileNet, AK83M29SavesItsPidsAndRulesAndLoadsThemBack) {
    const std::string file = saveLoadSave<SimulatedK83M29Receiver, K83M29State>(
        [this](const std::string& address) { return startK83M29(address); }, fillK83M29,
        [](K83M29State& s) { s.streamDestination = {{239, 7, 7, 7}, 7000}; });
    EXPECT_EQ(contentOf(file),
              "    <CONTENT>\n"
              "        <TRANSPORT_STREAM PIDS=\"Selected\">\n"
              "            <PID Number=\"100\" Processing=\"MPE\" />\n"
              "            <PID Number=\"300\" Processing=\"MPE\" />\n"
              "            <PID Number=\"NULL\" Processing=\"RAW\" />\n"
              "        </TRANSPORT_STREAM>\n"
              "        <IP_REMAP_TABLE Enabled=\"true\" RemapSourceIP=\"true\">\n"
              "            <IP_Remap_Rule Original_IP=\"239.2.2.2\" New_IP=\"239.3.3.3\" Mask=\"255.255.255.255\" "
              "TTL=\"16\" Action=\"Normal\" />\n"
              "            <IP_Remap_Rule Original_IP=\"10.0.0.0\" New_IP=\"10.1.0.0\" Mask=\"255.255.0.0\" TTL=\"2\" "
              "Action=\"Discard\" />\n"
              "        </IP_REMAP_TABLE>\n"
              "    </CONTENT>\n");

    // A file of selected PIDs does not carry the stream destination: the receiver keeps its own.
    EXPECT_EQ(theMessage(onPort(loadDatagrams, ktabport::PID), KTAB_TABLE_WRITE, krowsize::PID),
              krowPidMessage(1, {239, 7, 7, 7}, 7000, {100, 300}));
    EXPECT_EQ(theMessage(onPort(loadDatagrams, ktabport::IP_REMAP), KTAB_TABLE_WRITE, ktabsize::IP_REMAP),
              remapMessage(2,
                           {{1, 16, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}},
                            {3, 2, {10, 0, 0, 0}, {10, 1, 0, 0}, {255, 255, 0, 0}}},
                           false, KTAB_TABLE_WRITE));
}

struct FirmwareCase {
    uint8_t dspFirmware;  // version in the high nibble, revision in the low
    uint16_t enable;      // the enable word a file with source remapping gives
    const char* table;    // how the saved file opens the rules
};

std::string firmwareName(const FirmwareCase& c) {
    return "Firmware" + std::to_string(c.dspFirmware >> 4) + "_" + std::to_string(c.dspFirmware & 15);
}

void PrintTo(const FirmwareCase& c, std::ostream* os) {
    *os << "DSP firmware " << (c.dspFirmware >> 4) << "." << (c.dspFirmware & 15);
}

class K83M29SourceRemapNet : public K83ConfigFile, public ::testing::WithParamInterface<FirmwareCase> {};

// Only firmware from 2.10 on has multicast source remapping: older firmware never gets enable
// word 2 from a file and saves none.
TEST_P(K83M29SourceRemapNet, RemapSourceIPOnlyWhereTheFirmwareHasIt) {
    std::unique_ptr<SimulatedK83M29Receiver> sim = startK83M29();
    sim->update([](K83M29State& s) { s.dspFirmware = GetParam().dspFirmware; });
    writeFile(path("all.xml"),
              configFile("K83M29_CONFIG", SAME_NETWORK,
                         "    <TRANSPORT_STREAM PIDS=\"ALL\"><DESTINATION IPAddress=\"239.8.8.8\" Port=\"8000\" />"
                         "<PID Number=\"100\" Processing=\"MPE\" /></TRANSPORT_STREAM>\n",
                         "    <IP_REMAP_TABLE Enabled=\"true\" RemapSourceIP=\"true\">\n"
                         "      <IP_Remap_Rule Original_IP=\"239.2.2.2\" New_IP=\"239.3.3.3\" Mask=\"255.255.255.255\" "
                         "TTL=\"16\" Action=\"Forward\" />\n"
                         "    </IP_REMAP_TABLE>\n"));
    TaviResult loaded = run(*sim, {"-load", path("all.xml")});
    ASSERT_TRUE(loggedIn(loaded));
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out, LOADED + END_OF_RUN);
    const std::vector<SimDatagram> datagrams = sim->datagrams();
    // The whole stream to the file's destination; a PID entry in such a file is still taken.
    EXPECT_EQ(theMessage(onPort(datagrams, ktabport::PID), KTAB_TABLE_WRITE, krowsize::PID),
              krowPidMessage(2, {239, 8, 8, 8}, 8000, {100}));
    EXPECT_EQ(theMessage(onPort(datagrams, ktabport::IP_REMAP), KTAB_TABLE_WRITE, ktabsize::IP_REMAP),
              remapMessage(GetParam().enable, {{2, 16, {239, 2, 2, 2}, {239, 3, 3, 3}, {255, 255, 255, 255}}}, false,
                           KTAB_TABLE_WRITE));

    TaviResult saved = run(*sim, {"-save", path("saved.xml")});
    EXPECT_EQ(saved.status, 0) << saved.err;
    const std::string content = contentOf(readFile(path("saved.xml")));
    EXPECT_EQ(content.substr(0, content.find("            <IP_Remap_Rule")),
              std::string("    <CONTENT>\n"
                          "        <TRANSPORT_STREAM PIDS=\"ALL\">\n"
                          "            <DESTINATION IPAddress=\"239.8.8.8\" Port=\"8000\" />\n"
                          "        </TRANSPORT_STREAM>\n") +
                  GetParam().table + "\n");
}

INSTANTIATE_TEST_SUITE_P(Firmware, K83M29SourceRemapNet,
                         ::testing::ValuesIn(std::vector<FirmwareCase>{FirmwareCase{0x2A, 2, "        <IP_REMAP_TABLE Enabled=\"true\" RemapSourceIP=\"true\">"},
                                           FirmwareCase{0x29, 1, "        <IP_REMAP_TABLE Enabled=\"true\">"}}),
                         namedBy(firmwareName));

TEST_F(K83ConfigFileNet, AK83BaseFileIsRefusedByTheK83M29AndNothingIsSent) {
    std::unique_ptr<SimulatedK83M29Receiver> sim = startK83M29();
    sim->update(fillK83M29);
    writeFile(path("k83m41.xml"), configFile("K83M41_CONFIG", SAME_NETWORK, PROGRAM_STREAM));
    TaviResult result = run(*sim, {"-load", path("k83m41.xml")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, LOAD_FAILED + END_OF_RUN);
    const std::vector<SimDatagram> datagrams = sim->datagrams();
    for (uint16_t port : {ktabport::PID, ktabport::IP_REMAP}) {
        EXPECT_TRUE(messagesWith(onPort(datagrams, port), KTAB_TABLE_WRITE).empty()) << port;
    }
    EXPECT_TRUE(sim->received(ktabport::RF).empty());
    EXPECT_TRUE(sim->received(ktabport::NETWORK).empty());
    EXPECT_EQ(sim->snapshot().pids[0], 100);
}

}  // namespace
