// The table commands of the K83Base family as a user runs them: the built tavi against simulated
// receivers. On the PID-list models the PID commands, each with the exact list message it sent
// and the list the receiver keeps afterwards; on a video-program model and a program-list model
// the program commands with their list messages and the guide read from a two-section SDT,
// sorted and named, broadcast names shown safely; the cases a user trips over (a program not in
// the guide, one not there, a full list, a receiver that refuses the list); and a shell session.
// A receiver that falls silent after the login is pinned in process (SilentTablesTest.cpp).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "K83SimLayout.h"
#include "K83SimSdt.h"
#include "ShellPty.h"
#include "SimBytes.h"
#include "SimulatedK83Receiver.h"
#include "support/CaseNames.h"
#include "support/OneShotFailures.h"
#include "support/OneShotTransport.h"
#include "support/TaviRun.h"
#include "support/VirtualTime.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Entries = std::array<K83SimProgramEntry, 16>;

const char* const PASSWORD = "secret";
const size_t LIST_MESSAGE_SIZE = 512;
const size_t SIGNED_BYTES = 490;  // the rest is the random word and the signature
const uint16_t GENERIC_MPE = 128;
const uint16_t VIDEO_STREAM = 130;
const uint16_t DATA_STREAM = 131;
const uint16_t NULL_PID = 8191;
const uint16_t READ_TTL = 4;  // what a TTL of 0 reads back as, and then goes out as

const std::string PROGRAMS_HEAD = "\n\tDestination\t\tProgram\t\tCA Status\n\n";
const std::string GUIDE_HEAD = "\n\t\tProgram Guide Contents\n\n";

// The list message bytes before the signature tail: the listed entries only, no stream
// destination.
Bytes signedListBytes(const Entries& entries) {
    Bytes bytes(SIGNED_BYTES);
    simbytes::put16(bytes, 0, k83op::VPROGRAM_LIST);
    simbytes::put16(bytes, 2, 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        K83SimLayout::putEntry(bytes, 10 + K83SimLayout::ENTRY_SIZE * i, entries[i]);
    }
    return bytes;
}

// The PID form: each PID as MPE, the free entries as the null PID of type 0, nothing else.
Entries pidEntries(const std::vector<uint16_t>& pids) {
    Entries entries{};
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].number = i < pids.size() ? pids[i] : NULL_PID;
        entries[i].type = entries[i].number == NULL_PID ? 0 : GENERIC_MPE;
    }
    return entries;
}

K83SimProgramEntry videoProgram(uint16_t number, const SimAddress& ip, uint16_t port) {
    return {VIDEO_STREAM, 0, number, ip, port, READ_TTL, {}};
}

K83SimProgramEntry dataProgram(uint16_t number) {
    return {DATA_STREAM, 0, number, {}, 0, READ_TTL, {}};
}

// A free entry as read back and written again: number 0, 0.0.0.0, port 0, type 0.
K83SimProgramEntry freeProgram() {
    return {0, 0, 0, {}, 0, READ_TTL, {}};
}

Entries programEntries(const std::vector<K83SimProgramEntry>& first) {
    Entries entries;
    entries.fill(freeProgram());
    std::copy(first.begin(), first.end(), entries.begin());
    return entries;
}

std::string guideLine(const std::string& number, const std::string& name) {
    return number + "\t" + name + std::string(name.size() < 40 ? 40 - name.size() : 0, ' ') + "\t\n";
}

// How a case runs tavi: the binary on loopback, or, for a case that only waits out a receiver's
// unanswered tries, the program in process on a scripted network.
enum class RunBy { BINARY, IN_PROCESS };

class K83Tables {
public:
    explicit K83Tables(const std::string& model, RunBy runBy = RunBy::BINARY) {
        if (runBy == RunBy::IN_PROCESS) {
            transport.useScriptedNetwork();
        }
        K83SimConfig config;
        config.model = model;
        config.password = PASSWORD;
        sim = std::make_unique<SimulatedK83Receiver>(config);
    }

    bool started() { return transport.start(*sim); }

    TaviResult run(const std::vector<std::string>& switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        sim->clearDatagrams();
        return transport.run(arguments);
    }

