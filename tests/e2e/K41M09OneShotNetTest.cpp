// The built tavi against a simulated K41M09: the login's datagrams, every display, a table of
// settings with what reached the receiver, the commands the model lacks, the password change,
// the reboot, the PID table commands, the XML status report and the CSV records.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "SimulatedK41M09Receiver.h"
#include "support/OneShotFailures.h"
#include "support/ScratchFolder.h"
#include "support/TaviRun.h"

namespace {

// Both the simulated receiver's password and the default of run(), so a run logs in unless a test
// passes another.
const char* const PASSWORD = "secret";
// MAC as the displays print it, hex pairs joined by dashes; the two constants have to change
// together.
const char* const MAC_TEXT = "02-47-19-55-00-09";
const SimMac MAC = {0x02, 0x47, 0x19, 0x55, 0x00, 0x09};
const std::string NOT_AVAILABLE = "\nCommand not available for this receiver model.\n";

// Bits of the LNB configuration byte. The value from SetUp is 0x10 + 0x02 + 0x01 = 0x13, which
// -shlnb shows as long line on, Horizontal/Left and power on; the clear bits 0x04 and 0x08 show as
// tone off and 13-18v.
const uint8_t LNB_POWER_BIT = 0x01;
const uint8_t POLARITY_BIT = 0x02;
const uint8_t BAND_BIT = 0x04;
const uint8_t HI_VOLTAGE_BIT = 0x08;
const uint8_t LONG_LINE_BIT = 0x10;

// Gives each test a fresh receiver. Several runs inside one test share it, so what one run changes
// is what the next run meets at its login.
class K41M09OneShotNet : public ::testing::Test {
protected:
    void SetUp() override {
        K41M09SimConfig config;
        config.password = PASSWORD;
        config.mac = MAC;
        sim = std::make_unique<SimulatedK41M09Receiver>(config);
        // The state is filled in before start(), so the first login already reads these values.
        sim->update([](K41M09SimState& s) {
            // Tenths of a MHz: 12345 shows as 1234.5 MHz, and -rfreq 1100.5 is kept as 11005.
            s.rf.frequency = 12345;
            s.rf.lnbConfig = LONG_LINE_BIT | POLARITY_BIT | LNB_POWER_BIT;
            s.rf.localOscillator = -9750;
            s.status.signalStrength = 105;
            s.status.demodulatorGain = 2;
            // Mantissa and negative power of ten: 1500 and 9 give 1500e-9, which is 1.5000e-06 in
            // -shsat and 1.50e-06 in the CSV record.
            s.status.vberMantissa = 1500;
            s.status.vberExponent = 9;
            // The displays double such counts to show a rate per second, 7 as 14/Second and 400 as
            // 800/sec, while the CSV records carry them undoubled.
            s.status.uncorrectables = 7;
            s.status.ethernetTransmit = 400;
            s.status.ethernetReceive = 200;
            s.status.ethernetDropped = 3;
            s.status.ethernetReceiveError = 4;
            s.status.ethernetTransmitError = 5;
            s.status.dvbAccepted = 6000;
            s.status.syncLoss = 9;
            // 2^48 + 1 is 281474976710657; a total cut down to 32 bits on its way would print as
            // 1.
            s.status.totalDvbPacketsAccepted = (1ull << 48) + 1;
            s.status.totalEthernetPacketsOut = 123456789012ull;
            s.status.totalUncorrectableTsPackets = 5;
            // A used table word is 0x2000 plus the PID: 0x2064 holds PID 100 and 0x2100 holds PID
            // 256. The table and configuration tests rely on these two entries.
            s.pidWords[0] = 0x2064;
            s.pidWords[1] = 0x2100;
        });
        // A fatal failure in SetUp keeps the test body from running against a receiver that did
        // not start.
        ASSERT_TRUE(sim->start()) << sim->error();
    }

    // The login switches come first and the test's own follow in their order. Old datagrams are
    // dropped just before the run, so port checks cover the latest run alone and have to be made
    // before the next one.
    TaviResult run(std::vector<std::string> switches, const std::string& password = PASSWORD) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", password};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        sim->clearDatagrams();
        return runTavi(arguments);
    }

