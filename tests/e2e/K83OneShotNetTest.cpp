// The built tavi against simulated K83Base receivers, as a user runs it, one test body over the
// thirteen models: the login's datagrams in order, every display, the XML report through
// xmllint, both CSV lines, every setting the model has with what reached the receiver (or the
// text of a model that lacks it), the address change found again, the password change, the
// reboot and one shell session. A refused login is pinned in process (RefusedLoginTest.cpp).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "LoopbackAddressClaim.h"
#include "ShellPty.h"
#include "SimulatedK83Receiver.h"
#include "support/CaseNames.h"
#include "support/OneShotFailures.h"
#include "support/ScratchFolder.h"
#include "support/TaviRun.h"

namespace {

// Only the password the receiver starts with: run() asks the simulator for the current one, while
// the shell session types this one.
const char* const PASSWORD = "secret";
// Whether this text comes before or after END_OF_RUN depends on when the switch is handled, so the
// tests add that part themselves.
const char* const NOT_AVAILABLE = "\nCommand not available for this receiver model.\n";

// The flags choose what a model is expected to do. dvbs2 decides the satellite display, the data
// lock and whether the DVB-S2 switches work, cam adds the CAM firmware line, and pidList drops the
// name read from the login and rules out forwarding the whole stream.
struct ModelCase {
    const char* name;
    bool dvbs2;
    bool cam;
    bool pidList = false;  // no programs, so no names to read
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

const ModelCase MODELS[] = {
    {"K83", false, false},         {"K83M32", true, false},       {"K83M39", false, false},
    {"K83M41", true, false},       {"K83M31", false, true},       {"K83M38", true, true},
    {"K83M40", false, true},       {"K83M42", true, true},        {"K83M33", true, false, true},
    {"K83M34", true, false, true}, {"K83M35", true, false, true}, {"K83M36", true, false},
    {"K83M37", true, true},
};

// These codes are the first two bytes of a message on the command port, high byte first.
// commandOpcodes() reads them back from the recorded datagrams, so a whole run can be compared as
// one list.
const uint16_t STATUS = 0x8002;
const uint16_t GET_NETWORK = 0x800E;
const uint16_t GET_RF = 0x800D;
const uint16_t GET_IP_REMAP = 0x800A;
const uint16_t GET_VPROGRAM_LIST = 0x8007;
const uint16_t GET_PSI = 0x8008;
const uint16_t IDENTIFY = 0x800C;
const uint16_t RF_CONFIG = 0x8000;
const uint16_t NET_CONFIG = 0x8001;

// Every test runs once per model on its own simulated receiver. Since run() clears the recorded
// datagrams first, commandOpcodes() and settingsMessages() speak of the latest run only, while the
// receiver's state carries on from run to run within a test.
class K83OneShotNet : public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override {
        K83SimConfig config;
        config.model = GetParam().name;
        config.password = PASSWORD;
        config.mac = SimMac{0x02, 0x47, 0x19, 0x83, 0x00, 0x01};  // kept across the address change
        sim = std::make_unique<SimulatedK83Receiver>(config);
        sim->update([](K83SimState& s) {
            s.status.signalLevel = -42;
            // In tenths of a decibel: 87 is shown as 8.7dB in the satellite display and as
            // 8.700000 in the CSV lines.
            s.status.cnRatio = 87;
            // The first value is above the signed 32-bit limit and the fourth above the unsigned
            // one. They come back as the DVB packets accepted and the Ethernet packets sent, so a
            // narrowed counter would show in the displays, the XML and the CSV lines. The second,
            // 17, is the count of uncorrectable packets.
            s.status.counters = {4000000000ull, 17, 5, 123456789012ull, 9, 2};
        });
        ASSERT_TRUE(sim->start()) << sim->error();
    }

