// The K83Base lists against the simulated receiver on the scripted network: the forwarding
// list in both forms, the remapping rules in both layouts, the programs' information, their
// names and the guide from the SDT, each byte for byte as the receiver took it and as the
// library stored it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "K83SimSdt.h"
#include "K83TestModel.h"
#include "ScriptedNetwork.h"
#include "support/FaultMatrix.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace faultmatrix;

// Drives the model's list handling through whole round trips and checks it from three sides: the
// datagrams on the command port, the simulated receiver's state, and the library's CURRENT and
// PENDING copies. start() sets the receiver's state, attaches it, builds the model from its
// discovery reply, then connects and logs in. Tests then read the settings back, change pending
// values, and apply them; an acknowledged write becomes current. The read-back must come before a
// list write, because the list is sent whole. Tests clear the recorded datagrams between phases so
// that a check sees just its own traffic.
const char* const PASSWORD = "secret";

class K83Lists : public ::testing::Test {
protected:
    void TearDown() override {
        model.reset();
        EXPECT_EQ(net.openSockets(), 0u) << "the model left a socket open";
    }

    // Started with its state as change leaves it, logged in, nothing read back yet.
    void start(const std::string& name, const std::function<void(K83SimState&)>& change = {}) {
        K83SimConfig config;
        config.model = name;
        config.password = PASSWORD;
        sim = std::make_unique<SimulatedK83Receiver>(config);
        if (change) {
            // The state is changed before the receiver attaches and replies, so the model never
            // meets the default one. An empty function counts as false and leaves the defaults.
            sim->update(change);
        }
        ASSERT_TRUE(sim->attach(net)) << sim->error();
        reply = sim->discoveryReplyNow();
        reply.resize(STATUS_PACKET_SIZE);
        // Some tests call start() once per case; this assignment then destroys the previous case's
        // model.
        model = openK83(name, reply.data(), sim->address());
        ASSERT_NE(model, nullptr);
        QUELO_ERRORS error = Q_ERROR_SUCCESS;
        ASSERT_TRUE(r().connect(4000, error, false));
        ASSERT_TRUE(r().login(PASSWORD));
        // Drops the connect and login traffic, so opcodes() begins with the test's own first
        // request.
        sim->clearDatagrams();
    }

    K83Base& r() { return model->receiver(); }
    std::string entry(ReceiverParameter p, int i, ParameterSet set = CURRENT) {
        return r().getIndexedParameter(p, i, set).getM_value();
    }
    // Lists the opcodes in order of arrival, duplicates included, so a test can check order and
    // number of requests together.
    std::vector<uint16_t> opcodes() const {
        std::vector<uint16_t> all;
        for (const SimDatagram& d : sim->received(sim->commandPort())) {
            // The opcode is the first two bytes, high byte first: 80 0E gives 0x800E. A datagram
            // too short for one is listed as 0 instead of being dropped, so it still spoils a
            // comparison.
            all.push_back(d.bytes.size() >= 2 ? static_cast<uint16_t>(d.bytes[0] << 8 | d.bytes[1]) : 0);
        }
        return all;
    }
    // Later matches overwrite earlier ones, so the last one remains. No match gives an empty
    // vector, which the callers' size checks catch before they index it.
    Bytes lastOf(uint16_t opcode) const {
        Bytes found;
        for (const SimDatagram& d : sim->received(sim->commandPort())) {
            if (d.bytes.size() >= 2 && (d.bytes[0] << 8 | d.bytes[1]) == opcode) {
                found = d.bytes;
            }
        }
        return found;
    }

    // The network outlives the simulator and the model, as members are destroyed in reverse order.
    ScriptedNetwork net;
    std::unique_ptr<SimulatedK83Receiver> sim;
    std::vector<unsigned char> reply;
    std::unique_ptr<OpenK83> model;
};