    // The probe, the link's first poll, the login, the status and the PID table read-back, and the
    // link check of the first command: how a one-shot run starts.
    static std::vector<uint16_t> loginPorts() {
        // The order is compared exactly, so a change to the login's polls or reads has to be
        // repeated here.
        return {ktabport::STATUS_POLL, ktabport::STATUS_POLL, ktabport::PID, ktabport::STATUS_POLL, ktabport::PID,
                ktabport::STATUS_POLL};
    }
    // The ports the run sent to after its start, status polls left out.
    std::vector<uint16_t> messagePortsAfterLogin() const {
        std::vector<uint16_t> ports = portsReceived(*sim);
        const std::vector<uint16_t> start = loginPorts();
        // The size is tested first because std::equal reads start.size() elements of ports and
        // would run past the end of a shorter list. On a mismatch the whole list goes back, so the
        // caller's own comparison prints it.
        if (ports.size() < start.size() || !std::equal(start.begin(), start.end(), ports.begin())) {
            ADD_FAILURE() << "the run did not start with the login";
            return ports;
        }
        ports.erase(ports.begin(), ports.begin() + static_cast<long>(start.size()));
        // std::remove moves the kept ports to the front and erase cuts off the rest. A -sym run
        // that sent RF between two polls comes out as {RF}.
        ports.erase(std::remove(ports.begin(), ports.end(), ktabport::STATUS_POLL), ports.end());
        return ports;
    }

    std::unique_ptr<SimulatedK41M09Receiver> sim;
};

TEST_F(K41M09OneShotNet, LoginDatagramsAndTheDeviceDisplay) {
    TaviResult result = run({"-shdev"});
    EXPECT_EQ(result.out, std::string("\n\tDevice Type:\tK41M09\n\tMAC Address:\t") + MAC_TEXT +
                              "\n\tDSP Firmware:\tVer. 2, Rev. 1" + END_OF_RUN);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // Equality with the login's list shows that -shdev asks nothing more: it prints what the login
    // has read.
    EXPECT_EQ(portsReceived(*sim), loginPorts());
    // The login's two PID messages, which must have the request's length and be accepted by the
    // receiver.
    for (const SimDatagram& d : sim->received(ktabport::PID)) {
        EXPECT_EQ(d.verdict, SimVerdict::ACCEPTED);
        EXPECT_EQ(d.bytes.size(), k41m09size::PID_REQUEST);
    }
    EXPECT_TRUE(sim->received(SimulatedReceiver::DISCOVERY_PORT).empty()) << "the status probe was answered";
}

// Each display has a run of its own, so its text can be compared whole. The numbers follow from
// SetUp: dvbAccepted 6000 gives 12000/sec, and syncLoss 9 gives 18/sec as Corrupt.
TEST_F(K41M09OneShotNet, Displays) {
    const struct {
        const char* display;
        std::string text;
    } cases[] = {
        {"-shlan", std::string("\n\tNetwork Interface Settings:\n"
                               "\n\tReceiver MAC Address:\t\t") +
                       MAC_TEXT + "\n\tReceiver IP:\t\t\t" + sim->address() +
                       "\n\tReceiver Subnet Mask:\t\t255.0.0.0"
                       "\n\tDefault Gateway IP address:\t127.0.0.1"
                       "\n\tUnicast Status Destination:\t0.0.0.0:0"
                       "\n\tBroadcast Status Port:\t\t6516"
                       "\n\tIGMP:\t\t\t\tOFF "
                       "\n\n\tEthernet Packets out since boot: 123456789012\n"},
        {"-shsat", std::string("\tSatellite Interface Settings:\n"
                               "\n\tReceiver MAC Address:\t") +
                       MAC_TEXT +
                       "\n\tReceiver Mode:\t\t"
                       "\n\tFrequency:\t\t1234.5 MHz"
                       "\n\tSymbol Rate:\t\t27.500 Msps"
                       "\n\tViterbi Rate:\t\t3/4 QPSK\n"
                       "\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n"
                       "\tUncorrectable Rate:\t14/Second\n"
                       "\tViterbi Bit Error Rate:\t1.5000e-06\n"
                       "\n\tCarrier to Noise C/N:\t7.6dB\n"
                       "\tSignal Strength:\t98 percent\n"},
        {"-shlnb", "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t13-18v\n\tLong Line:\t\tOn\n"
                   "\tPolarization:\t\tHorizontal/Left\n\t22KHz Tone:\t\tOff\n"},
        {"-shtraf", "\nLAN interface statistics\n"
                    "\tTX:\t\t800/sec\n"
                    "\tRX:\t\t400/sec\n"
                    "\tDropped:\t6/sec\n"
                    "\tTXErr:\t\t10/sec\n"
                    "\n\tCumulative Ethernet Packets out: 123456789012"
                    "\n\nSatellite interface statistics\n"
                    "\tCumulative DVB Packets Accepted:\t\t281474976710657 \n"
                    "\tCumulative Uncorrectable TS Packets:\t\t5\n"
                    "\nDVB Packet Rates\n"
                    "\tAccepted:\t12000/sec\n"
                    "\tScrambled:\t0/sec\n"
                    "\tClear:\t\t0/sec\n"
                    "\tCorrupt:\t18/sec\n\n"},
    };
    for (const auto& c : cases) {
        TaviResult result = run({c.display});
        ASSERT_TRUE(loggedIn(result)) << c.display;
        EXPECT_EQ(result.out, c.text + END_OF_RUN) << c.display;
        EXPECT_EQ(result.status, 0) << c.display;
    }
}

