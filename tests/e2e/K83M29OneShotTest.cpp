// The built tavi against a simulated K83M29: the login's datagrams, the displays of its DVB-S2
// tuner, the CSV records, each DVB-S2 setting's RF message byte by byte, forwarding the whole
// stream, the network, password and reboot switches, and a shell run.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "LoopbackAddressClaim.h"
#include "ShellPty.h"
#include "SimulatedK83M29Receiver.h"
#include "support/CaseNames.h"
#include "support/OneShotFailures.h"
#include "support/OneShotTransport.h"
#include "support/ScratchFolder.h"
#include "support/TaviRun.h"
#include "support/VirtualTime.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The simulator is configured with this password and run() logs in with it by default, so a test
// that changes the receiver's password has to hand the new one to run() itself.
const char* const PASSWORD = "secret";
// The login test expects zero datagrams on each of these ports, one by one, so a read of a table
// added to the login for this model shows up with the port number.
const uint16_t ABSENT_TABLE_PORTS[] = {ktabport::CA_PROGRAM, ktabport::CAM_WATCHDOG, ktabport::FIXED_KEYS,
                                       ktabport::CIPHER_SABER, ktabport::KEY_SERVER};

// Each test gets a fresh simulated receiver. The usual course is to set the receiver's state with
// sim->update, start tavi through run(), then compare three things: the text it printed, the
// datagrams the receiver recorded and the state it ended in.
class K83M29OneShot : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes gtest skip the test body, so no test goes on against a
    // receiver that did not start.
    void SetUp() override {
        K83M29SimConfig config;
        config.password = PASSWORD;
        sim = std::make_unique<SimulatedK83M29Receiver>(config);
        // Tuned by hand: DVB-S2 at 1234.5 MHz, LO 9750 MHz below the carrier.
        sim->update([](K83M29State& s) {
            // The frequency is held in tenths of a megahertz: 12345 is 1234.5 MHz in the displays
            // and 0x3039 in the RF message, the bytes 0x30 0x39 at offset 2.
            s.krowRf.frequency = 12345;
            // Every satellite display and RF message gives this number back as the gold code, 9750
            // in text and 00 00 26 16 in bytes, unless the test or its switch replaces it.
            s.krowRf.goldCode = 9750;
            s.streamDestination = {{239, 1, 1, 1}, 5000};
        });
        ASSERT_TRUE(transport.start(*sim)) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim));
    }

    // The address is asked from the simulator at each call because -setip moves it. The switches
    // follow the login arguments in the order given.
    TaviResult run(std::vector<std::string> switches, const std::string& password = PASSWORD) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", password};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        // Clearing before the run makes the datagram checks speak of this run alone. Without it a
        // second run in the same test would also count the messages of the first.
        sim->clearDatagrams();
        return transport.run(arguments);
    }

    // The one RF message of the last run.
    Bytes rfMessage() {
        // These checks are EXPECT and not ASSERT because gtest's fatal assertions can only be used
        // in functions that return void. With no message the result is empty, which the caller's
        // size check then catches. With several, the failure is recorded and the first one is
        // returned.
        std::vector<SimDatagram> rf = sim->received(ktabport::RF);
        EXPECT_EQ(rf.size(), 1u);
        if (rf.empty()) {
            return {};
        }
        EXPECT_EQ(rf[0].verdict, SimVerdict::ACCEPTED);
        return rf[0].bytes;
    }

    std::string mac() const { return macOf(sim->snapshot().mac); }

    OneShotTransport transport;
    // Null until SetUp builds it from its configuration. The helpers and tests dereference it
    // unchecked, which holds because SetUp runs before any of them.
    std::unique_ptr<SimulatedK83M29Receiver> sim;
};

using K83M29OneShotNet = K83M29OneShot;
// The cases that only wait out a receiver's unanswered tries.
using K83M29OneShotInProcess = InProcess<K83M29OneShot>;