void videoList(K83SimState& s) {
    // Mode 3 is forward-all without null packets; it reads back as FORWARD_ALL_FLAG 1 and
    // FORWARD_NULLS_FLAG 0.
    s.forwarding.mode = 3;
    s.forwarding.ip = {239, 1, 2, 3};
    s.forwarding.port = 5000;
    // The fields run type, options, number, address, port, TTL, PIDs. The number 40000 would turn
    // negative in a signed 16-bit value, and 8191 is the highest PID there is, placed in the last
    // slot to show that all eight are read.
    s.forwarding.entries[0] = {130, 0x00A1, 40000, {239, 0, 0, 1}, 1234, 0, {100, 101, 0, 0, 0, 0, 0, 8191}};
    s.forwarding.entries[1] = {131, 0, 7, {}, 0, 1, {}};
    s.forwarding.entries[2] = {5, 0xFFFF, 9, {}, 0, 9, {}};  // an unknown type reads as a free entry
    s.programInfo[40000] = K83SimProgramInfo{};
    s.programInfo[40000].pmtPid = 32;
    s.programInfo[40000].audioPids[1] = 0x44;
    // Three letters and a type byte: this slot reads as "eng" with audio type 3. The next one has
    // a zero third letter and must end as "de".
    s.programInfo[40000].languages[1] = {'e', 'n', 'g', 3};
    s.programInfo[40000].languages[2] = {'d', 'e', 0, 1};
    // The fourth byte is no part of the language, so the value must stop at "fra".
    s.programInfo[40000].teletextLanguage = {'f', 'r', 'a', 'x'};
    s.programInfo[7] = K83SimProgramInfo{};
    s.programInfo[7].pmtPid = 64;
    // Program 40000 stands before 3, so the guide has to be sorted to pass. Program 3 is not in
    // the forwarding list and can show up in the guide alone.
    s.sdt = {K83SimSdt::section(0, 0, {{40000, 1, "Prov", "News", true}, {3, 2, "P", "Three", false}})};
}

// The read-back asks in order for network, RF, rules and list, then each program's information
// and the SDT; every list entry lands in both copies.
TEST_F(K83Lists, ReadBackTakesListProgramsAndNames) {
    start("K83M41", videoList);
    ASSERT_TRUE(r().readCurrentSettings());
    // 0x8005 appears twice, once for each entry in use; the entry of unknown type is read as free
    // and costs no request.
    EXPECT_EQ(opcodes(), (std::vector<uint16_t>{0x800E, 0x800D, 0x800A, 0x8007, 0x8005, 0x8005, 0x8008}));
    EXPECT_EQ(entry(VPROGRAM_NUMBER, 0), "40000");
    EXPECT_EQ(entry(VPROGRAM_TYPE, 0), "130");
    EXPECT_EQ(entry(VPROGRAM_ALL_AUDIO_FLAG, 0), "1");
    EXPECT_EQ(entry(VPROGRAM_CAT_FLAG, 0), "1");
    EXPECT_EQ(entry(VPROGRAM_TDT_FLAG, 0), "1");
    EXPECT_EQ(entry(VPROGRAM_NIT_FLAG, 0), "0");
    EXPECT_EQ(entry(VPROGRAM_TELETEXT_FLAG, 0), "0");
    EXPECT_EQ(entry(VPROGRAM_DESTINATION_IP, 0), "239.0.0.1");
    EXPECT_EQ(entry(VPROGRAM_DESTINATION_TTL, 0), "4") << "TTL 0 reads as 4";
    EXPECT_EQ(entry(VPROGRAM_DESTINATION_TTL, 1), "1");
    EXPECT_EQ(entry(VPROGRAM_TYPE, 2), "0");
    EXPECT_EQ(r().getDblIndexedParameter(VPROGRAM_PID, 0, 7, CURRENT).getM_value(), "8191");
    EXPECT_EQ(r().getParameter(FORWARD_ALL_FLAG, CURRENT).getM_value(), "1");
    EXPECT_EQ(r().getParameter(FORWARD_NULLS_FLAG, CURRENT).getM_value(), "0");
    EXPECT_EQ(r().getParameter(STREAM_DESTINATION_IP, PENDING).asString(), "239.1.2.3");
    EXPECT_FALSE(model->isDirty(VPROGRAM_NUMBER));
    for (ReceiverParameter p : {VPROGRAM_NUMBER, VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_TTL}) {
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(entry(p, i, PENDING), entry(p, i)) << p << " " << i;
        }
    }
    EXPECT_EQ(entry(PMT_PID, 0), "32");
    EXPECT_EQ(entry(PMT_PID, 1), "64");
    // The receiver holds 0x44, which is 68 in decimal.
    EXPECT_EQ(r().getDblIndexedParameter(AUDIO_PID, 0, 1, CURRENT).getM_value(), "68");
    EXPECT_EQ(r().getDblIndexedParameter(AUDIO_PID_LANGUAGE, 0, 1, CURRENT).getM_value(), "eng");
    EXPECT_EQ(r().getDblIndexedParameter(AUDIO_PID_LANGUAGE, 0, 2, CURRENT).getM_value(), "de");
    EXPECT_EQ(r().getDblIndexedParameter(AUDIO_TYPE, 0, 1, CURRENT).getM_value(), "3");
    EXPECT_EQ(entry(TELETEXT_PID_LANGUAGE, 0), "fra");
    EXPECT_EQ(entry(PROGRAM_NAME, 0), "Prov - News (CA)");
    EXPECT_EQ(entry(PROGRAM_GUIDE_PROGRAM_NUMBER, 0), "3") << "sorted";
    EXPECT_EQ(entry(PROGRAM_GUIDE_PROGRAM_NAME, 0), "P - Three");
    EXPECT_EQ(entry(PROGRAM_GUIDE_PROGRAM_NUMBER, 1), "40000");
    EXPECT_EQ(entry(PROGRAM_GUIDE_PROGRAM_TYPE, 1), "1");
    // Number 0 marks the end of the guide: the SDT names two programs, so the third entry is
    // empty.
    EXPECT_EQ(entry(PROGRAM_GUIDE_PROGRAM_NUMBER, 2), "0");
}