// One row of the settings table: a run's switches, its output before END_OF_RUN, its exit status
// and a check of the receiver's state afterwards. An empty sentTo means that the setting must be
// refused before anything is sent.
struct SettingCase {
    std::vector<std::string> switches;
    std::string out;
    int status;
    std::vector<uint16_t> sentTo;  // the ports of the messages after the login's
    std::function<void(const K41M09SimState&)> check;
};

// Each setting against the receiver in its first state; what it sent is read back from the
// receiver's state, which it keeps only from a message whose signature it checked.
TEST_F(K41M09OneShotNet, Settings) {
    const uint16_t RF = ktabport::RF;
    const uint16_t NETWORK = ktabport::NETWORK;
    const SettingCase cases[] = {
        // The frequency's tenths go back unchanged with an unrelated change.
        {{"-sym", "30"}, "\nSymbol rate set.\n", 0, {RF},
         [](const K41M09SimState& s) {
             // The switch takes Msps and the receiver keeps thousandths of that, so 30 becomes
             // 30000. The fields below are checked because changing one tuner value must leave the
             // others as they were.
             EXPECT_EQ(s.rf.symbolRate, 30000);
             EXPECT_EQ(s.rf.frequency, 12345);
             EXPECT_EQ(s.rf.viterbiRate, 8);
             EXPECT_EQ(s.rf.lnbConfig, LONG_LINE_BIT | POLARITY_BIT | LNB_POWER_BIT);
             EXPECT_EQ(s.rf.localOscillator, -9750);
         }},
        {{"-rfreq", "1100.5"}, "\nReceive frequency set.\n", 0, {RF},
         [](const K41M09SimState& s) { EXPECT_EQ(s.rf.frequency, 11005); }},
        {{"-lnbpwr", "off"}, "\nLNB powered off.\n", 0, {RF},
         [](const K41M09SimState& s) { EXPECT_EQ(s.rf.lnbConfig, LONG_LINE_BIT | POLARITY_BIT); }},
        {{"-lnblc", "off"}, "\nLong line compensation turned off.\n", 0, {RF},
         [](const K41M09SimState& s) { EXPECT_EQ(s.rf.lnbConfig, POLARITY_BIT | LNB_POWER_BIT); }},
        {{"-lnbpol", "vertical"}, "LNB polarization changed successfully.\n", 0, {RF},
         [](const K41M09SimState& s) { EXPECT_EQ(s.rf.lnbConfig, LONG_LINE_BIT | LNB_POWER_BIT); }},
        {{"-lnbt", "on"}, "\nLNB tone turned on.\n", 0, {RF},
         [](const K41M09SimState& s) {
             // 0x13 with 0x04 added, 0x17: the tone bit joins the three that were set.
             EXPECT_EQ(s.rf.lnbConfig, LONG_LINE_BIT | BAND_BIT | POLARITY_BIT | LNB_POWER_BIT);
         }},
        // The high voltage alone: the model has no polarity switching voltage, so nothing is sent,
        // and the next setting of the run does not carry it.
        {{"-lnbv", "21v", "-lnbt", "on"}, "\nError changing LNB voltage range.\n\nLNB tone turned on.\n", 1, {RF},
         [](const K41M09SimState& s) { EXPECT_EQ(s.rf.lnbConfig & HI_VOLTAGE_BIT, 0); }},
        {{"-lnbtf", "44KHz"}, "\nError changing LNB tone frequency.\n", 1, {}, [](const K41M09SimState&) {}},
        {{"-gway", "127.0.0.254"}, "\nDefault gateway configuration OK \a \n", 0, {NETWORK},
         [](const K41M09SimState& s) { EXPECT_EQ(s.network.gateway, (SimAddress{127, 0, 0, 254})); }},
        {{"-igmp", "on"}, "\nIGMP ON. \a \n", 0, {NETWORK},
         [](const K41M09SimState& s) { EXPECT_TRUE(s.network.igmp); }},
        {{"-usa", "10.0.0.9"}, "\nUnicast IP address set.\a \n", 0, {NETWORK},
         [](const K41M09SimState& s) { EXPECT_EQ(s.network.unicastStatusIp, (SimAddress{10, 0, 0, 9})); }},
        {{"-usp", "8309"}, "\nUnicast status port set.\n", 0, {NETWORK},
         [](const K41M09SimState& s) { EXPECT_EQ(s.network.unicastStatusPort, 8309); }},
        {{"-bsp", "8565"}, "\nBroadcast status port set.\n", 0, {NETWORK},
         [](const K41M09SimState& s) { EXPECT_EQ(s.network.broadcastStatusPort, 8565); }},
    };
    // The rows share one receiver. The tuner block and the gateway are put back before each, while
    // IGMP, the unicast destination and the status ports stay as earlier rows left them, so a
    // network row checks just the field it sets.
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.switches[0]);
        sim->update([](K41M09SimState& s) {
            // The defaults have to be assigned first, as they would wipe the three fields set
            // below.
            s.rf = KTabRFSettings();
            s.rf.frequency = 12345;
            s.rf.lnbConfig = LONG_LINE_BIT | POLARITY_BIT | LNB_POWER_BIT;
            s.rf.localOscillator = -9750;
            s.network.gateway = {127, 0, 0, 1};
        });
        TaviResult result = run(c.switches);
        ASSERT_TRUE(loggedIn(result)) << c.switches[0];
        EXPECT_EQ(result.out, c.out + END_OF_RUN);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(messagePortsAfterLogin(), c.sentTo);
        c.check(sim->snapshot());
    }
}