// A range that runs past the end gives an empty result instead of a read outside the vector:
// offset 8 and count 4 on a 10-byte message is 10 < 12, so nothing is returned and a comparison
// with non-empty expected bytes fails normally.
Bytes slice(const Bytes& bytes, size_t offset, size_t count) {
    if (bytes.size() < offset + count) {
        return {};
    }
    return Bytes(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + count));
}

// The comparison yields a bool, which adds 1 for a match and 0 otherwise.
size_t count(const std::vector<uint16_t>& ports, uint16_t port) {
    size_t n = 0;
    for (uint16_t p : ports) {
        n += p == port;
    }
    return n;
}

// The probe and the link poll 8209, the login reads the PID table, the read-back reads it and
// the remap rules; nothing goes to the ports of tables the model lacks.
TEST_F(K83M29OneShotNet, LoginDatagramsAndTheDeviceDisplay) {
    TaviResult result = run({"-shdev"});
    EXPECT_EQ(result.out, "\n\tDevice Type:\tK83M29\n\tMAC Address:\t" + mac() +
                              "\n\tDSP Firmware:\tVer. 2, Rev. 10\n\tFPGA Firmware:\tVer. 3, Rev. 1\n" + END_OF_RUN);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    std::vector<uint16_t> ports = portsReceived(*sim);
    // Four is the least the later counts can add up to: one status poll, two PID table reads and
    // one read of the remap rules. The fatal check also guards the access to ports[0] below.
    ASSERT_GE(ports.size(), 4u);
    EXPECT_EQ(ports[0], ktabport::STATUS_POLL);
    EXPECT_EQ(count(ports, ktabport::PID), 2u);
    EXPECT_EQ(count(ports, ktabport::IP_REMAP), 1u);
    for (uint16_t port : ABSENT_TABLE_PORTS) {
        EXPECT_EQ(count(ports, port), 0u) << port;
    }
    // The status poll already identified this model, so no discovery request may go out. The K83
    // receivers, which do not answer that poll, are the ones found by discovery.
    EXPECT_EQ(count(ports, SimulatedReceiver::DISCOVERY_PORT), 0u);
    for (const SimDatagram& d : sim->received(ktabport::PID)) {
        EXPECT_EQ(d.bytes.size(), 64u);
        EXPECT_EQ(d.verdict, SimVerdict::ACCEPTED);
    }
}

TEST_F(K83M29OneShotNet, SatelliteDisplayWithAutomaticRateAndModeISIAndTargetModcod) {
    sim->update([](K83M29State& s) {
        // All four low bits are on. The switch cases further down show them apart: 0x01 is the
        // automatic symbol rate, 0x04 alone is DVB-S2, 0x02 together with 0x04 is the automatic
        // mode, and 0x08 is the input stream filter.
        s.krowRf.demodConfig = 0x0F;
        s.krowRf.inputStreamIdentifier = 52;
        // A target that is set is shown by its own name, here 3/4 QPSK, without the "(ANY)" that
        // follows the received one when no target is set. The -modcod case below sends the same 7
        // for the same words.
        s.krowRf.targetModcod = 7;
        s.krowRf.goldCode = 262141;
        // With the automatic rate on, the display shows the rate the receiver found, in
        // thousandths of a Msps: 27000 becomes 27.000.
        s.status.foundSymbolRate = 27000;
        // The rate counts in millionths, so 1234 is 0.001234. Only three digits survive: the
        // display prints 1.2300e-03 and the CSV record 1.23e-03.
        s.status.ber = 1234;
    });
    TaviResult result = run({"-shsat"});
    EXPECT_EQ(result.out, "\tSatellite Interface Settings:\n"
                          "\n\tReceiver MAC Address:\t" +
                              mac() +
                              "\n\tReceiver Mode:\t\tDVBS2 (Auto)"
                              "\n\tFrequency:\t\t1234.5 MHz"
                              "\n\tSymbol Rate:\t\t27.000 Msps (Auto)"
                              "\n\tModCod:\t\t\t3/4 QPSK"
                              "\n\tGold code:\t\t262141\n"
                              "\tInput Stream Filter:\tOn"
                              "\n\tInput Stream ID:\t52\n"
                              "\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n"
                              "\tUncorrectable Rate:\t0/Second\n"
                              "\tPacket Error Rate:\t1.2300e-03\n"
                              "\n\tCarrier to Noise C/N:\t8.5dB\n"
                              "\tSignal Strength:\t-45 dBm\n" +
                              END_OF_RUN);
    EXPECT_EQ(result.status, 0);
}