    // Logged in with the receiver's password of the moment, at its address or the one given.
    TaviResult run(std::vector<std::string> switches, const std::string& address = "") {
        // Taking the password from the snapshot lets a run that follows -setpassword log in
        // without the caller tracking the change.
        std::vector<std::string> arguments = {"-ip", address.empty() ? sim->address() : address, "-pw",
                                              sim->snapshot().password};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        sim->clearDatagrams();
        return runTavi(arguments);
    }

    // The login's polls, the read-back and the link check of the first command.
    std::vector<uint16_t> loginOpcodes() const {
        // The order is part of the check, because the tests compare this list with the recorded
        // one element by element. A command that sends something appends its own opcode to it.
        std::vector<uint16_t> login = {STATUS, STATUS, GET_NETWORK, GET_RF, GET_IP_REMAP, GET_VPROGRAM_LIST};
        if (!GetParam().pidList) {
            login.push_back(GET_PSI);
        }
        login.push_back(IDENTIFY);
        return login;
    }

    std::vector<uint16_t> commandOpcodes() const {
        std::vector<uint16_t> opcodes;
        for (const SimDatagram& d : sim->received(sim->commandPort())) {
            // The bytes 0x80 0x0D give 0x800D. A datagram too short to hold an opcode is listed as
            // 0, which matches none of the expected codes, so it fails the comparison instead of
            // being read past its end.
            opcodes.push_back(d.bytes.size() >= 2 ? static_cast<uint16_t>(d.bytes[0] << 8 | d.bytes[1]) : 0);
        }
        return opcodes;
    }

    // The signed settings messages of the last run: opcode and length, each acknowledged.
    size_t settingsMessages(uint16_t opcode, size_t length) const {
        // Messages with the opcode are counted whatever their length or verdict. A wrong one
        // therefore fails its own check here and still appears in the number the caller compares.
        size_t count = 0;
        for (const SimDatagram& d : sim->received(sim->commandPort())) {
            if (d.bytes.size() >= 2 && (d.bytes[0] << 8 | d.bytes[1]) == opcode) {
                EXPECT_EQ(d.bytes.size(), length);
                EXPECT_EQ(d.verdict, SimVerdict::ACCEPTED);
                ++count;
            }
        }
        return count;
    }

    std::string mac() const { return macOf(sim->snapshot().mac); }

    std::string deviceDisplay() const {
        // The expected text is built from the simulator's state, so a test may change the versions
        // first and compare without repeating them.
        K83SimState s = sim->snapshot();
        char text[512];
        snprintf(text, sizeof text,
                 "\n\tDevice Type:\t%s\n\tMAC Address:\t%02x-%02x-%02x-%02x-%02x-%02x\n\tDSP Firmware:\tVer. %d, Rev. %d",
                 GetParam().name, s.mac[0], s.mac[1], s.mac[2], s.mac[3], s.mac[4], s.mac[5], s.dspVersion,
                 s.dspRevision);
        // The buffer is used again for the following lines, so its text has to be copied out
        // before the next snprintf overwrites it.
        std::string display = text;
        if (GetParam().cam) {
            snprintf(text, sizeof text, "\n\tCAM Firmware:\tVer. %d, Rev. %d", s.camVersion, s.camRevision);
            display += text;
        }
        snprintf(text, sizeof text, "\n\tFPGA Firmware:\tVer. %d, Rev. %d\n", s.fpgaVersion, s.fpgaRevision);
        return display + text;
    }

    std::unique_ptr<SimulatedK83Receiver> sim;
};

// The probe finds nothing on 8209, the discovery reply on 8264 makes the model; the login is
// one signed poll, then the status and the two settings reads; each command checks the link.
TEST_P(K83OneShotNet, LoginDatagramsAndTheDeviceDisplay) {
    // Set on every model, although only those with a CAM print it: on the others the same values
    // must leave no trace in the display.
    sim->update([](K83SimState& s) {
        s.camVersion = 3;
        s.camRevision = 1;
    });
    TaviResult result = run({"-shdev"});
    EXPECT_EQ(result.out, deviceDisplay() + END_OF_RUN);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sim->received(SimulatedReceiver::DISCOVERY_PORT).size(), 1u);
    EXPECT_EQ(commandOpcodes(), loginOpcodes());
    for (const SimDatagram& d : sim->received(sim->commandPort())) {
        EXPECT_EQ(d.verdict, SimVerdict::ACCEPTED);
    }
}