// The switches after -reboot run after the run's own empty line.
TEST_F(K41M09OneShotNet, CommandsTheModelLacks) {
    const struct {
        std::vector<std::string> switches;
        // Tells on which side of END_OF_RUN the refusal is expected: -recm prints it before,
        // -goldcode after.
        bool afterTheEmptyLine;
    } lacking[] = {
        {{"-recm", "dvbs"}, false},   {{"-fwdall", "on", "10.0.0.1", "5000"}, false},
        {{"-modcod", "3/4", "qpsk"}, true}, {{"-goldcode", "5"}, true}, {{"-isi", "on"}, true},
        {{"-setisi", "5"}, true},     {{"-camwatchdog", "5"}, true},    {{"-updatefirmware", "/dev/null"}, true},
    };
    for (const auto& c : lacking) {
        TaviResult result = run(c.switches);
        ASSERT_TRUE(loggedIn(result)) << c.switches[0];
        EXPECT_EQ(result.out, c.afterTheEmptyLine ? END_OF_RUN + NOT_AVAILABLE : NOT_AVAILABLE + END_OF_RUN)
            << c.switches[0];
        EXPECT_EQ(result.status, 1) << c.switches[0];
        // The refusal must cost no message: nothing but the login and status polls may reach the
        // receiver.
        EXPECT_EQ(messagePortsAfterLogin(), std::vector<uint16_t>{}) << c.switches[0];
    }
}