TEST_F(K83M29OneShotNet, SatelliteDisplayWithoutLockOrTarget) {
    sim->update([](K83M29State& s) {
        s.krowRf.demodConfig = 0x05;  // DVB-S2 only, automatic rate
        // Without lock the measured values give way to fixed texts: the symbol rate is plain AUTO
        // with no number, C/N is N/A and the signal strength is -100 dBm.
        s.status.locked = 0;
        // No target is set here, so the display falls back to the modcod in the status, and 12
        // reads as 3/5 8PSK with "(ANY)" behind it.
        s.status.modCode = 12;
    });
    TaviResult result = run({"-shtun"});
    EXPECT_EQ(result.out, "\tSatellite Interface Settings:\n"
                          "\n\tReceiver MAC Address:\t" +
                              mac() +
                              "\n\tReceiver Mode:\t\tDVBS2"
                              "\n\tFrequency:\t\t1234.5 MHz"
                              "\n\tSymbol Rate:\t\tAUTO"
                              "\n\tModCod:\t\t\t3/5 8PSK (ANY)"
                              "\n\tGold code:\t\t9750\n"
                              "\tInput Stream Filter:\tOff"
                              "\n\tInput Stream ID:\t0\n"
                              "\n\tSignal Lock:\t\tOff\n\tData Lock:\t\tOff\n"
                              "\tUncorrectable Rate:\t0/Second\n"
                              "\tPacket Error Rate:\t0.0000e+00\n"
                              "\n\tCarrier to Noise C/N:\tN/A\n"
                              "\tSignal Strength:\t-100 dBm\n" +
                              END_OF_RUN);
}

TEST_F(K83M29OneShotNet, LanAndLnbDisplays) {
    sim->update([](K83M29State& s) {
        s.network.igmp = true;
        s.krowRf.lnbConfig = 0x5D;  // power, band, high voltage, long line, tone
        // A negative voltage stands for the short circuit. The display reports the fault and adds
        // two bell characters, which are part of the compared text.
        s.status.lnbVoltage = -1;
        // More than 32 bits can hold (4294967295 at most), so a counter narrowed anywhere between
        // the datagram and the display would print another number.
        s.status.totalEthernetPacketsOut = 123456789012ull;
    });
    TaviResult lan = run({"-shlan"});
    EXPECT_EQ(lan.out, "\n\tNetwork Interface Settings:\n"
                       "\n\tReceiver MAC Address:\t\t" +
                           mac() + "\n\tReceiver IP:\t\t\t" + sim->address() +
                           "\n\tReceiver Subnet Mask:\t\t255.0.0.0"
                           "\n\tDefault Gateway IP address:\t127.0.0.1"
                           "\n\tUnicast Status Destination:\t0.0.0.0:0"
                           "\n\tBroadcast Status Port:\t\t6516"
                           "\n\tIGMP:\t\t\t\tON "
                           "\n\n\tEthernet Packets out since boot: 123456789012\n" +
                           END_OF_RUN);
    TaviResult lnb = run({"-shlnb"});
    EXPECT_EQ(lnb.out, "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tFault - short detected \a\a\n\tVoltage Range:\t\t21v"
                       "\n\tLong Line:\t\tOn\n\tPolarization:\t\tVertical/Right\n\t44KHz Tone:\t\tOn\n" +
                           END_OF_RUN);
}