    // The list messages of the last run, each checked whole: 512 bytes and rightly signed.
    std::vector<Bytes> listWrites() const {
        std::vector<Bytes> writes;
        for (const SimDatagram& d : sim->received(sim->commandPort())) {
            if (d.bytes.size() >= 2 && simbytes::get16(d.bytes, 0) == k83op::VPROGRAM_LIST) {
                EXPECT_EQ(d.bytes.size(), LIST_MESSAGE_SIZE);
                EXPECT_NE(d.verdict, SimVerdict::BAD_SIGNATURE);
                writes.emplace_back(d.bytes.begin(), d.bytes.begin() + std::min(d.bytes.size(), SIGNED_BYTES));
            }
        }
        return writes;
    }

    // The SDT sections the last run asked for, in order.
    std::vector<uint16_t> sectionsAsked() const {
        std::vector<uint16_t> sections;
        for (const SimDatagram& d : sim->received(sim->commandPort())) {
            if (d.bytes.size() == k83size::GET_PSI && simbytes::get16(d.bytes, 0) == k83op::GET_PSI) {
                sections.push_back(simbytes::get16(d.bytes, 4));
            }
        }
        return sections;
    }

    // What the receiver keeps, in the layout it went out in.
    Bytes keptList() const { return signedListBytes(sim->snapshot().forwarding.entries); }

    // What the last run took on the virtual clock.
    long long lastRunMicros() const { return transport.lastRunMicros(); }

    OneShotTransport transport;
    std::unique_ptr<SimulatedK83Receiver> sim;
};

class K83PidListOneShotNet : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        tables = std::make_unique<K83Tables>(GetParam());
        ASSERT_TRUE(tables->started()) << tables->sim->error();
    }

    std::unique_ptr<K83Tables> tables;
};

TEST_P(K83PidListOneShotNet, PidsAreAddedOneMessageEachShownSortedAndRemoved) {
    TaviResult empty = tables->run({"-shpid"});
    ASSERT_TRUE(loggedIn(empty));
    EXPECT_EQ(empty.out, "\n\tPacket Stream Identifier (PID) list is empty.\n" + END_OF_RUN);

    TaviResult added = tables->run({"-add", "300", "100", "-shpid"});
    EXPECT_EQ(added.out,
              "PID list saved successfully.\nPID list saved successfully.\n"
              "\n\tMPE PIDs being processed:\t100\t300\n\n\tPIDs being forwarded raw:\n" +
                  END_OF_RUN);
    EXPECT_EQ(added.err, "");
    EXPECT_EQ(added.status, 0);
    std::vector<Bytes> writes = tables->listWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], signedListBytes(pidEntries({300})));
    EXPECT_EQ(writes[1], signedListBytes(pidEntries({300, 100})));
    EXPECT_EQ(tables->keptList(), signedListBytes(pidEntries({300, 100})));

    TaviResult removed = tables->run({"-del", "300", "-shpid"});
    EXPECT_EQ(removed.out, "\nRemoved pid 300\n\n\tMPE PIDs being processed:\t100\n\n\tPIDs being forwarded raw:\n" +
                               END_OF_RUN);
    EXPECT_EQ(removed.status, 0);
    writes = tables->listWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], signedListBytes(pidEntries({NULL_PID, 100})));
    EXPECT_EQ(tables->keptList(), writes[0]);

    // The report reads no list: its count is the acknowledged list, not the one read before.
    TaviResult counted = tables->run({"-add", "200", "-xmlstatus"});
    EXPECT_EQ(counted.out.rfind("PID list saved successfully.\n" + END_OF_RUN, 0), 0u) << counted.out;
    EXPECT_NE(counted.out.find("<PID_COUNT>2</PID_COUNT>"), std::string::npos) << counted.out;
    EXPECT_EQ(tables->keptList(), signedListBytes(pidEntries({200, 100})));
}

