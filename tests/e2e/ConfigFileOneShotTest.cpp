// Configuration files end to end: -save, -load and the shell's save and load against the
// simulated K62 and K41Tab receivers.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ConfigFileSupport.h"
#include "E2ESupport.h"
#include "KTabWrites.h"
#include "ShellPty.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "support/CaseNames.h"
#include "support/OneShotTransport.h"
#include "support/TaviRun.h"
#include "support/VirtualTime.h"

namespace {

using namespace configfile;
using namespace ktabwrites;

// Drives configuration saves and loads through one-shot runs and, in the last test, through the
// shell on a pseudo-terminal. The fixture starts a simulator and runs tavi through one
// OneShotTransport, while its scratch folder holds the files. Tests prepare the receiver's tables
// or a file, run the switches, then check three things: the exit status and output, the ports
// written and their order, and the tables afterwards. Cases where a port stays silent use the
// in-process variant, whose clock lets them check the exact time spent on retries.
const char PASSWORD[] = "secret";
const std::string SAVE_FAILED = "\nError saving configuration.\n";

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

// A configuration file saved or loaded by one-shot runs, over either transport.
class ConfigFileOneShot : public ::testing::Test, protected ScratchFolder {
protected:
    // An empty address leaves the choice to the simulator; the round trip passes the first
    // receiver's address so that the second one replaces it.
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
        // The simulator is started through the transport that later runs tavi, not directly, so
        // that both use the same kind of link.
        EXPECT_TRUE(transport.start(*sim)) << sim->error();
        EXPECT_TRUE(factoryBuilds(*sim));
        return sim;
    }