TEST_F(K41M09OneShotNet, SetPasswordThenLogInWithIt) {
    TaviResult result = run({"-setpassword", "newpass1"});
    ASSERT_TRUE(loggedIn(result));
    EXPECT_EQ(result.out, "\nPassword changed successfully.\n" + END_OF_RUN);
    EXPECT_EQ(result.status, 0);
    // The exact count rules out a repeated message, and stopping here protects the [0] below from
    // an empty list.
    ASSERT_EQ(sim->received(ktabport::SET_PASSWORD).size(), 1u);
    EXPECT_EQ(sim->received(ktabport::SET_PASSWORD)[0].bytes.size(), k41m09size::SET_PASSWORD);
    EXPECT_EQ(sim->snapshot().password, "newpass1");
    // The receiver holds just the new password now, so exit status 0 shows that a login with it is
    // accepted.
    EXPECT_EQ(run({"-shdev"}, "newpass1").status, 0);
}

TEST_F(K41M09OneShotNet, Reboot) {
    TaviResult result = run({"-reboot"});
    EXPECT_EQ(result.out, "\nReceiver reboot is complete.\n" + END_OF_RUN);
    EXPECT_EQ(sim->snapshot().resets, 1);
}

// The new address lies outside loopback, so the outcome is read from the simulator's state and no
// further run is made against it.
TEST_F(K41M09OneShotNet, SetIPMovesTheReceiver) {
    TaviResult result = run({"-setip", "10.9.8.7", "255.255.0.0"});
    EXPECT_EQ(result.out, "\nIP address configuration OK \n");
    K41M09SimState s = sim->snapshot();
    EXPECT_EQ(s.network.ip, (SimAddress{10, 9, 8, 7}));
    EXPECT_EQ(s.network.subnetMask, (SimAddress{255, 255, 0, 0}));
}