TEST_P(K83OneShotNet, ReceiverModeWhereTheModelHasIt) {
    TaviResult result = run({"-recm", "dvbs2"});
    if (!GetParam().dvbs2) {
        EXPECT_EQ(result.out, NOT_AVAILABLE + END_OF_RUN);
        // The refusal is decided without asking the receiver: the command port sees the login and
        // nothing more.
        EXPECT_EQ(commandOpcodes(), loginOpcodes());
        return;
    }
    EXPECT_EQ(result.out, "Receiver mode changed successfully.\n" + END_OF_RUN);
    std::vector<uint16_t> withChange = loginOpcodes();
    // Exactly one message beyond the login, and it has to be the last.
    withChange.push_back(RF_CONFIG);
    EXPECT_EQ(commandOpcodes(), withChange);
    K83SimState s = sim->snapshot();
    EXPECT_EQ(s.rf.demodConfig, 0x04);
    // The RF group is sent as a whole, so the fields the switch did not touch are checked too. A
    // rate or frequency missing from the message would have overwritten the receiver's own.
    EXPECT_EQ(s.rf.symbolRate, 27500);
    EXPECT_EQ(s.rf.frequency, 12000);
    EXPECT_EQ(s.rf.localOsc, -5150);
}

// A polled receiver has no status destination.
TEST_P(K83OneShotNet, StatusPortCommandsAreNotOffered) {
    TaviResult result = run({"-bsp", "6516"});
    ASSERT_TRUE(loggedIn(result));
    EXPECT_EQ(result.out, NOT_AVAILABLE + END_OF_RUN);
    result = run({"-usa", "127.0.0.1"});
    EXPECT_EQ(result.out, NOT_AVAILABLE + END_OF_RUN);
}