// A PID not in the list is named and a full list takes nothing (the removals run first);
// neither sends a list message.
TEST_P(K83PidListOneShotNet, AFullListAndAPidThatIsNotThere) {
    std::vector<uint16_t> full;
    for (uint16_t pid = 1000; pid < 1016; ++pid) {
        full.push_back(pid);
    }
    tables->sim->update([&](K83SimState& s) { s.forwarding.entries = pidEntries(full); });
    TaviResult result = tables->run({"-add", "500", "-del", "600", "-shpid"});
    EXPECT_EQ(result.out,
              "\nCould not remove pid 600\n\nPID list is full.  500 not added.\n"
              "\n\tMPE PIDs being processed:\t1000\t1001\t1002\t1003\t1004\n\t\t\t\t\t1005\t1006\t1007\t1008\t1009"
              "\n\t\t\t\t\t1010\t1011\t1012\t1013\t1014\n\t\t\t\t\t1015\n\n\tPIDs being forwarded raw:\n" +
                  END_OF_RUN);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(tables->listWrites().empty());
    EXPECT_EQ(tables->keptList(), signedListBytes(pidEntries(full)));
}

INSTANTIATE_TEST_SUITE_P(PidListModels, K83PidListOneShotNet, ::testing::Values("K83M33", "K83M34", "K83M35"),
                         namedBy(textName));

// The list message goes unacknowledged through its four tries: the failure text, and the
// receiver's list as it was.
TEST(K83TablesInProcess, AnUnacknowledgedPidListFailsTheCommand) {
    K83Tables tables("K83M34", RunBy::IN_PROCESS);
    ASSERT_TRUE(tables.started()) << tables.sim->error();
    tables.sim->update([](K83SimState& s) {
        s.forwarding.entries = pidEntries({42});
        s.forwarding.refused = true;
    });
    TaviResult result = tables.run({"-add", "100"});
    EXPECT_EQ(result.out, "\nError saving PID list.\n" + END_OF_RUN);
    EXPECT_EQ(result.status, 1);
    std::vector<Bytes> writes = tables.listWrites();
    ASSERT_EQ(writes.size(), ROUND);
    for (const Bytes& write : writes) {
        EXPECT_EQ(write, signedListBytes(pidEntries({42, 100})));
    }
    EXPECT_EQ(tables.keptList(), signedListBytes(pidEntries({42})));
    EXPECT_EQ(tables.lastRunMicros(), virtualtime::K83_PROBE_THEN_EXCHANGE);
}

// A K83M41 with a guide of two sections, run one-shot over either transport.
class K83Programs : public ::testing::Test {
protected:
    void SetUp() override {
        tables = std::make_unique<K83Tables>("K83M41", runBy);
        ASSERT_TRUE(tables->started()) << tables->sim->error();
        tables->sim->update([](K83SimState& s) {
            s.sdt = {K83SimSdt::section(0, 1, {{8, 1, "P", "Eight", false}}),
                     K83SimSdt::section(1, 1, {{7, 1, "P", "Seven", true}})};
        });
    }

    RunBy runBy = RunBy::BINARY;
    std::unique_ptr<K83Tables> tables;
};

using K83ProgramsOneShotNet = K83Programs;

class K83ProgramsInProcess : public K83Programs {
protected:
    K83ProgramsInProcess() { runBy = RunBy::IN_PROCESS; }
};

TEST_F(K83ProgramsOneShotNet, ProgramsAreAddedShownAndRemovedOneListMessageEach) {
    tables->sim->update([](K83SimState& s) { s.programInfo[7].scrambling = 1; });
    TaviResult added = tables->run({"-addvprog", "7", "239.1.1.1", "5000", "-adddprog", "8", "-shvprog"});
    ASSERT_TRUE(loggedIn(added));
    EXPECT_EQ(added.out, END_OF_RUN + "Program added successfully.\nProgram added successfully.\n" + PROGRAMS_HEAD +
                             "\t239.1.1.1:5000        \t    7\t\tScrambled\n"
                             "\tData                  \t    8\t\tClear\n\n");
    EXPECT_EQ(added.err, "");
    EXPECT_EQ(added.status, 0);
    const K83SimProgramEntry seven = videoProgram(7, {239, 1, 1, 1}, 5000);
    std::vector<Bytes> writes = tables->listWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], signedListBytes(programEntries({seven})));
    EXPECT_EQ(writes[1], signedListBytes(programEntries({seven, dataProgram(8)})));
    EXPECT_EQ(tables->keptList(), writes[1]);

    TaviResult removed = tables->run({"-delvprog", "7", "239.1.1.1", "5000", "-deldprog", "8", "-shvprog"});
    EXPECT_EQ(removed.out, END_OF_RUN + "\nProgram 7 removed from given destination.\n\nData program 8 removed.\n" +
                               PROGRAMS_HEAD + "\n");
    EXPECT_EQ(removed.status, 0);
    writes = tables->listWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], signedListBytes(programEntries({freeProgram(), dataProgram(8)})));
    EXPECT_EQ(writes[1], signedListBytes(programEntries({})));
    EXPECT_EQ(tables->keptList(), writes[1]);
}