// The list goes out whole: mode and stream destination, then each entry from its pending
// copies; a numbered entry without a type goes as a program, a typed one without a number as
// a free entry; the acknowledged list is current.
TEST_F(K83Lists, ListGoesOutWholeWithTypedEntries) {
    start("K83M41", videoList);
    ASSERT_TRUE(r().readCurrentSettings());
    sim->clearDatagrams();
    ASSERT_TRUE(r().setIndexedParameter(VPROGRAM_NUMBER, 3, "700"));
    ASSERT_TRUE(r().setIndexedParameter(VPROGRAM_DESTINATION_IP, 3, "10.1.2.3"));
    // The port decides the type of an entry that has none: with port 4000 entry 3 goes out as type
    // 130, while entry 4, without a port, becomes 131.
    ASSERT_TRUE(r().setIndexedParameter(VPROGRAM_DESTINATION_PORT, 3, "4000"));
    ASSERT_TRUE(r().setIndexedParameter(VPROGRAM_NUMBER, 4, "701"));
    ASSERT_TRUE(r().setIndexedParameter(VPROGRAM_NUMBER, 1, "0"));  // type 131 stays behind
    ASSERT_TRUE(r().setIndexedParameter(VPROGRAM_DESTINATION_IP, 5, "not an address"));
    // Forward-all is already set, so adding nulls changes the mode from 3 to 2.
    ASSERT_TRUE(r().setParameter(FORWARD_NULLS_FLAG, "1"));
    ASSERT_TRUE(r().apply(ALL_PARAMETERS));
    Bytes sent = lastOf(0x8006);
    ASSERT_EQ(sent.size(), 512u);
    EXPECT_EQ(sent[2] << 8 | sent[3], 2) << "forward all with nulls";
    K83SimState s = sim->snapshot();
    EXPECT_EQ(s.forwarding.ip, (SimAddress{239, 1, 2, 3}));
    EXPECT_EQ(s.forwarding.port, 5000);
    EXPECT_EQ(s.forwarding.entries[0].options, 0x00A1);
    EXPECT_EQ(s.forwarding.entries[0].number, 40000);
    EXPECT_EQ(s.forwarding.entries[0].pids[7], 8191);
    // The receiver held TTL 0. The library read that as 4, and sending the whole list writes the 4
    // back.
    EXPECT_EQ(s.forwarding.entries[0].ttl, 4);
    EXPECT_EQ(s.forwarding.entries[3].type, 130);
    EXPECT_EQ(s.forwarding.entries[3].ip, (SimAddress{10, 1, 2, 3}));
    EXPECT_EQ(s.forwarding.entries[4].type, 131) << "no port: a data program";
    EXPECT_EQ(s.forwarding.entries[1].type, 0);
    EXPECT_EQ(s.forwarding.entries[5].ip, (SimAddress{0, 0, 0, 0}));
    // The type worked out while sending is stored too, so the current copy agrees with what the
    // receiver now holds.
    EXPECT_EQ(entry(VPROGRAM_TYPE, 4), "131");
    EXPECT_EQ(entry(VPROGRAM_NUMBER, 3), "700");
    EXPECT_FALSE(model->isDirty(VPROGRAM_NUMBER));
    sim->clearDatagrams();
    EXPECT_TRUE(r().apply(ALL_PARAMETERS));
    EXPECT_TRUE(opcodes().empty()) << "nothing dirty, nothing sent";
}