    TaviResult run(const SimulatedReceiver& sim, const std::vector<std::string>& switches) {
        std::vector<std::string> arguments = {"-ip", sim.address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return transport.run(arguments);
    }

    // One per test. It remembers the time of its last run, so lastRunMicros has to be read before
    // another run is made.
    OneShotTransport transport;
};

using ConfigFileNet = ConfigFileOneShot;
// The cases that only wait out a receiver's four unanswered tries.
using ConfigFileInProcess = InProcess<ConfigFileOneShot>;

// What the load must have put back: a fresh receiver's state with every setting the model's
// files carry taken from the saved one.
KTabState expectedAfterLoad(const KTabSimModel& model, const KTabState& saved, KTabState fresh) {
    fresh.network = saved.network;
    fresh.rf = saved.rf;
    // A setting is expected from the file only if the model has the feature. Without it the fresh
    // receiver's value must survive, even though fillTables set the field on the first receiver
    // regardless of model.
    if (model.has(FEATURE_CAM)) {
        fresh.camWatchdogInterval = saved.camWatchdogInterval;
    }
    if (model.has(FEATURE_IP_REMAP)) {
        fresh.ipRemapEnable = saved.ipRemapEnable;
    }
    if (model.has(FEATURE_CIPHER_KEY)) {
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
    // want comes from expectedAfterLoad, so a field the model's files do not carry is compared
    // with the fresh receiver's value and a load that disturbs it fails here.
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
    // The index is printed on failure, as the field names alone would not tell which key differs.
    for (int i = 0; i < SIM_FIXED_KEYS; ++i) {
        EXPECT_EQ(got.fixedKeys[i].pidWord, want.fixedKeys[i].pidWord) << i;
        EXPECT_EQ(got.fixedKeys[i].key, want.fixedKeys[i].key) << i;
    }
}

class ConfigRoundTripNet : public ConfigFileOneShot, public ::testing::WithParamInterface<const char*> {};

// Save; a fresh receiver of that model at that address; load; save again.
TEST_P(ConfigRoundTripNet, ASavedFileLoadsBackIntoAFreshReceiverAndSavesTheSame) {
    std::unique_ptr<SimulatedKTabReceiver> first = start(GetParam());
    first->updateTables(fillTables);
    // Kept as a string of its own because the second simulator is created with it after the first
    // has been stopped.
    const std::string address = first->address();
    TaviResult saved = run(*first, {"-save", path("first.xml")});
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    EXPECT_NE(saved.out.find("\nConfiguration saved to " + path("first.xml") + ".\n"), std::string::npos)
        << saved.out;
    const KTabState before = first->tables();
    first->stopKeepingAddress();

    std::unique_ptr<SimulatedKTabReceiver> fresh = start(GetParam(), address);
    // No file carries the fixed keys: the receiver's own stay.
    fresh->updateTables([&before](KTabState& s) { s.fixedKeys = before.fixedKeys; });
    // Must follow the fixed key update above, or the expected state would lack the keys the
    // receiver holds.
    const KTabState want = expectedAfterLoad(fresh->model(), before, fresh->tables());
    TaviResult loaded = run(*fresh, {"-load", path("first.xml")});
    EXPECT_EQ(loaded.status, 0) << loaded.out << loaded.err;
    EXPECT_NE(loaded.out.find(LOADED), std::string::npos) << loaded.out;
    expectSameSettings(want, fresh->tables());
    EXPECT_EQ(writes(*fresh, ktabport::FIXED_KEYS), 0u);

    TaviResult again = run(*fresh, {"-save", path("second.xml")});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    // The first save came from tables with gaps and the second from tables the load had packed, so
    // equal files show that slot positions do not leak into the file.
    EXPECT_EQ(readFile(path("second.xml")), readFile(path("first.xml")));
}

INSTANTIATE_TEST_SUITE_P(Models, ConfigRoundTripNet,
                         ::testing::Values("K62", "K62M20", "K62M21", "K62M22", "K62M23", "K62M24", "K41M13",
                                           "K41M14", "K41M16"), namedBy(textName));

// Another model of the group, written by hand; the receiver keeps its address.
const char K62_FILE[] =
    "<K62_CONFIG>\n"
    "  <NETWORK ReceiverIP=\"10.9.9.9\" SubnetMask=\"255.255.0.0\" DefaultGateway=\"10.9.0.1\"\n"
    "           StatusDestinationIP=\"127.0.0.1\" StatusDestinationPort=\"7001\" IGMPFilter=\"ON\" />\n"
    "  <SATELLITE>\n"
    "    <SIGNAL RF=\"1125\" SymbolRate=\"27.5\" SearchType=\"AUTO\" />\n"
    "    <LNB>\n"
    "      <LNBSpec LOFrequency=\"9750\" PolaritySwitchingVoltages=\"13 &amp; 18\" HiLowBandTone=\"22\" />\n"
    "      <LNBControl Power=\"ON\" Polarization=\"Horizontal/Left\" Band=\"High\" LongLineCompensation=\"OFF\" />\n"
    "    </LNB>\n"
    "  </SATELLITE>\n"
    "  <CONTENT>\n"
    "    <TRANSPORT_STREAM PIDS=\"Selected\">\n"
    "      <PID Number=\"100\" Processing=\"MPE\" />\n"
    "      <PID Number=\"200\" Processing=\"RAW\"><DESTINATION IPAddress=\"239.1.1.1\" Port=\"40000\" /></PID>\n"
    "      <PID Number=\"300\" Processing=\"RAW\"><DESTINATION IPAddress=\"0.0.0.0\" Port=\"0\" /></PID>\n"
    "      <PID Number=\"400\" Processing=\"RAW\"><DESTINATION IPAddress=\"239.1.1.1\" Port=\"40000\" /></PID>\n"
    "      <PID Number=\"NULL\" Processing=\"RAW\"><DESTINATION IPAddress=\"239.1.1.9\" Port=\"6000\" /></PID>\n"
    "    </TRANSPORT_STREAM>\n"
    "    <PATS><PAT ProgramNumber=\"10\" PMTPID=\"256\" /></PATS>\n"
    "    <CAM WatchdogTimeout=\"9\"><Program Number=\"33\" /></CAM>\n"
    "    <IP_REMAP_TABLE Enabled=\"true\">\n"
    "      <IP_Remap_Rule Original_IP=\"239.2.2.2\" New_IP=\"239.3.3.3\" Mask=\"255.255.255.255\" TTL=\"16\"\n"
    "                     Action=\"Discard\" />\n"
    "    </IP_REMAP_TABLE>\n"
    "  </CONTENT>\n"
    "</K62_CONFIG>\n";

// Loads a file in which some PIDs share a destination, one has an empty destination and one has no
// number, to pin down how the loader fills the tables. The addresses in its NETWORK element differ
// from the receiver's and must be ignored.
TEST_F(ConfigFileNet, AHandWrittenFileGoesOutInApplyOrderAndKeepsTheAddress) {
    std::unique_ptr<SimulatedKTabReceiver> sim = start("K62M20");
    writeFile(path("k62.xml"), K62_FILE);
    const KTabState before = sim->tables();
    TaviResult result = run(*sim, {"-load", path("k62.xml")});
    EXPECT_EQ(result.status, 0) << result.err;
    // The whole output is compared, so an extra warning or message would fail the test.
    EXPECT_EQ(result.out, LOADED + END_OF_RUN);
    // One write for each table, with NETWORK last. The list holds ports in the order written, so
    // both a repeated write and a changed order fail.
    EXPECT_EQ(writePorts(*sim), (std::vector<uint16_t>{ktabport::PID, ktabport::CA_PROGRAM, ktabport::PAT, ktabport::RF,
                                                        ktabport::CAM_WATCHDOG, ktabport::IP_REMAP,
                                                        ktabport::NETWORK}));
    // Goes through the whole record and not just the writes, so the login's reads are checked too.
    for (const SimDatagram& d : sim->datagrams()) {
        EXPECT_NE(d.verdict, SimVerdict::BAD_SIGNATURE) << d.localPort;
    }

    const KTabState after = sim->tables();
    EXPECT_EQ(after.network.ip, before.network.ip);
    EXPECT_EQ(after.network.subnetMask, before.network.subnetMask);
    EXPECT_EQ(after.network.gateway, before.network.gateway);
    EXPECT_EQ(after.network.broadcastStatusPort, before.network.broadcastStatusPort);
    EXPECT_EQ(after.network.unicastStatusIp, (SimAddress{127, 0, 0, 1}));
    EXPECT_EQ(after.network.unicastStatusPort, 7001);
    EXPECT_TRUE(after.network.igmp);
    // The file's 27.5 is stored in thousandths, giving 27500, and its RF of 1125 in tenths, giving
    // 11250.
    EXPECT_EQ(after.rf.symbolRate, 27500);
    EXPECT_EQ(after.rf.frequency, 11250);
    // MPE processing sets bit 0x2000 in the PID word, so PID 100 becomes 8192 + 100 = 8292. A raw
    // PID is stored as its bare number.
    EXPECT_EQ(after.pidRoutes[0].pidWord, 0x2000 | 100);
    EXPECT_EQ(after.pidRoutes[1].pidWord, 200);
    EXPECT_EQ(after.pidRoutes[1].destinationMask, 0x8000);
    EXPECT_EQ(after.pidRoutes[2].pidWord, 300);
    EXPECT_EQ(after.pidRoutes[2].destinationMask, 0);  // 0.0.0.0:0 is no destination
    EXPECT_EQ(after.pidRoutes[3].destinationMask, 0x8000);  // port 40000 found its slot again
    // PIDs 100 to 400 fill slots 0 to 3. Slot 4 reads 0x1FFF, the number MPEG transport streams
    // reserve for null packets, so the entry numbered NULL routes no real PID.
    EXPECT_EQ(after.pidRoutes[4].pidWord, 0x1FFF);
    EXPECT_EQ(after.destinations[0].ip, (SimAddress{239, 1, 1, 1}));
    EXPECT_EQ(after.destinations[0].port, 40000);
    // The destination of the NULL entry is still kept and takes the next slot.
    EXPECT_EQ(after.destinations[1].ip, (SimAddress{239, 1, 1, 9}));
    EXPECT_EQ(after.destinations[1].port, 6000);
    EXPECT_EQ(after.destinations[2].port, 0);
    EXPECT_EQ(after.pat[0].programNumber, 10);
    EXPECT_EQ(after.pat[0].pmtPid, 256);
    EXPECT_EQ(after.caPrograms[0], 33);
    EXPECT_EQ(after.camWatchdogInterval, 9);
    EXPECT_EQ(after.ipRemapEnable, 1);
    // The action named Discard in the file is stored as 3.
    EXPECT_EQ(after.remapRules[0].action, 3);
    EXPECT_EQ(after.remapRules[0].ttl, 16);
    EXPECT_EQ(after.remapRules[0].newIp, (SimAddress{239, 3, 3, 3}));
}

// Each bad file is loaded together with -camwatchdog. If a refused load left values pending, the
// watchdog command would send them too and more than one port would show a write.
TEST_F(ConfigFileNet, ARefusedFileSendsNothingAndLeavesNothingPending) {
    std::unique_ptr<SimulatedKTabReceiver> sim = start("K62M20");
    std::string k83 = K62_FILE;
    // Ten is the length of K62_CONFIG. The first match is the opening tag and the last one the
    // closing tag, so the result is still well-formed XML, only with another root.
    k83.replace(k83.find("K62_CONFIG"), 10, "K83_CONFIG");
    k83.replace(k83.rfind("K62_CONFIG"), 10, "K83_CONFIG");
    writeFile(path("k83.xml"), k83);
    // Here the root is right, but a comment naming it stands before it; the file must be refused
    // all the same.
    writeFile(path("comment.xml"), "<!-- K62_CONFIG -->" + std::string(K62_FILE));
    // The cut falls inside the SATELLITE tag, after a complete NETWORK element, so a loader that
    // applied elements while still reading would show a network write.
    writeFile(path("broken.xml"), std::string(K62_FILE).substr(0, 200));
    for (const char* name : {"k83.xml", "comment.xml", "broken.xml", "missing.xml"}) {
        // Clears the previous round's datagrams, which would otherwise be counted for this file.
        sim->clearDatagrams();
        TaviResult result = run(*sim, {"-load", path(name), "-camwatchdog", "5"});
        // The status is 1 although the watchdog command after the failed load succeeds: a later
        // success does not hide the failure.
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(result.out.find(LOAD_FAILED), 0u) << name << ": " << result.out;
        EXPECT_EQ(writePorts(*sim), std::vector<uint16_t>{ktabport::CAM_WATCHDOG}) << name;
        std::vector<SimDatagram> watchdog = sim->received(ktabport::CAM_WATCHDOG);
        // back() on an empty vector is undefined, so the test has to stop here if nothing arrived.
        ASSERT_FALSE(watchdog.empty());
        EXPECT_EQ(watchdog.back().bytes.size(), ktabsize::CAM_WATCHDOG);
        // The files that contain a CAM element give 9, so a 5 can only come from the switch.
        EXPECT_EQ(sim->tables().camWatchdogInterval, 5);
    }
}

TEST_F(ConfigFileInProcess, ALoadTheReceiverDoesNotTakeIsAFailure) {
    std::unique_ptr<SimulatedKTabReceiver> sim = start("K62M20");
    writeFile(path("k62.xml"), K62_FILE);
    // The RF port stops answering, while the ports written before it still do.
    sim->setFaults(ktabport::RF, SimFaults{true});
    TaviResult result = run(*sim, {"-load", path("k62.xml")});
    // The load stops at the first table that is not acknowledged. PID, CA program and PAT have
    // been sent by then and are not taken back, while the watchdog, remap and network writes never
    // go out.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, LOAD_FAILED + END_OF_RUN);
    // The four tries of the unanswered RF message, and nothing after them.
    EXPECT_EQ(writePorts(*sim), (std::vector<uint16_t>{ktabport::PID, ktabport::CA_PROGRAM, ktabport::PAT, ktabport::RF,
                                                        ktabport::RF, ktabport::RF, ktabport::RF}));
    // An exact comparison is possible because the time is virtual: answered exchanges add nothing,
    // so the total is that of the one unanswered exchange.
    EXPECT_EQ(transport.lastRunMicros(), virtualtime::UNANSWERED_EXCHANGE)
        << "four one-second tries, every other exchange answered";
}

// A load never names a key file, so a file named "0" beside it is never read.
TEST_F(ConfigFileNet, ALoadWithoutCipherSettingsKeepsTheKey) {
    std::unique_ptr<SimulatedKTabReceiver> sim = start("K62M21");
    std::array<uint8_t, SIM_CIPHER_KEY_SIZE> key{};
    key.fill(0x5A);
    sim->updateTables([&key](KTabState& s) { s.cipherKey = key; });
    // The file named 0 holds the receiver's own key followed by 20 zero bytes.
    std::string keyFile(reinterpret_cast<const char*>(key.data()), key.size());
    keyFile += std::string(20, '\0');
    writeFile(path("0"), keyFile);
    std::string withoutCipher = K62_FILE;
    writeFile(path("k62.xml"), withoutCipher);
    // With a null buffer getcwd allocates the result, which is why it is freed below.
    char* previous = getcwd(nullptr, 0);
    // tavi has to run inside the scratch folder, since a relative name such as 0 would be looked
    // up in the working directory.
    ASSERT_EQ(chdir(path().c_str()), 0);
    TaviResult result = run(*sim, {"-load", "k62.xml"});
    // The working directory belongs to the whole process, so it is put back before the result is
    // checked; a failing check must not leave later tests in a folder that gets deleted.
    ASSERT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out, LOADED + END_OF_RUN);
    std::vector<SimDatagram> cipher = sim->received(ktabport::CIPHER_SABER);
    ASSERT_EQ(cipher.size(), 2u);  // the login's read, then the load's write
    ASSERT_GE(cipher[1].bytes.size(), 2u);
    // This byte is the real evidence: the file named 0 holds the same key, so the final key would
    // be equal even if that file had been read.
    EXPECT_EQ(cipher[1].bytes[1], TABLE_WRITE);  // keep the key
    EXPECT_EQ(sim->tables().cipherKey, key);
}

// The login's PAT read gets no answer, so tavi has no PAT values to write. The save must then fail
// as a whole and not write a partial file.
TEST_F(ConfigFileInProcess, ASaveOfValuesNeverReadFailsAndKeepsTheFile) {
    std::unique_ptr<SimulatedKTabReceiver> sim = start("K62M18");
    sim->setFaults(ktabport::PAT, SimFaults{true});
    writeFile(path("old.xml"), "old");
    TaviResult result = run(*sim, {"-save", path("old.xml")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, SAVE_FAILED + END_OF_RUN);
    // The earlier content must survive, so the target may not be emptied before the save is known
    // to be possible.
    EXPECT_EQ(readFile(path("old.xml")), "old");
    EXPECT_EQ(transport.lastRunMicros(), virtualtime::UNANSWERED_EXCHANGE) << "the PAT read's four one-second tries";
}

// The folder named no does not exist inside the scratch folder, and a save does not create it.
TEST_F(ConfigFileNet, ASaveWithoutAFolderFails) {
    std::unique_ptr<SimulatedKTabReceiver> sim = start("K62");
    TaviResult result = run(*sim, {"-save", path("no/such.xml")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, SAVE_FAILED + END_OF_RUN);
}

// The switches are given with -load first, yet the save must still see the receiver's state from
// before the load.
TEST_F(ConfigFileNet, SaveRunsBeforeLoad) {
    std::unique_ptr<SimulatedKTabReceiver> sim = start("K62M20");
    sim->updateTables([](KTabState& s) { s.pat[0] = {77, 0x77}; });
    writeFile(path("k62.xml"), K62_FILE);
    TaviResult result = run(*sim, {"-load", path("k62.xml"), "-save", path("before.xml")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "\nConfiguration saved to " + path("before.xml") + ".\n" + LOADED + END_OF_RUN);
    // Program 77 is in the receiver's table and not in the loaded file, and its PMT PID 0x77 is
    // written in decimal as 119. Finding it shows that the save came first; program 10 in the
    // table afterwards shows that the load followed.
    EXPECT_NE(readFile(path("before.xml")).find("<PAT ProgramNumber=\"77\" PMTPID=\"119\" />"), std::string::npos);
    EXPECT_EQ(sim->tables().pat[0].programNumber, 10);
}

// Each command is typed only after the previous one's output has been seen. Between steps the
// datagram record is cleared, so that the ports checked belong to the commands typed since.
TEST_F(ConfigFileNet, TheShellSavesAndLoadsAndARefusedLoadLeavesNothingForTheNextCommand) {
    std::unique_ptr<SimulatedKTabReceiver> sim = start("K62M20");
    sim->updateTables(fillTables);
    writeFile(path("bad.xml"), "<K62_CONFIG/>");
    ShellPty shell({"-ip", sim->address(), "-pw", PASSWORD});
    ASSERT_TRUE(shell.started());
    const std::string prompt = "TAVI " + sim->address() + "> ";
    // waitFor answers a position that is passed to the next call, so text shown earlier cannot
    // satisfy a later wait.
    size_t at = shell.waitFor(prompt);
    ASSERT_NE(at, std::string::npos) << shell.output();

    shell.type("sa ?\n");
    // The expected text has \r\n because the terminal turns each newline the program writes into
    // that pair.
    at = shell.waitFor("\r\nsave <filename>\r\nSave receiver's configuration to given file.\r\n", at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("sa " + path("shell.xml") + "\n");
    at = shell.waitFor("\r\nConfiguration saved to " + path("shell.xml") + ".\r\n", at);
    ASSERT_NE(at, std::string::npos) << shell.output();

    shell.type("loa " + path("bad.xml") + "\n");
    at = shell.waitFor("\r\nError loading configuration from file.\r\n", at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    sim->clearDatagrams();
    shell.type("lnb power off\n");
    at = shell.waitFor("\r\nLNB powered off.\r\n", at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    // Only the RF table goes out for the LNB command. Writes on other ports would mean that the
    // refused load had left its values pending.
    EXPECT_EQ(writePorts(*sim), std::vector<uint16_t>{ktabport::RF});
    // The RF write carries the whole table, so the symbol rate set by fillTables must come through
    // unchanged.
    EXPECT_EQ(sim->tables().rf.symbolRate, 150);

    sim->clearDatagrams();
    shell.type("load " + path("shell.xml") + "\n");
    at = shell.waitFor("\r\nConfiguration loaded.\r\n", at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    // Waits for the prompt after the message, so the load command is over before exit is typed.
    ASSERT_NE(shell.waitFor(prompt, at), std::string::npos) << shell.output();
    shell.type("exit\n");
    // The record is read only after the shell has ended, when it can send nothing more.
    shell.waitForExit();
    const std::vector<uint16_t> written = writePorts(*sim);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), ktabport::NETWORK);
    // fillTables put the programs at indexes 2 and 4. The file lists just two entries, so they
    // come back at 0 and 1, and index 2 is cleared.
    EXPECT_EQ(sim->tables().pat[2].programNumber, 0);  // packed from index 0
    EXPECT_EQ(sim->tables().pat[0].programNumber, 10);
}

}  // namespace