// The table is read back at login; an added entry takes the first free one, marked on the wire.
TEST_F(K41M09OneShotNet, PIDTableCommands) {
    // Three runs follow, each with a login that reads the table back, so -del and -shpid work on
    // what the runs before them left in the receiver.
    TaviResult result = run({"-add", "300"});
    ASSERT_TRUE(loggedIn(result));
    EXPECT_EQ(result.status, 0) << result.out;
    K41M09SimState s = sim->snapshot();
    EXPECT_EQ(s.pidWords[0], 0x2064);
    EXPECT_EQ(s.pidWords[1], 0x2100);
    // 300 is 0x12C, which with 0x2000 added makes 0x212C. Entries 0 and 1 are in use, so entry 2
    // takes it.
    EXPECT_EQ(s.pidWords[2], 0x212C);
    result = run({"-del", "100"});
    EXPECT_EQ(result.status, 0) << result.out;
    // PID 100 sat in entry 0. The entry is freed in place with 0x1FFF, which is 8191, and the
    // entries behind it do not move up.
    EXPECT_EQ(sim->snapshot().pidWords[0], 0x1FFF);
    result = run({"-shpid"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("256"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("300"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("100"), std::string::npos) << result.out;
}

TEST_F(K41M09OneShotNet, XmlStatusPassesXmllint) {
    TaviResult result = run({"-xmlstatus"});
    EXPECT_EQ(result.status, 0);
    // The report comes after END_OF_RUN. This has to hold before substr, which throws when the
    // output is shorter than the prefix.
    ASSERT_EQ(result.out.compare(0, END_OF_RUN.size(), END_OF_RUN), 0);
    std::string xml = result.out.substr(END_OF_RUN.size());
    for (const char* element : {"<DEVICE_TYPE>K41M09</DEVICE_TYPE>", "<SYMBOL_RATE>27500</SYMBOL_RATE>",
                                "<TOTAL_DVB_PACKETS_ACCEPTED>281474976710657</TOTAL_DVB_PACKETS_ACCEPTED>"}) {
        EXPECT_NE(xml.find(element), std::string::npos) << element << "\n" << xml;
    }
    EXPECT_NE(xml.find(std::string("<RECEIVER_MAC>") + MAC_TEXT + "</RECEIVER_MAC>"), std::string::npos) << xml;
    // Skipping this late keeps the element checks above in force where xmllint is absent.
    if (!xmllintInstalled()) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    EXPECT_TRUE(xmllintAccepts(xml)) << xml;
}

TEST_F(K41M09OneShotNet, CsvRecordsFieldByField) {
    ScratchFolder scratch("e2e-k41m09-csv");
    const std::string file = scratch.path("status.csv");
    // Both runs append to one file, so the extended record is records[0] and the basic one
    // records[1].
    EXPECT_EQ(run({"-csv2status", file}).status, 0);
    EXPECT_EQ(run({"-csv1status", file}).status, 0);
    std::ifstream in(file);
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);) {
        records.push_back(line);
    }
    ASSERT_EQ(records.size(), 2u);
    const std::string basic = std::string("K41M09,") + MAC_TEXT + "," + sim->address() +
                              ",9,98.000000,Locked,Locked,No Fault,1.50e-06,7,7.639943,,6000,281474976710657,5,";
    // Raw counts: 400 sent, 200 received, 3 dropped and 4 receive errors, then the Ethernet total.
    // -shtraf shows the first three as 800, 400 and 6 per second.
    const std::string extended = basic + "400,200,3,4,123456789012,";
    EXPECT_EQ(records[0].substr(records[0].find(',') + 1), extended);
    EXPECT_EQ(records[1].substr(records[1].find(',') + 1), basic);
}

// The file holds the table as selected PIDs, each an MPE entry, and the LNB's high-voltage mode;
// loading it into the receiver after a change puts back what was saved, table and tuner alike.
TEST_F(K41M09OneShotNet, ASavedFileLoadsBackWhatWasSaved) {
    ScratchFolder scratch("e2e-k41m09-config");
    const std::string file = scratch.path("k41m09.xml");
    TaviResult saved = run({"-save", file});
    EXPECT_EQ(saved.out, "\nConfiguration saved to " + file + ".\n" + END_OF_RUN);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    // The 0x08 bit is clear in 0x13, hence HiVoltageMode OFF; 100 and 256 are the table words
    // without their 0x2000.
    for (const char* expected : {"<K41M09_CONFIG>", "PIDS=\"Selected\"", "HiVoltageMode=\"OFF\"",
                                 "<PID Number=\"100\" Processing=\"MPE\" />",
                                 "<PID Number=\"256\" Processing=\"MPE\" />"}) {
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    }
    EXPECT_EQ(xml.find("8191"), std::string::npos) << "free entries are not selected PIDs\n" << xml;
    const K41M09SimState before = sim->snapshot();

    // The table, the tuner and the network settings each get something to undo; without these
    // changes a load that did nothing would pass.
    sim->update([](K41M09SimState& s) {
        s.pidWords = K41M09SimState::filledPids();
        s.rf.symbolRate = 1000;
        s.rf.lnbConfig = 0;
        s.network.igmp = true;
    });
    TaviResult loaded = run({"-load", file});
    EXPECT_EQ(loaded.out, "\nConfiguration loaded.\n" + END_OF_RUN);
    EXPECT_EQ(loaded.status, 0);
    K41M09SimState after = sim->snapshot();
    EXPECT_EQ(after.pidWords, before.pidWords);
    EXPECT_EQ(after.rf.symbolRate, before.rf.symbolRate);
    EXPECT_EQ(after.rf.frequency, before.rf.frequency);
    EXPECT_EQ(after.rf.lnbConfig, before.rf.lnbConfig);
    EXPECT_EQ(after.rf.localOscillator, before.rf.localOscillator);
    EXPECT_EQ(after.network.ip, before.network.ip);
    EXPECT_FALSE(after.network.igmp);
    // One message for each changed block, in this order. run() dropped the datagrams of the save,
    // so these are the load's own.
    EXPECT_EQ(messagePortsAfterLogin(), (std::vector<uint16_t>{ktabport::PID, ktabport::RF, ktabport::NETWORK}));
}

}  // namespace