// Entries never read back are not sent over the receiver's own.
TEST_F(K83Lists, NoListMessageBeforeTheListIsKnown) {
    start("K83M41", videoList);
    ASSERT_TRUE(r().setIndexedParameter(VPROGRAM_NUMBER, 3, "700"));
    // The number was accepted as pending, but apply fails without sending, because the other
    // entries are still unknown and the message would overwrite them.
    EXPECT_FALSE(r().apply(ALL_PARAMETERS));
    EXPECT_TRUE(opcodes().empty());
    EXPECT_EQ(sim->snapshot().forwarding.written, 0);
}

// The PID-list models send their PIDs as MPE entries (8191 as a free one) and nothing else;
// the acknowledged PIDs are current.
TEST_F(K83Lists, PidListModelsSendAndReadPids) {
    start("K83M33", [](K83SimState& s) {
        s.forwarding.entries[0] = {128, 0, 100, {}, 0, 0, {}};
        // Type 130 is no MPE entry, so this slot reads as the free PID 8191 and not as 200.
        s.forwarding.entries[1] = {130, 0, 200, {}, 0, 0, {}};
    });
    ASSERT_TRUE(r().readCurrentSettings());
    // The read-back stops after the list: with no video programs there is no program information
    // or SDT to ask for.
    EXPECT_EQ(opcodes(), (std::vector<uint16_t>{0x800E, 0x800D, 0x800A, 0x8007}));
    EXPECT_EQ(entry(PID, 0), "100");
    EXPECT_EQ(entry(PID, 1), "8191");
    EXPECT_EQ(entry(PID, 2, PENDING), "8191");
    ASSERT_TRUE(r().setIndexedParameter(PID, 2, "300"));
    // Setting 8191 frees the slot, which then goes out as type 0 with the number 8191.
    ASSERT_TRUE(r().setIndexedParameter(PID, 0, "8191"));
    ASSERT_TRUE(r().apply(ALL_PARAMETERS));
    K83SimState s = sim->snapshot();
    EXPECT_EQ(s.forwarding.mode, 1);
    EXPECT_EQ(s.forwarding.entries[0].type, 0);
    EXPECT_EQ(s.forwarding.entries[0].number, 8191);
    EXPECT_EQ(s.forwarding.entries[2].type, 128);
    EXPECT_EQ(s.forwarding.entries[2].number, 300);
    EXPECT_EQ(s.forwarding.entries[2].ip, (SimAddress{}));
    EXPECT_EQ(entry(PID, 2), "300");
    // Slots 0 and 1 are free and slot 2 holds 300, which leaves one PID.
    EXPECT_EQ(r().getParameter(PID_COUNT, CURRENT).asString(), "1");
}