TEST_F(K83M29OneShotNet, CsvRecordsCarryTheReceiversFields) {
    ScratchFolder scratch("e2e-krow");
    const std::string file = scratch.path("status.csv");
    sim->update([](K83M29State& s) {
        s.status.syncLoss = 7;
        s.status.ber = 1234;
        // Above 32767, so a 16-bit field read as signed would come out negative in the record. The
        // transmit rate below uses the same value for the same check.
        s.status.dvbAccepted = 40000;
        // The largest unsigned 64-bit value: a signed conversion would print -1 and a pass through
        // double would lose the last digits.
        s.status.totalDvbPacketsAccepted = 18446744073709551615ull;
        s.status.totalUncorrectableTsPackets = 5;
        s.status.ethernetTransmit = 40000;
        s.status.ethernetReceive = 100;
        s.status.ethernetDropped = 3;
        s.status.ethernetReceiveError = 4;
        s.status.totalEthernetPacketsOut = 123456789012ull;
    });
    EXPECT_EQ(run({"-csv2status", file}).status, 0);
    std::ifstream in(file);
    std::string record;
    ASSERT_TRUE(std::getline(in, record));
    // After the time stamp: the basic fields (no percentage on this model), then the LAN ones.
    const std::string fields = ",K83M29," + mac() + "," + sim->address() +
                               ",7,,Locked,Locked,No Fault,1.23e-03,0,8.500000,-45,40000,18446744073709551615,5,"
                               "40000,100,3,4,123456789012,";
    // The time stamp differs from run to run, so only the end of the record is compared. The fatal
    // check must come first: were the record shorter, the unsigned subtraction below would wrap
    // and substr would throw. Strictly greater also demands that something stands before the
    // fields.
    ASSERT_GT(record.size(), fields.size());
    EXPECT_EQ(record.substr(record.size() - fields.size()), fields) << record;
}

// One switch and what it must do: the text it prints, and the bytes it must leave at one place in
// the RF message.
struct RFCase {
    const char* name;
    std::vector<std::string> switches;
    const char* out;  // the whole standard output of the run
    // Where the expected bytes begin in the 40-byte message. The test also uses it to tell which
    // field the switch itself changes, so that this field is not held to its old value.
    size_t offset;
    Bytes expected;
};

// gtest finds this function by argument-dependent lookup and prints the case's name when a test
// fails, in place of a dump of the struct's bytes.
void PrintTo(const RFCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class K83M29RFSwitchNet : public K83M29OneShot, public ::testing::WithParamInterface<RFCase> {};

// Each switch sends the whole 40-byte message once; the other fields are what the status said.
TEST_P(K83M29RFSwitchNet, SendsItsFieldInTheWholeMessage) {
    const RFCase& c = GetParam();
    TaviResult result = run(c.switches);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, 0);
    Bytes rf = rfMessage();
    ASSERT_EQ(rf.size(), 40u);
    EXPECT_EQ(slice(rf, c.offset, c.expected.size()), c.expected);
    // A setting must not disturb its neighbours: frequency and gold code have to go back as the
    // receiver reported them, or changing one field would retune the receiver.
    if (c.offset != 2) {
        EXPECT_EQ(slice(rf, 2, 2), (Bytes{0x30, 0x39})) << "1234.5 MHz as it was read";
    }
    if (c.offset != 8) {
        EXPECT_EQ(slice(rf, 8, 4), (Bytes{0x00, 0x00, 0x26, 0x16})) << "gold code 9750 as it was read";
    }
}