// The guide comes from every section of the SDT, sorted by number; what the broadcast puts in
// a name never reaches the terminal as a control sequence, a long name is cut, and a section
// whose descriptors claim more than its loop adds nothing.
TEST_F(K83ProgramsOneShotNet, TheGuideIsReadFromEverySectionSortedWithNamesShownSafely) {
    Bytes pastLoop = K83SimSdt::section(2, 2, {{6, 1, "B", "b", false}, {9, 1, "C", "c", false}});
    pastLoop[K83SimSdt::LOOP_AT + 4] = 0xFF;  // the first service's descriptors claim 255 bytes
    tables->sim->update([&](K83SimState& s) {
        s.sdt = {K83SimSdt::section(0, 2, {{40000, 1, "Sky\x1b[2J", "Movies", true}, {7, 1, "BBC", "One", false}}),
                 K83SimSdt::section(1, 2, {{3, 2, "P\x90rov", "Th\x07ree\x9b", false},
                                           {5, 1, "A", std::string(200, 'n'), false},
                                           {4, 1, "", "", false, false}}),
                 pastLoop};
    });
    TaviResult result = tables->run({"-shguide"});
    EXPECT_EQ(result.out, END_OF_RUN + GUIDE_HEAD + guideLine("3", "Prov - Three") + guideLine("4", " - ") +
                              guideLine("5", "A - " + std::string(127, 'n')) + guideLine("7", "BBC - One") +
                              guideLine("40000", "Sky[2J - Movies (CA)") + "\n");
    EXPECT_EQ(result.status, 0);
    // The login's read, then the guide command's own.
    EXPECT_EQ(tables->sectionsAsked(), (std::vector<uint16_t>{0, 1, 2, 0, 1, 2}));
    EXPECT_TRUE(tables->listWrites().empty());
}