// The 16-byte rules with multicast source remapping, and the 26-byte rules with ports and
// gateways, each read into both copies and written back field by field.
TEST_F(K83Lists, RemapRulesInBothLayouts) {
    for (const char* name : {"K83M41", "K83M36"}) {
        SCOPED_TRACE(name);
        const bool wide = std::string(name) == "K83M36";
        start(name, [](K83SimState& s) {
            // Enable 2 means remapping with multicast source remapping. The narrow model shows
            // both flags and sends 2 back; the wide one has no such parameter, reads plain enabled
            // and sends 1.
            s.remap.enable = 2;
            // TTL 300 does not fit in one byte and port 39316 does not fit in a signed 16-bit
            // value, so a field read too narrow or with a sign would show.
            s.remap.rules[0] = {3, 300, {10, 1, 2, 3}, {10, 9, 9, 9}, {255, 255, 0, 0}, {10, 0, 0, 1}, 39316, 7, 1};
            s.remap.rules[1] = {7, 1, {}, {}, {}, {}, 0, 0, 0};
        });
        ASSERT_TRUE(r().readCurrentSettings());
        EXPECT_EQ(r().getParameter(IP_REMAP_ENABLE, CURRENT).getM_value(), "1");
        EXPECT_EQ(r().getParameter(MCAST_SOURCE_REMAP, CURRENT).getM_value(), wide ? "" : "1");
        EXPECT_EQ(entry(ORIGINAL_IP, 0), "10.1.2.3");
        EXPECT_EQ(entry(IP_REMAP_TTL, 0, PENDING), "300");
        // The unknown action is kept as read and is replaced by 0 when the rules are sent.
        EXPECT_EQ(entry(IP_REMAP_ACTION, 1), "7");
        EXPECT_EQ(entry(ORIGINAL_PORT, 0), wide ? "39316" : "");
        ASSERT_TRUE(r().setIndexedParameter(NEW_IP, 2, "192.168.1.2"));
        ASSERT_TRUE(r().apply(ALL_PARAMETERS));
        Bytes sent = lastOf(0x8009);
        // The sizes differ by 160 bytes: 16 rules, each 10 bytes longer in the wide layout (26
        // against 16). The other 26 bytes are the same size in both.
        ASSERT_EQ(sent.size(), wide ? 442u : 282u);
        EXPECT_EQ(sent[2] << 8 | sent[3], wide ? 1 : 2);
        K83SimState s = sim->snapshot();
        EXPECT_EQ(s.remap.rules[0].action, 3);
        EXPECT_EQ(s.remap.rules[0].ttl, 300);
        EXPECT_EQ(s.remap.rules[1].action, 0) << "an unknown action goes back as no rule";
        EXPECT_EQ(s.remap.rules[2].replacement, (SimAddress{192, 168, 1, 2}));
        // The narrow layout has no room for ports or gateways, so after its write the receiver
        // holds zeros there.
        EXPECT_EQ(s.remap.rules[0].originalPort, wide ? 39316 : 0);
        EXPECT_EQ(s.remap.rules[0].gateway, wide ? (SimAddress{10, 0, 0, 1}) : SimAddress{});
        EXPECT_EQ(entry(NEW_IP, 2), "192.168.1.2");
        EXPECT_FALSE(model->isDirty(NEW_IP));
    }
}

// Each program's information comes from a zeroed buffer, and a short reply changes only the
// fields it wholly holds.
TEST_F(K83Lists, ShortProgramInformationKeepsWhatItDoesNotHold) {
    start("K83M41", videoList);
    ASSERT_TRUE(r().readCurrentSettings());
    // Fixes the starting value, so that the same 0 after the short reply proves that 99 was not
    // taken.
    EXPECT_EQ(entry(PCR_PID, 0), "0");
    sim->update([](K83SimState& s) {
        s.programInfo[40000].pmtPid = 33;
        s.programInfo[40000].pcrPid = 99;
        // Bytes 0 to 18 arrive. The PMT PID lies wholly inside and changes to 33; the PCR PID
        // lacks its last byte and stays as it was.
        s.programInfo[40000].length = 19;  // PCR PID would end at byte 20
        s.programInfo[7].length = 0;
    });
    const Outcome read = timed([&] { return r().readStreamInfo(); });
    // The walk reports success even though one of the two programs went unanswered.
    ASSERT_TRUE(read.succeeded);
    EXPECT_EQ(read.tookMs, CONFIG_EXCHANGE.ms) << "the unanswered program's four tries";
    EXPECT_EQ(entry(PMT_PID, 0), "33");
    EXPECT_EQ(entry(PCR_PID, 0), "0");
    EXPECT_EQ(r().getDblIndexedParameter(AUDIO_PID_LANGUAGE, 0, 1, CURRENT).getM_value(), "eng");
    EXPECT_EQ(entry(PMT_PID, 1), "64") << "an empty reply is none";
}

// One SDT to serve and what must come of it: how many section requests the receiver sees, and
// which program numbers the guide lists. A false result merely lifts the demand that the read-back
// succeed; the other checks still apply.
struct SdtCase {
    const char* name;
    std::vector<Bytes> sections;
    size_t requests;
    bool result;
    std::vector<std::string> guide;  // the numbers, sorted
};