// Every case starts from a fresh receiver whose byte at offset 5 is 0x06, so the filter gives 0x06
// | 0x08 = 0x0E and the automatic rate 0x06 | 0x01 = 0x07. The symbol rate case spans six bytes
// from offset 0: the zero rate, the untouched frequency and then that mode byte. Gold code 262141
// is 0x0003FFFD, and stream 52 is 0x34.
const RFCase RF_CASES[] = {
    {"GoldCode", {"-goldcode", "262141"}, "\n\nModulator gold code changed successfully.\n", 8, {0x00, 0x03, 0xFF, 0xFD}},
    {"ReceiverModeAuto", {"-recm", "auto"}, "Receiver mode changed successfully.\n\n", 5, {0x06}},
    {"ReceiverModeDvbS2", {"-recm", "dvbs2"}, "Receiver mode changed successfully.\n\n", 5, {0x04}},
    {"AutomaticSymbolRate", {"-sym", "0"}, "\nSymbol rate set.\n\n", 0, {0x00, 0x00, 0x30, 0x39, 0x01, 0x07}},
    {"Modcod", {"-modcod", "3/4", "qpsk"}, "\nMODCOD changed successfully.\n", 16, {0x00, 0x07}},
    {"IsiOn", {"-isi", "on"}, "\n\nInput Stream Identifier filtering turned on.\n", 5, {0x0E}},
    {"SetIsi", {"-setisi", "52"}, "\n\nInput Stream Identifier changed successfully.\n", 12, {0x00, 0x34}},
};

INSTANTIATE_TEST_SUITE_P(Switches, K83M29RFSwitchNet, ::testing::ValuesIn(RF_CASES), caseNameField);

TEST_F(K83M29OneShotNet, ForwardAllOnThenOffKeepsTheDestination) {
    TaviResult on = run({"-fwdall", "on", "239.2.2.2", "6000"});
    EXPECT_EQ(on.out, "\nForward All Command Successful.\n\n");
    K83M29State s = sim->snapshot();
    EXPECT_TRUE(s.streamingMode == 2 || s.streamingMode == 3) << s.streamingMode;
    EXPECT_EQ(s.streamDestination.ip, (SimAddress{239, 2, 2, 2}));
    EXPECT_EQ(s.streamDestination.port, 6000);

    // No address is given this time, so the destination checked below can only be the one from the
    // first run, carried over by way of the receiver's own report.
    TaviResult off = run({"-fwdall", "off"});
    EXPECT_EQ(off.status, 0) << off.out;
    // The snapshot is a copy, so it has to be taken again to see what the second run changed.
    s = sim->snapshot();
    EXPECT_EQ(s.streamingMode, 1);
    EXPECT_EQ(s.streamDestination.ip, (SimAddress{239, 2, 2, 2}));
    EXPECT_EQ(s.streamDestination.port, 6000);
}

// A receiver that takes no RF message costs four tries a second apart, then the failure text.
TEST_F(K83M29OneShotInProcess, SilentRFPortFailsTheSettingAfterFourTries) {
    sim->setFaults(ktabport::RF, SimFaults{true});
    TaviResult result = run({"-modcod", "3/4", "qpsk"});
    EXPECT_EQ(result.out, "\n\nError changing receiver MODCOD.\n");
    EXPECT_EQ(result.status, 1);
    // The simulator records a datagram even when it leaves it unanswered, which is what lets the
    // tries be counted.
    EXPECT_EQ(sim->received(ktabport::RF).size(), 4u);
    // The duration is compared exactly, which works because the transport reports virtual time and
    // not that of a real clock.
    EXPECT_EQ(transport.lastRunMicros(), virtualtime::UNANSWERED_EXCHANGE) << "four one-second tries";
}