TEST_F(K83ProgramsOneShotNet, AProgramNotInTheGuideIsAddedWithAWarning) {
    TaviResult result = tables->run({"-addvprog", "9", "239.1.1.2", "5001"});
    EXPECT_EQ(result.out, END_OF_RUN + "\nWARNING: Program number 9 is not in program guide.\nProgram added successfully.\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(tables->keptList(), signedListBytes(programEntries({videoProgram(9, {239, 1, 1, 2}, 5001)})));
}

// Adds a user repeats or aims at a taken destination, and removals of what is not there:
// each its own text (or none), and no list message.
TEST_F(K83ProgramsOneShotNet, RepeatedAddsAndRemovalsOfWhatIsNotThereSendNothing) {
    const Entries kept = programEntries({videoProgram(7, {239, 1, 1, 2}, 5001), dataProgram(8)});
    tables->sim->update([&](K83SimState& s) { s.forwarding.entries = kept; });
    struct Case {
        std::vector<std::string> switches;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {{"-addvprog", "7", "239.1.1.2", "5001"}, "\nProgram is already being forwarded to the given destination.\n", 0},
        {{"-addvprog", "8", "239.1.1.2", "5001"}, "\nDestination is already being used for program 7.\n", 1},
        {{"-adddprog", "7"}, "\nData program 7 already being processed.\n", 1},
        {{"-delvprog", "7", "239.1.1.3", "5001"}, "", 1},
        {{"-deldprog", "12"}, "", 1},
        {{"-delvprog", "8", "239.1.1.2", "5001"}, "\nProgram 8 not being forwarded to 239.1.1.2:5001.\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches[0] + " " + c.switches[1]);
        TaviResult result = tables->run(c.switches);
        ASSERT_TRUE(loggedIn(result));
        EXPECT_EQ(result.out, END_OF_RUN + c.out);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(tables->listWrites().empty());
    }
    EXPECT_EQ(tables->keptList(), signedListBytes(kept));
}

TEST_F(K83ProgramsOneShotNet, AFullListTakesNoProgram) {
    Entries full;
    for (uint16_t i = 0; i < full.size(); ++i) {
        full[i] = videoProgram(static_cast<uint16_t>(100 + i), {239, 1, 2, static_cast<uint8_t>(i)}, 5000);
    }
    tables->sim->update([&](K83SimState& s) { s.forwarding.entries = full; });
    TaviResult result = tables->run({"-addvprog", "7", "239.1.1.9", "6000", "-adddprog", "8"});
    EXPECT_EQ(result.out, END_OF_RUN + "\nVideo Program destination list is full.  7 not added.\n"
                                       "\nVideo Program destination list is full.  8 not added.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(tables->listWrites().empty());
    EXPECT_EQ(tables->keptList(), signedListBytes(full));
}

TEST_F(K83ProgramsInProcess, AnUnacknowledgedProgramListFailsTheCommand) {
    tables->sim->update([](K83SimState& s) { s.forwarding.refused = true; });
    TaviResult result = tables->run({"-adddprog", "8"});
    EXPECT_EQ(result.out, END_OF_RUN + "\nError adding program.\n");
    EXPECT_EQ(result.status, 1);
    std::vector<Bytes> writes = tables->listWrites();
    ASSERT_EQ(writes.size(), ROUND);
    EXPECT_EQ(writes[0], signedListBytes(programEntries({dataProgram(8)})));
    EXPECT_EQ(tables->sim->snapshot().forwarding.written, 0);
    EXPECT_EQ(tables->lastRunMicros(), virtualtime::K83_PROBE_THEN_EXCHANGE);
}

// A program-list model keeps program numbers without destinations: data programs only.
TEST(K83TablesOneShotNet, AProgramListModelTakesDataProgramsOnly) {
    K83Tables tables("K83M31");
    ASSERT_TRUE(tables.started()) << tables.sim->error();
    tables.sim->update([](K83SimState& s) { s.sdt = {K83SimSdt::section(0, 0, {{8, 1, "P", "Eight", false}})}; });
    TaviResult added = tables.run({"-addvprog", "7", "239.1.1.1", "5000", "-adddprog", "8", "-shvprog"});
    ASSERT_TRUE(loggedIn(added));
    EXPECT_EQ(added.out, END_OF_RUN + "\nWARNING: Program number 7 is not in program guide.\n"
                                      "\nCommand not available for this receiver model.\n"
                                      "Program added successfully.\n" +
                             PROGRAMS_HEAD + "\tData                  \t    8\t\tClear\n\n");
    EXPECT_EQ(added.status, 1);
    std::vector<Bytes> writes = tables.listWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], signedListBytes(programEntries({dataProgram(8)})));

    TaviResult removed = tables.run({"-deldprog", "8"});
    EXPECT_EQ(removed.out, END_OF_RUN + "\nData program 8 removed.\n");
    EXPECT_EQ(removed.status, 0);
    EXPECT_EQ(tables.keptList(), signedListBytes(programEntries({})));
}

TEST(K83TablesShellNet, ProgramCommandsInTheShell) {
    K83Tables tables("K83M41");
    ASSERT_TRUE(tables.started()) << tables.sim->error();
    tables.sim->update([](K83SimState& s) {
        s.sdt = {K83SimSdt::section(0, 0, {{8, 1, "P", "Eight", false}, {2, 1, "P", "Two", false}})};
    });
    ShellPty shell({tables.sim->address()});
    ASSERT_TRUE(shell.started());
    const std::string prompt = "TAVI " + tables.sim->address() + "> ";
    size_t at = shell.waitFor("Password: ");
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type(std::string(PASSWORD) + "\n");
    at = shell.waitFor(prompt, at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("add dprogram 8\n");
    at = shell.waitFor("Program added successfully.", at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    at = shell.waitFor(prompt, at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("sh prog\n");
    at = shell.waitFor(onTerminal("\tData                  \t    8\t\tClear\n"), at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    at = shell.waitFor(prompt, at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("show guide\n");
    at = shell.waitFor(onTerminal(guideLine("2", "P - Two") + guideLine("8", "P - Eight")), at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    at = shell.waitFor(prompt, at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("exit\n");
    int status = shell.waitForExit();
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << shell.output();
    EXPECT_EQ(tables.keptList(), signedListBytes(programEntries({dataProgram(8)})));
}

}  // namespace