TEST_P(K83OneShotNet, Displays) {
    const bool s2 = GetParam().dvbs2;
    TaviResult result = run({"-shlan", "-shlnb", "-shsat", "-shtraf"});
    const std::string lan = "\n\tNetwork Interface Settings:\n\n\tReceiver MAC Address:\t\t" + mac() +
                            "\n\tReceiver IP:\t\t\t" + sim->address() +
                            "\n\tReceiver Subnet Mask:\t\t255.0.0.0\n\tDefault Gateway IP address:\t127.0.0.1"
                            "\n\tUnicast Status Destination:\t:\n\tBroadcast Status Port:\t\t\n\tIGMP:\t\t\t\tOFF "
                            "\n\n\tEthernet Packets out since boot: 123456789012\n";
    const std::string lnb = "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t13-18v\n\tLong Line:\t\tOff"
                            "\n\tPolarization:\t\tVertical/Right\n\t22KHz Tone:\t\tOff\n";
    // A model without DVB-S2 has no receiver mode to name, so its line ends after the tabs.
    std::string sat = "\tSatellite Interface Settings:\n\n\tReceiver MAC Address:\t" + mac() +
                      (s2 ? "\n\tReceiver Mode:\t\tDVBS2" : "\n\tReceiver Mode:\t\t") +
                      "\n\tFrequency:\t\t1200.0 MHz\n\tSymbol Rate:\t\t27.500 Msps\n";
    // The two families read the same simulated status differently: data lock is off on the DVB-S2
    // models and on for the others. The CSV test expects the same split.
    sat += s2 ? "\tModCod:\t\t\tUnknown (ANY)\n\tGold code:\t\t0\n\tInput Stream Filter:\tOff\n\tInput Stream ID:\t0\n"
                "\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOff\n\tUncorrectable Rate:\t0/Second\n"
                "\tPacket Error Rate:\t0.0000e+00\n"
              : "\tViterbi Rate:\t\t1/2 QPSK\n\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n\tUncorrectable Rate:\t0/Second\n"
                "\tViterbi Bit Error Rate:\t0.0000e+00\n";
    sat += "\n\tCarrier to Noise C/N:\t8.7dB\n\tSignal Strength:\t-42 dBm\n";
    const std::string traffic =
        "\nLAN interface statistics\n\tTX:\t\t0/sec\n\tRX:\t\t0/sec\n\tDropped:\t0/sec\n\tTXErr:\t\t0/sec\n"
        "\n\tCumulative Ethernet Packets out: 123456789012\n\nSatellite interface statistics\n"
        "\tCumulative DVB Packets Accepted:\t\t4000000000 \n\tCumulative Uncorrectable TS Packets:\t\t17\n"
        "\nDVB Packet Rates\n\tAccepted:\t0/sec\n\tScrambled:\t0/sec\n\tClear:\t\t0/sec\n\tCorrupt:\t0/sec\n\n";
    // In the order of the switch table, not of the command line.
    EXPECT_EQ(result.out, lan + sat + lnb + traffic + END_OF_RUN);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST_P(K83OneShotNet, XmlStatusPassesXmllintAndCsvLinesCarryTheStatus) {
    TaviResult result = run({"-xmlstatus"});
    ASSERT_TRUE(loggedIn(result));
    EXPECT_EQ(result.status, 0);
    // The end-of-run text comes out ahead of the report and has to be cut off before parsing. The
    // fatal check makes sure that it is this text, and not part of the XML, that substr removes.
    ASSERT_EQ(result.out.compare(0, END_OF_RUN.size(), END_OF_RUN), 0);
    const std::string xml = result.out.substr(END_OF_RUN.size());
    // The plain literals are wrapped in std::string because a braced list in a range-based for
    // needs elements of a single type. The "<" that closes the numbers keeps -42 from matching a
    // longer number such as -420.
    for (const std::string& element :
         {"<DEVICE_TYPE>" + std::string(GetParam().name) + "</DEVICE_TYPE>", "<RECEIVER_MAC>" + mac() + "</RECEIVER_MAC>",
          "<RECEIVER_IP>" + sim->address() + "</RECEIVER_IP>", std::string("<SIGNAL_STRENGTH_AS_DBM>-42<"),
          std::string("<TOTAL_ETHERNET_PACKETS_OUT>123456789012<")}) {
        EXPECT_NE(xml.find(element), std::string::npos) << element << "\n" << xml;
    }
    ScratchFolder scratch("e2e-k83");
    const std::string path = scratch.fileHolding("status.xml", xml);
    ASSERT_NE(path, "");
    // The first argument is the program's own name, as argv[0]. With --noout xmllint prints no
    // document, so for well-formed XML it has nothing to write and exits with 0.
    TaviResult lint = runProgram("/usr/bin/xmllint", {"xmllint", "--noout", path});
    EXPECT_EQ(lint.status, 0) << lint.err << xml;
    EXPECT_EQ(lint.err, "");

    const std::string file = scratch.path("status.csv");
    // Both runs name the same file, and two lines are expected in it: the second run has to append
    // to the file and not replace it.
    EXPECT_EQ(run({"-csv1status", file}).out, END_OF_RUN);
    EXPECT_EQ(run({"-csv2status", file}).out, END_OF_RUN);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 2u);
    // Fields this receiver does not report stay in the line as empty strings, so the later columns
    // keep their places.
    const std::vector<std::string> basic = {GetParam().name, mac(), sim->address(), "", "66.000000", "Locked",
                                            GetParam().dvbs2 ? "No Lock" : "Locked", "No Fault", "0.00e+00", "",
                                            "8.700000", "-42", "", "4000000000", "17"};
    std::vector<std::string> extended = basic;
    // The second format is the first with five more columns, of which only the total of Ethernet
    // packets sent has a value here.
    extended.insert(extended.end(), {"", "", "", "", "123456789012"});
    for (size_t i = 0; i < 2; ++i) {
        std::vector<std::string> fields = fieldsOf(lines[i]);
        // Erasing the first element of an empty vector is undefined, so a line that gives no
        // fields has to stop the test before the time stamp is taken off.
        ASSERT_FALSE(fields.empty());
        fields.erase(fields.begin());  // the time stamp
        EXPECT_EQ(fields, i == 0 ? basic : extended) << lines[i];
    }
}