// The PID list has 16 entries, every one MPE, sent in one message that keeps the streaming
// mode and the destination the receiver reported; per-PID routing is not this model's.
TEST_F(K83M29OneShotNet, PIDCommandsEditTheSixteenEntryList) {
    // Set to something other than the 1 that forwarding off leaves, so that the write can be seen
    // to carry the reported mode.
    sim->update([](K83M29State& s) { s.streamingMode = 3; });
    TaviResult add = run({"-add", "256", "4096"});
    EXPECT_EQ(add.status, 0) << add.out;
    std::vector<SimDatagram> pid = sim->received(ktabport::PID);
    ASSERT_FALSE(pid.empty());
    // The login's reads of the table go to the same port and come earlier, so the write is the
    // last message there. The reference points into pid, which has to stay alive and unchanged
    // while it is used.
    const Bytes& write = pid.back().bytes;
    ASSERT_EQ(write.size(), 64u);
    EXPECT_EQ(slice(write, 0, 10), (Bytes{0x00, 0x02, 0x00, 0x03, 239, 1, 1, 1, 0x13, 0x88}));
    K83M29State s = sim->snapshot();
    EXPECT_EQ(s.pids[0], 256);
    EXPECT_EQ(s.pids[1], 4096);
    // 0x1FFF, the null-packet PID of MPEG transport streams, marks a free entry: two PIDs were
    // added, so the third slot must still be free.
    EXPECT_EQ(s.pids[2], 0x1FFF);
    EXPECT_EQ(s.streamingMode, 3);

    TaviResult map = run({"-mpid", "256", "239.1.1.1", "5000"});
    EXPECT_EQ(map.out, "\nCommand not available for this receiver model.\n" + END_OF_RUN);
}

TEST_F(K83M29OneShotNet, SetipMovesTheReceiver) {
    std::string next = LoopbackAddressClaim::reserveSpare();
    ASSERT_FALSE(next.empty());
    TaviResult result = run({"-setip", next, "255.255.0.0"});
    EXPECT_EQ(result.out, "\nIP address configuration OK \n");
    EXPECT_EQ(result.status, 0);
    // The simulator really moves, so its own address has to be the new one once the command
    // reports success.
    EXPECT_EQ(sim->address(), next);
    std::vector<SimDatagram> network = sim->received(ktabport::NETWORK);
    ASSERT_EQ(network.size(), 1u);
    EXPECT_EQ(slice(network[0].bytes, 4, 4), (Bytes{255, 255, 0, 0}));
    EXPECT_EQ(sim->snapshot().network.subnetMask, (SimAddress{255, 255, 0, 0}));
}

TEST_F(K83M29OneShotInProcess, SetpasswordThenRebootWithTheNewOne) {
    TaviResult change = run({"-setpassword", "newpass"});
    EXPECT_EQ(change.out, "\nPassword changed successfully.\n\n");
    EXPECT_EQ(sim->snapshot().password, "newpass");
    // run() still uses the old password by default, and the receiver now has to refuse it. The
    // next run passes the new one and gets in.
    EXPECT_EQ(run({"-shdev"}).out, "\nLogin unsuccessful.\n\n");
    TaviResult reboot = run({"-reboot"}, "newpass");
    EXPECT_EQ(reboot.out, "\nReceiver reboot is complete.\n\n");
    EXPECT_EQ(reboot.status, 0);
    EXPECT_EQ(sim->snapshot().resets, 1);
}

TEST_F(K83M29OneShotNet, ShellSetsTheGoldCodeAndShowsIt) {
    ShellPty shell({sim->address()});
    ASSERT_TRUE(shell.started());
    const std::string prompt = "TAVI " + sim->address() + "> ";
    // Each wait returns a position in the shell's output, or npos if the text did not come. Later
    // waits start from the previous position, so earlier output cannot satisfy them.
    ASSERT_NE(shell.waitFor("Password: "), std::string::npos) << shell.output();
    shell.type(std::string(PASSWORD) + "\n");
    size_t at = shell.waitFor(prompt);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("gold code 1234\n");
    at = shell.waitFor("Modulator gold code changed successfully.", at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("show satellite\n");
    // The terminal turns each newline the program writes into a carriage return and a newline,
    // hence "\r\n" here where the one-shot displays have "\n".
    at = shell.waitFor("\tGold code:\t\t1234\r\n", at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("exit\n");
    // The receiver's state is read only after the shell has ended.
    shell.waitForExit();
    EXPECT_EQ(sim->snapshot().krowRf.goldCode, 1234u);
}

}  // namespace
