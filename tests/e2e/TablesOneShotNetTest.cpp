/*
 * Runs tavi's table switches against simulated receivers and checks three things: the text
 * printed, the table the receiver ends up with, and the write messages it took on the way. The
 * helpers at the top decode recorded datagrams, so a test can tell how many writes a command cost
 * and what each slot held. A small template pairs a simulator type with a model name, because
 * support for a list depends on the model. Tests that make several runs on one receiver build on
 * the tables the earlier run left, and clear the recorded datagrams when they count again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "SimulatedK41M09Receiver.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "support/OneShotFailures.h"
#include "support/TaviRun.h"

namespace {

const char* const PASSWORD = "secret";
const uint16_t TABLE_WRITE = 2;
// PID 0x1FFF marks an unused slot; a deleted or unmapped PID leaves this word behind.
const uint16_t FREE_PID_WORD = 0x1FFF;
// Set on top of the PID for MPE entries, so PID 100 (0x64) is stored as 0x2064. Raw forwarded PIDs
// are stored without it.
const uint16_t MPE_BIT = 0x2000;
const size_t PID_ROUTES = 32;

// Reads a big-endian 16-bit value: the bytes 0x20 0x64 give 0x2064. An offset that runs past the
// end gives 0xFFFF, which equals neither TABLE_WRITE nor FREE_PID_WORD, so a short message fails a
// comparison instead of being read out of bounds.
uint16_t word(const std::vector<uint8_t>& bytes, size_t offset) {
    return offset + 1 < bytes.size() ? static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]) : 0xFFFF;
}

// The table writes a port took, in order.
std::vector<std::vector<uint8_t>> tableWrites(const SimulatedReceiver& sim, uint16_t port) {
    std::vector<std::vector<uint8_t>> writes;
    for (const SimDatagram& d : sim.received(port)) {
        // The leading word tells writes from the other requests on the same port. A repeated try
        // is a datagram of its own and is counted again.
        if (word(d.bytes, 0) == TABLE_WRITE) {
            writes.push_back(d.bytes);
        }
    }
    return writes;
}

// The message opens with its two-byte type, followed by 32 routes of four bytes: the PID word,
// then the destination mask. Route 2 therefore has its PID word at offset 10 and its mask at 12.
std::vector<uint16_t> pidWords(const std::vector<uint8_t>& pidMessage) {
    std::vector<uint16_t> words;
    for (size_t i = 0; i < PID_ROUTES; ++i) {
        words.push_back(word(pidMessage, 2 + 4 * i));
    }
    return words;
}

// Fills up to the 32 slots pidWords() returns, so a comparison also proves that the slots after
// the listed ones are free.
std::vector<uint16_t> withFreeRest(std::vector<uint16_t> first) {
    first.resize(PID_ROUTES, FREE_PID_WORD);
    return first;
}

// Includes the polls made during login, so the number is meaningful only when compared with that
// of another run.
size_t statusRequests(const SimulatedReceiver& sim) {
    return sim.received(ktabport::STATUS_POLL).size();
}

// Not a gtest fixture: each test builds its own with the model it needs, and TEST uses the same
// name merely as a suite label. It owns the simulator, which tests reach through sim to set state
// and read back tables.
template <class Sim>
class TablesOneShotNet {
public:
    explicit TablesOneShotNet(const char* model) {
        KTabSimConfig config;
        config.model = KTabSimModel::byName(model);
        config.password = PASSWORD;
        sim.reset(new Sim(config));
    }

    // Returns bool because gtest's ASSERT macros cannot be used in a function that returns a
    // value; the caller asserts on the result. The second check runs only if the simulator
    // started.
    bool started() { return sim->start() && factoryBuilds(*sim); }

    TaviResult run(std::vector<std::string> switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return runTavi(arguments);
    }

    std::unique_ptr<Sim> sim;
};

using K62Run = TablesOneShotNet<SimulatedK62Receiver>;
using K41TabRun = TablesOneShotNet<SimulatedK41TabReceiver>;

TEST(TablesOneShotNet, MPEPIDsAreAppliedOneAtATimeAndShownSorted) {
    K62Run r("K62M20");
    ASSERT_TRUE(r.started()) << r.sim->error();
    // The PIDs are given out of order to separate the two orders: slots fill as the PIDs were
    // given (0x2064, 0x212C, 0x20C8), while -shpid lists 100, 200, 300.
    TaviResult result = r.run({"-add", "100", "300", "200", "-shpid"});
    EXPECT_EQ(result.out,
              "PID list saved successfully.\nPID list saved successfully.\nPID list saved successfully.\n"
              "\n\tMPE PIDs being processed:\t100\t200\t300\n\n\tPIDs being forwarded raw:\n" +
                  END_OF_RUN);
    EXPECT_EQ(result.status, 0);
    std::vector<std::vector<uint8_t>> writes = tableWrites(*r.sim, ktabport::PID);
    // One write per PID, each carrying the whole table so far: the first holds 100 alone, the
    // third all three.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[2].size(), 248u);
    EXPECT_EQ(pidWords(writes[2]), withFreeRest({0x2064, 0x212C, 0x20C8}));
    EXPECT_EQ(pidWords(writes[0]), withFreeRest({0x2064}));
}

TEST(TablesOneShotNet, MPEPIDsBeyondTheFirstSixAreShownFivePerLineAndRawOnesApart) {
    K41TabRun r("K41M13");
    ASSERT_TRUE(r.started()) << r.sim->error();
    r.sim->updateTables([](KTabState& s) {
        // Slot order differs from numeric order, so PID 6 sits in slot 2. Once it is deleted six
        // MPE PIDs remain, and the display puts 1 to 5 on one line and 7 on the next.
        const uint16_t mpe[] = {7, 1, 6, 5, 4, 3, 2};
        for (size_t i = 0; i < 7; ++i) {
            s.pidRoutes[i].pidWord = MPE_BIT | mpe[i];
        }
        // A raw route: 40000 & 0x1FFF is 7232, with no MPE bit, and mask 0x8000 points to
        // destination 0. It has to survive the deletion, because a write sends back the whole
        // table.
        s.pidRoutes[7] = {40000 & 0x1FFF, 0x8000};
        s.destinations[0] = {{239, 1, 1, 1}, 40000};
    });
    TaviResult result = r.run({"-del", "6", "7000", "-shpid"});
    EXPECT_EQ(result.out,
              "\nRemoved pid 6\n"
              "\nCould not remove pid 7000\n"
              "\n\tMPE PIDs being processed:\t1\t2\t3\t4\t5\n\t\t\t\t\t7\n"
              "\n\tPIDs being forwarded raw:\t7232\n" +
                  END_OF_RUN);
    std::vector<std::vector<uint8_t>> writes = tableWrites(*r.sim, ktabport::PID);
    // PID 7000 is not in the list, so it is reported without a write; the single write is the one
    // that removes PID 6.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(word(writes[0], 2 + 4 * 2), FREE_PID_WORD);
    EXPECT_EQ(word(writes[0], 2 + 4 * 7), 7232);
    EXPECT_EQ(word(writes[0], 4 + 4 * 7), 0x8000);
}

TEST(TablesOneShotNet, MapAndUnmapCompareTheAddressInItsCanonicalForm) {
    K62Run r("K62M20");
    ASSERT_TRUE(r.started()) << r.sim->error();
    // The address has a zero-padded part, the port is hexadecimal (0x4D2 is 1234) and zz is no
    // number. The bad value costs a message and exit status 1, but 257 after it is still mapped.
    TaviResult mapped = r.run({"-mpid", "239.001.1.1", "0x4D2", "256", "zz", "257", "-shmap"});
    EXPECT_EQ(mapped.out,
              "PID mapped successfully.\n"
              "Invalid PID value specified for -mpid switch.\n"
              "PID mapped successfully.\n"
              "\n\t   Destination\t\t\t\tPIDs\n\n"
              "\t239.1.1.1:1234         256\t 257\t\n" +
                  END_OF_RUN);
    EXPECT_EQ(mapped.status, 1);
    KTabState kept = r.sim->tables();
    EXPECT_EQ(kept.pidRoutes[0].pidWord, 256);
    // The top bit stands for destination 0. Both PIDs go to the same address and port and are
    // shown on one line.
    EXPECT_EQ(kept.pidRoutes[0].destinationMask, 0x8000);
    EXPECT_EQ(kept.destinations[0].ip, (SimAddress{239, 1, 1, 1}));
    EXPECT_EQ(kept.destinations[0].port, 1234);

    // Pads a different part of the address and gives the port in decimal. The entries are found
    // only if both spellings are reduced to the same address and port.
    TaviResult unmapped = r.run({"-umpid", "239.1.1.001", "1234", "256", "257", "-shmap"});
    EXPECT_EQ(unmapped.out,
              "Map entry successfully removed.\nMap entry successfully removed.\n"
              "\n\t   Destination\t\t\t\tPIDs\n\n" +
                  END_OF_RUN);
    EXPECT_EQ(unmapped.status, 0);
    // kept is a copy taken after the first run, so it has to be read again to see the second.
    kept = r.sim->tables();
    EXPECT_EQ(kept.pidRoutes[0].pidWord, FREE_PID_WORD);
    EXPECT_EQ(kept.pidRoutes[1].pidWord, FREE_PID_WORD);
    // With the last PID of a destination gone, its address and port are cleared too, which frees
    // the entry.
    EXPECT_EQ(kept.destinations[0].port, 0);
    EXPECT_EQ(kept.destinations[0].ip, (SimAddress{0, 0, 0, 0}));
}

// Models without the lists answer the not-available text and are sent no table message.
TEST(TablesOneShotNet, ModelsWithoutTheListsGetNoTableMessage) {
    for (const char* model : {"K62", "K41M10"}) {
        std::unique_ptr<K62Run> k62;
        std::unique_ptr<K41TabRun> k41;
        // Points into whichever runner the branch below creates. Both runners are declared out
        // here so that the receiver outlives the branch and can still be examined.
        SimulatedKTabReceiver* sim = nullptr;
        TaviResult result;
        // Seven commands in one run, each expected to print the not-available text once; a refusal
        // does not stop the ones after it.
        const std::vector<std::string> switches = {"-mpid", "239.1.1.1", "1234", "100", "-shmap", "-addpat", "5",
                                                   "100", "-addcam", "5", "-shcam", "-addvid", "239.1.1.1", "5000",
                                                   "7", "C", "100", "101", "102", "101", "-shvid"};
        // The second character separates the families: K62 has a 6 there and K41M10 a 4.
        if (model[1] == '6') {
            k62.reset(new K62Run(model));
            ASSERT_TRUE(k62->started()) << model;
            sim = k62->sim.get();
            result = k62->run(switches);
        } else {
            k41.reset(new K41TabRun(model));
            ASSERT_TRUE(k41->started()) << model;
            sim = k41->sim.get();
            result = k41->run(switches);
        }
        const std::string notAvailable = "\nCommand not available for this receiver model.\n";
        EXPECT_EQ(result.out, notAvailable + notAvailable + notAvailable + notAvailable + notAvailable +
                                  notAvailable + notAvailable + END_OF_RUN)
            << model;
        EXPECT_EQ(result.status, 1) << model;
        // Only writes are ruled out on the PID port, since the login itself uses that port. The
        // PAT port must have received nothing.
        EXPECT_TRUE(tableWrites(*sim, ktabport::PID).empty()) << model;
        EXPECT_TRUE(sim->received(ktabport::PAT).empty()) << model;
        EXPECT_TRUE(tableWrites(*sim, ktabport::CA_PROGRAM).empty()) << model;
    }
}

TEST(TablesOneShotNet, AClearVideoIsSetUpAndTakenDownWithOnePIDAndOnePATWrite) {
    K62Run r("K62M20");
    ASSERT_TRUE(r.started()) << r.sim->error();
    // PID 101 is given twice but mapped once: four PIDs on the command line give three mappings,
    // and 102 lands in slot 2. The first PID, 100, becomes the program's PMT PID in the PAT.
    TaviResult added = r.run({"-addvid", "239.1.1.1", "5000", "7", "C", "100", "101", "102", "101", "-shvid"});
    EXPECT_EQ(added.out,
              "Program entry added to PAT\n"
              "PID mapped successfully.\nPID mapped successfully.\nPID mapped successfully.\n"
              "Add Video command processed successfully.\n"
              "\nProgram\t  Destination\t\t\t PIDs\t\t       CA   Status\n\n"
              "     7\t239.1.1.1:5000           100   101   102          \tN  N/A  \n" +
                  END_OF_RUN);
    EXPECT_EQ(added.status, 0);
    // The three mappings share one write, unlike -add, which writes after each PID.
    EXPECT_EQ(tableWrites(*r.sim, ktabport::PID).size(), 1u);
    EXPECT_EQ(tableWrites(*r.sim, ktabport::PAT).size(), 1u);
    EXPECT_TRUE(tableWrites(*r.sim, ktabport::CA_PROGRAM).empty());
    KTabState kept = r.sim->tables();
    EXPECT_EQ(kept.pat[0].programNumber, 7);
    EXPECT_EQ(kept.pat[0].pmtPid, 100);
    EXPECT_EQ(kept.pidRoutes[2].pidWord, 102);
    EXPECT_EQ(kept.pidRoutes[2].destinationMask, 0x8000);

    // Drops the recorded datagrams but not the tables: the counts below then cover the deletion
    // alone, which still finds the video added above.
    r.sim->clearDatagrams();
    TaviResult deleted = r.run({"-delvid", "239.1.1.1", "5000", "7"});
    EXPECT_EQ(deleted.out,
              "Map entry successfully removed.\nMap entry successfully removed.\nMap entry successfully removed.\n"
              "Program entry deleted from PAT\n" +
                  END_OF_RUN);
    EXPECT_EQ(deleted.status, 0);
    EXPECT_EQ(tableWrites(*r.sim, ktabport::PID).size(), 1u);
    EXPECT_EQ(tableWrites(*r.sim, ktabport::PAT).size(), 1u);
    kept = r.sim->tables();
    EXPECT_EQ(kept.pat[0].programNumber, 0);
    EXPECT_EQ(kept.pidRoutes[0].pidWord, FREE_PID_WORD);
    EXPECT_EQ(kept.destinations[0].port, 0);
}

// For a scrambled video the CAM step comes before the PAT and PID steps. When it fails the command
// ends there, so neither table is left with half a video.
TEST(TablesOneShotNet, AScrambledVideoOnAModelWithoutACAMStopsAtItsCAMStep) {
    K62Run r("K62M18");
    ASSERT_TRUE(r.started()) << r.sim->error();
    TaviResult result = r.run({"-addvid", "239.1.1.1", "5000", "7", "S", "100", "101", "102", "101"});
    EXPECT_EQ(result.out,
              "\nCommand not available for this receiver model.\n"
              "Error adding program to CAM processing list.\n" +
                  END_OF_RUN);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(tableWrites(*r.sim, ktabport::PID).empty());
    EXPECT_TRUE(tableWrites(*r.sim, ktabport::PAT).empty());
}

TEST(TablesOneShotNet, CAMProgramsAreRangeCheckedKeptOnceAndShownWithTheirStatus) {
    K41TabRun r("K41M13");
    ASSERT_TRUE(r.started()) << r.sim->error();
    // 70000 is above the 16-bit limit, the second 40000 is a duplicate and 9 was never added.
    // 40000 itself is above 32767 and would turn negative if held in a signed 16-bit number.
    TaviResult result = r.run({"-addcam", "70000", "40000", "40000", "-delcam", "9", "-shcam"});
    std::string out = result.out;
    // Cuts the output before the module section, which is checked only in part below. If the
    // heading were missing, find() would return npos, substr() would keep the whole output and the
    // comparison would fail.
    EXPECT_EQ(out.substr(0, out.find("\nConditional Access Module")),
              "\nProgram number 70000 is invalid.  It must be between 1 and 65535.\n"
              "Program number added to CAM processing list.\n"
              "\nProgram number 40000 already in CAM list.\n"
              "\nProgram number 9 not in CAM list.\n");
    EXPECT_NE(out.find("    CA Processed\tStatus\n      Programs\n\n\t40000\t\t"), std::string::npos) << out;
    EXPECT_EQ(result.status, 1);
    std::vector<std::vector<uint8_t>> writes = tableWrites(*r.sim, ktabport::CA_PROGRAM);
    // The refused, repeated and unknown programs cause no write, which leaves the one that added
    // 40000.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(word(writes[0], 2), 40000);
    EXPECT_EQ(r.sim->tables().caPrograms[0], 40000);
}

TEST(TablesOneShotNet, AScrambledVideoShowsItsCAStatusAndTheKeyFlags) {
    K62Run r("K62M23");
    ASSERT_TRUE(r.started()) << r.sim->error();
    r.sim->update([](K62State& s) { s.status.rsaFlag = 1; });
    // Uses a lower-case s, which has to work like the S in the other scrambled test, and five
    // different PIDs, which again share a single PID write.
    TaviResult result = r.run({"-addvid", "239.1.1.1", "5000", "7", "s", "100", "101", "102", "103", "104", "-shvid"});
    const std::string head =
        "Program number added to CAM processing list.\n"
        "Program entry added to PAT\n"
        "PID mapped successfully.\nPID mapped successfully.\nPID mapped successfully.\n"
        "PID mapped successfully.\nPID mapped successfully.\n"
        "Add Video command processed successfully.\n"
        "\nProgram\t  Destination\t\t\t PIDs\t\t       CA   Status\n\n"
        "     7\t239.1.1.1:5000           100   101   102   103   104\tY  ";
    // The output is compared as a head and a tail; the program's CA status text between them is
    // left unchecked.
    ASSERT_EQ(result.out.substr(0, head.size()), head);
    const std::string tail = "\n\n  RSA Key:\tInstalled\n   CS Key: \tMissing\n\n" + END_OF_RUN;
    // Without this check a short output would make the unsigned subtraction below wrap round, and
    // substr() would throw.
    ASSERT_GE(result.out.size(), head.size() + tail.size());
    EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(tableWrites(*r.sim, ktabport::CA_PROGRAM).size(), 1u);
    EXPECT_EQ(tableWrites(*r.sim, ktabport::PAT).size(), 1u);
    EXPECT_EQ(tableWrites(*r.sim, ktabport::PID).size(), 1u);
}

// A write that fails is not sent again with the next one: the next PID goes out alone.
TEST(TablesOneShotNet, AFailedPIDWriteLeavesNothingPending) {
    K62Run r("K62M20");
    ASSERT_TRUE(r.started()) << r.sim->error();
    SimFaultWindow shortAcks;
    shortAcks.port = ktabport::PID;
    shortAcks.from = 4;  // after the login's password check and read-back, and the command's read-back
    // Covers requests 4 to 7, the four tries of the write for PID 100, so that write fails for
    // good. The write for 200 comes after the window and is acknowledged in full.
    shortAcks.count = 4;
    shortAcks.faults.truncateBy = 1;
    r.sim->addFaultWindow(shortAcks);
    TaviResult result = r.run({"-add", "100", "200"});
    EXPECT_EQ(result.out, "\nError saving PID list.\nPID list saved successfully.\n" + END_OF_RUN);
    EXPECT_EQ(result.status, 0);
    std::vector<std::vector<uint8_t>> writes = tableWrites(*r.sim, ktabport::PID);
    // Four tries for PID 100 plus one write for 200. The last has 0x20C8 in slot 0 and nothing
    // else, so the failed PID was dropped from the table before the next was added.
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(pidWords(writes[0]), withFreeRest({0x2064}));
    EXPECT_EQ(pidWords(writes[4]), withFreeRest({0x20C8}));
}

TEST(TablesOneShotNet, AddVideoTestsTheLinkAndRefreshesOnceWhateverItCalls) {
    K62Run r("K62M20");
    ASSERT_TRUE(r.started()) << r.sim->error();
    // Counted only over runs that logged in: failed logins poll alike too.
    ASSERT_TRUE(loggedIn(r.run({"-shmap"})));
    // The baseline is a run with one simple command. Adding or deleting a video works through
    // several steps but must poll no more often than this.
    size_t oneCommand = statusRequests(*r.sim);
    r.sim->clearDatagrams();
    ASSERT_TRUE(loggedIn(r.run({"-addvid", "239.1.1.1", "5000", "7", "C", "100", "101", "102", "103", "104"})));
    EXPECT_EQ(statusRequests(*r.sim), oneCommand);
    r.sim->clearDatagrams();
    ASSERT_TRUE(loggedIn(r.run({"-delvid", "239.1.1.1", "5000", "7"})));
    EXPECT_EQ(statusRequests(*r.sim), oneCommand);
}

// The K41M09's PID list keeps PIDs alone: MPE PIDs are still added, shown and deleted.
TEST(TablesOneShotNet, TheK41M09KeepsMPEPIDsWithoutRawFlagsOrMasks) {
    // This receiver has its own simulator and config type without a model name, so the test builds
    // the command lines itself instead of using the runner template.
    K41M09SimConfig config;
    config.password = PASSWORD;
    SimulatedK41M09Receiver sim(config);
    ASSERT_TRUE(sim.start()) << sim.error();
    ASSERT_TRUE(factoryBuilds(sim));
    std::vector<std::string> login = {"-ip", sim.address(), "-pw", PASSWORD};
    std::vector<std::string> adding = login;
    adding.insert(adding.end(), {"-add", "100", "200", "-shpid"});
    TaviResult added = runTavi(adding);
    EXPECT_EQ(added.out,
              "PID list saved successfully.\nPID list saved successfully.\n"
              "\n\tMPE PIDs being processed:\t100\t200\n\n\tPIDs being forwarded raw:\n" +
                  END_OF_RUN);
    EXPECT_EQ(added.status, 0);
    // The words still carry the MPE bit: 100 is kept as 0x2064 and 200 as 0x20C8.
    EXPECT_EQ(sim.snapshot().pidWords[0], 0x2064);
    EXPECT_EQ(sim.snapshot().pidWords[1], 0x20C8);

    std::vector<std::string> deleting = login;
    // The deletion succeeds and -mpid is refused in the same run. Slot 0 becomes free while 200
    // stays in slot 1, so the list is not closed up and 300 is not entered.
    deleting.insert(deleting.end(), {"-del", "100", "-mpid", "239.1.1.1", "1234", "300"});
    TaviResult deleted = runTavi(deleting);
    EXPECT_EQ(deleted.out, "\nRemoved pid 100\n\nCommand not available for this receiver model.\n" + END_OF_RUN);
    EXPECT_EQ(sim.snapshot().pidWords[0], FREE_PID_WORD);
    EXPECT_EQ(sim.snapshot().pidWords[1], 0x20C8);
}

}  // namespace