// Each switch sends the whole RF group once, acknowledged; the receiver ends with every value.
TEST_P(K83OneShotNet, EverySettingTheModelHasReachesTheReceiver) {
    // One switch with its success text. A model without DVB-S2 must answer a dvbs2Only step with
    // the refusal text, status 1 and no message.
    struct Step {
        std::vector<std::string> switches;
        std::string out;
        bool dvbs2Only;
        // Such a step prints its text, or its refusal, after END_OF_RUN; the others print theirs
        // before it.
        bool late;  // run after the run's own empty line
    };
    // The steps build on one another, since the receiver is not reset between them. Each message
    // repeats the whole RF group, so a step that sent an outdated field would undo an earlier one,
    // and the snapshot after the loop would show it.
    const std::vector<Step> steps = {
        {{"-sym", "30.5"}, "\nSymbol rate set.\n", false, false},
        {{"-rfreq", "1550"}, "\nReceive frequency set.\n", false, false},
        {{"-lnbpwr", "off"}, "\nLNB powered off.\n", false, false},
        {{"-lnbpol", "left"}, "LNB polarization changed successfully.\n", false, false},
        {{"-lnbt", "on"}, "\nLNB tone turned on.\n", false, false},
        {{"-lnbtf", "44khz"}, "\nLNB tone frequency changed to 44khz\n", false, false},
        {{"-lnbv", "11-15v"}, "\nLNB voltage range changed to 11-15v.\n", false, false},
        {{"-lnblc", "on"}, "\nLong line compensation turned on.\n", false, false},
        {{"-recm", "dvb-s2"}, "Receiver mode changed successfully.\n", true, false},
        {{"-modcod", "3/5", "8psk"}, "MODCOD changed successfully.\n", true, true},
        {{"-isi", "on"}, "\nInput Stream Identifier filtering turned on.\n", true, true},
        {{"-setisi", "44"}, "\nInput Stream Identifier changed successfully.\n", true, true},
        {{"-goldcode", "262141"}, "\nModulator gold code changed successfully.\n", true, true},
    };
    for (const Step& step : steps) {
        // Names the switch in the report of any failure inside the loop, where the line number
        // alone would not tell the steps apart.
        SCOPED_TRACE(step.switches[0]);
        TaviResult result = run(step.switches);
        ASSERT_TRUE(loggedIn(result));
        const bool has = GetParam().dvbs2 || !step.dvbs2Only;
        const std::string text = has ? step.out : NOT_AVAILABLE;
        EXPECT_EQ(result.out, step.late ? END_OF_RUN + text : text + END_OF_RUN);
        EXPECT_EQ(result.status, has ? 0 : 1);
        EXPECT_EQ(settingsMessages(RF_CONFIG, 42), has ? 1u : 0u);
    }
    // Refused on all thirteen models, those with a CAM included.
    EXPECT_EQ(run({"-camwatchdog", "5"}).out, END_OF_RUN + NOT_AVAILABLE);
    for (const char* unavailable : {"-bsp", "-usp"}) {
        EXPECT_EQ(run({unavailable, "6516"}).out, NOT_AVAILABLE + END_OF_RUN) << unavailable;
    }
    K83SimState s = sim->snapshot();
    // The rate is held in thousandths of a Msps and the frequency in tenths of a megahertz: 30.5
    // becomes 30500 and 1550 becomes 15500.
    EXPECT_EQ(s.rf.symbolRate, 30500);
    EXPECT_EQ(s.rf.frequency, 15500);
    EXPECT_EQ(s.rf.lnbConfig, 0x76) << "power off, left, tone on at 44 kHz, 11-15 V, long line";
    EXPECT_EQ(s.rf.localOsc, -5150);
    if (GetParam().dvbs2) {
        // The mode step leaves 0x04 and the filter step adds 0x08, which makes 0x0C.
        EXPECT_EQ(s.rf.demodConfig, 0x0C) << "DVB-S2 with the stream filter on";
        EXPECT_EQ(s.rf.targetModcod, 12);
        EXPECT_EQ(s.rf.isi, 44);
        EXPECT_EQ(s.rf.goldCode, 262141u);
    } else {
        // The refused steps must not have changed anything: the mode and the gold code still have
        // their starting values.
        EXPECT_EQ(s.rf.demodConfig, 0x02);
        EXPECT_EQ(s.rf.goldCode, 0u);
    }

    TaviResult igmp = run({"-igmp", "on"});
    EXPECT_EQ(igmp.out, "\nIGMP ON. \a \n" + END_OF_RUN);
    EXPECT_EQ(settingsMessages(NET_CONFIG, 40), 1u);
    TaviResult gateway = run({"-gway", "127.0.0.9"});
    EXPECT_EQ(gateway.out, "\nDefault gateway configuration OK \a \n" + END_OF_RUN);
    // Still one and not two, because run() cleared the message of the IGMP change before this run.
    EXPECT_EQ(settingsMessages(NET_CONFIG, 40), 1u);
    s = sim->snapshot();
    // The IGMP bit was set by the run before the gateway change. Finding it still set shows that
    // the second message carried the network settings as read back, and the mask leaves the other
    // flags out of the check.
    EXPECT_EQ(s.network.flags & 0x0004, 0x0004);
    EXPECT_EQ(s.network.gateway, (SimAddress{127, 0, 0, 9}));
    // Neither switch names the command port, so it has to come through both writes unchanged.
    EXPECT_EQ(s.network.commandPort, 40000);
}