// The walk over the SDT: sections in order, and hostile ones that end a section or the walk
// without a read past what arrived.
TEST_F(K83Lists, SdtSectionsNameTheProgramsAndFillTheGuide) {
    Bytes longName = K83SimSdt::section(0, 0, {{5, 1, "A", std::string(200, 'n'), false}});
    Bytes pastLoop = K83SimSdt::section(0, 0, {{6, 1, "B", "b", false}, {7, 1, "C", "c", false}});
    // The first service starts at byte 27, and its byte 4 is the low byte of its descriptor
    // length. As 255 bytes run past the section, the walk cannot find where the second service
    // begins, so neither program reaches the guide.
    pastLoop[27 + 4] = 0xFF;  // the first service's descriptors claim 255 bytes
    Bytes length5 = K83SimSdt::section(0, 0, {{8, 1, "D", "d", false}});
    length5[10] = 0;
    // Bytes 10 and 11 are the section's length, high byte first, so it now claims 5 bytes, too few
    // for a service.
    length5[11] = 5;
    Bytes section300 = K83SimSdt::section(0, 0, {{9, 1, "E", "e", false}});
    section300[14] = 0x01;
    // Together with the byte before it this makes 0x012C, which is 300.
    section300[15] = 0x2C;
    // A hex escape takes in every hex digit that follows it, so the characters after these escapes
    // must not be hex digits; '[', 'x' and 'y' are not. The second service carries no descriptor,
    // hence its empty names.
    Bytes control = K83SimSdt::section(0, 0, {{10, 1, "P\x1b[2J", "N\x07x\x90y", false}, {2, 0, "", "", false, false}});
    const SdtCase cases[] = {
        {"three sections", {K83SimSdt::section(0, 2, {{30, 1, "P", "c", false}}),
                            K83SimSdt::section(1, 2, {{10, 2, "P", "a", false}}),
                            K83SimSdt::section(2, 2, {{20, 1, "P", "b", false}})},
         3, true, {"10", "20", "30"}},
        {"a name of 200 characters is cut at 127", {longName}, 1, true, {"5"}},
        {"descriptors past the loop end the section", {pastLoop}, 1, true, {}},
        {"length 5 holds no service", {length5}, 1, true, {}},
        {"section 300 is no table", {section300}, 1, false, {}},
        {"control characters never reach a name", {control}, 1, true, {"2", "10"}},
    };
    for (const SdtCase& c : cases) {
        SCOPED_TRACE(c.name);
        start("K83M41", [&](K83SimState& s) {
            // Forwards program 10, which the control-character case names; the check of
            // PROGRAM_NAME after the loop relies on it.
            s.forwarding.entries[0] = {131, 0, 10, {}, 0, 0, {}};
            s.programInfo[10] = K83SimProgramInfo{};
            s.sdt = c.sections;
        });
        ASSERT_TRUE(r().readCurrentSettings() || !c.result);
        EXPECT_EQ(sim->snapshot().sdtRequests, static_cast<int>(c.requests));
        for (size_t g = 0; g < c.guide.size(); ++g) {
            EXPECT_EQ(entry(PROGRAM_GUIDE_PROGRAM_NUMBER, static_cast<int>(g)), c.guide[g]) << g;
        }
        // The entry after the expected ones must be empty, which also covers the cases where the
        // guide holds nothing.
        EXPECT_EQ(entry(PROGRAM_GUIDE_PROGRAM_NUMBER, static_cast<int>(c.guide.size())), "0");
    }
    // These last checks look at the model left by the final case, so the control-character case
    // has to stay last in the table.
    EXPECT_EQ(entry(PROGRAM_NAME, 0), "P[2J - Nxy") << "no escape, no bell, no byte above 0x7F";
    // Program 2 sorts before 10; with no provider and no name, just the separator is left.
    EXPECT_EQ(entry(PROGRAM_GUIDE_PROGRAM_NAME, 0), " - ");
    EXPECT_EQ(entry(PROGRAM_GUIDE_PROGRAM_TYPE, 0), "0") << "no service descriptor, type 0";
}

TEST_F(K83Lists, LongNamesAreCut) {
    start("K83M41", [](K83SimState& s) {
        s.forwarding.entries[0] = {131, 0, 5, {}, 0, 0, {}};
        s.programInfo[5] = K83SimProgramInfo{};
        s.sdt = {K83SimSdt::section(0, 0, {{5, 1, "A", std::string(200, 'n'), false}})};
    });
    ASSERT_TRUE(r().readCurrentSettings());
    // The limit applies to the service name alone: "A - " comes on top, so the stored text has 4 +
    // 127 = 131 characters.
    EXPECT_EQ(entry(PROGRAM_NAME, 0), "A - " + std::string(127, 'n'));
}

}  // namespace