TEST_P(K83OneShotNet, PasswordRebootAndAddressChange) {
    TaviResult changed = run({"-setpassword", "n3w"});
    ASSERT_TRUE(loggedIn(changed));
    EXPECT_EQ(changed.out, "\nPassword changed successfully.\n" + END_OF_RUN);
    EXPECT_EQ(sim->snapshot().password, "n3w");
    TaviResult rebooted = run({"-reboot"});
    ASSERT_TRUE(loggedIn(rebooted)) << "with the new password";
    EXPECT_EQ(rebooted.out, "\nReceiver reboot is complete.\n" + END_OF_RUN);
    EXPECT_EQ(sim->snapshot().resets, 1);

    // An address of its own per model, held until the move, so no other test's receiver
    // takes it (a receiver does not move to an address that another one holds).
    LoopbackAddressClaim target;
    // The names are compared as strings because comparing the two char pointers would compare
    // addresses. The search always succeeds, since the parameters come from this same table.
    const auto model = std::find_if(std::begin(MODELS), std::end(MODELS), [](const ModelCase& m) {
        return std::string(m.name) == GetParam().name;
    });
    ASSERT_TRUE(target.claim("127.0.0." + std::to_string(230 + (model - std::begin(MODELS)))));
    const std::string next = target.address();
    // The claim has to be given up just before the command: while the test holds the address, the
    // simulated receiver would refuse to move to it.
    target.release();
    TaviResult moved = run({"-setip", next, "255.255.0.0"});
    ASSERT_TRUE(loggedIn(moved));
    // Unlike the other settings of this model, the address change ends without the end-of-run
    // text.
    EXPECT_EQ(moved.out, "\nIP address configuration OK \n");
    EXPECT_EQ(moved.status, 0);
    EXPECT_EQ(sim->address(), next);
    EXPECT_EQ(sim->snapshot().network.mask, (SimAddress{255, 255, 0, 0}));
    TaviResult found = run({"-shdev"}, next);
    EXPECT_EQ(found.status, 0);
    EXPECT_NE(found.out.find("\tDevice Type:\t" + std::string(GetParam().name) + "\n"), std::string::npos) << found.out;
}

TEST_P(K83OneShotNet, OneShellSession) {
    ShellPty shell({sim->address()});
    ASSERT_TRUE(shell.started());
    const std::string prompt = "TAVI " + sim->address() + "> ";
    // Each wait starts where the one before it ended, so an old prompt or message cannot be taken
    // for the answer to the latest command.
    size_t at = shell.waitFor("Password: ");
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type(std::string(PASSWORD) + "\n");
    at = shell.waitFor(prompt, at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("symbolrate 12.5\n");
    at = shell.waitFor("Symbol rate set.", at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    // The shell has to be back at its prompt before the next line is typed, which keeps every
    // answer after the command it belongs to.
    at = shell.waitFor(prompt, at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    // Shortened words are accepted: this must reach the same device display as -shdev.
    shell.type("sh d\n");
    at = shell.waitFor("Device Type:\t" + std::string(GetParam().name), at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    at = shell.waitFor(prompt, at);
    ASSERT_NE(at, std::string::npos) << shell.output();
    shell.type("exit\n");
    int status = shell.waitForExit();
    // WEXITSTATUS means something only when WIFEXITED holds, and a status of -1 must not be
    // decoded at all, so the order of these conditions matters.
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << shell.output();
    EXPECT_EQ(sim->snapshot().rf.symbolRate, 12500);
}

// Forward all on a video-program model: one 512-byte list message with the mode, the stream
// destination and the entries as read; the PID-list models lack it.
TEST_P(K83OneShotNet, ForwardAllSendsTheWholeList) {
    // Put into the receiver before the run so that the login reads it. The checks at the end find
    // the same entry again, with its number 40, options and hop limit 8, after the whole list was
    // written back.
    sim->update([](K83SimState& s) { s.forwarding.entries[2] = {130, 0x0021, 40, {239, 0, 0, 1}, 1234, 8, {}}; });
    TaviResult result = run({"-fwdall", "on", "127.0.0.9", "5000", "fwdnulls"});
    // Beyond the PID-list models, four more do without the command, which leaves K83M39, K83M41,
    // K83M40, K83M42, K83M36 and K83M37. No flag in the table expresses this, so a new model
    // without forwarding has to be added here by name.
    const bool video = !GetParam().pidList && std::string(GetParam().name) != "K83" &&
                       std::string(GetParam().name) != "K83M32" && std::string(GetParam().name) != "K83M31" &&
                       std::string(GetParam().name) != "K83M38";
    if (!video) {
        EXPECT_EQ(result.out, NOT_AVAILABLE + END_OF_RUN);
        // A refused command must not have sent the list, since a partial or default one would
        // replace the receiver's entries.
        EXPECT_EQ(settingsMessages(0x8006, 512), 0u);
        return;
    }
    EXPECT_EQ(result.out, "\nForward All Command Successful.\n" + END_OF_RUN);
    EXPECT_EQ(settingsMessages(0x8006, 512), 1u);
    K83SimState s = sim->snapshot();
    EXPECT_EQ(s.forwarding.mode, 2) << "with null packets";
    EXPECT_EQ(s.forwarding.ip, (SimAddress{127, 0, 0, 9}));
    EXPECT_EQ(s.forwarding.port, 5000);
    EXPECT_EQ(s.forwarding.entries[2].number, 40);
    EXPECT_EQ(s.forwarding.entries[2].options, 0x0021);
    EXPECT_EQ(s.forwarding.entries[2].ttl, 8);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, K83OneShotNet, ::testing::ValuesIn(MODELS), caseNameField);

}  // namespace
