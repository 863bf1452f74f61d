// The built tavi against simulated K62M26 and K62M27 video receivers: the login, every
// display, the XML report and the CSV lines, the settings with their bytes on the wire, the
// password change, the reboot, and the switches these models lack.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "LoopbackAddressClaim.h"
#include "SimulatedK62M26Receiver.h"
#include "WireFormat.h"
#include "k62m26/SdtSectionBytes.h"
#include "support/CaseNames.h"
#include "support/OneShotFailures.h"
#include "support/OneShotTransport.h"
#include "support/ScratchFolder.h"
#include "support/TaviRun.h"
#include "support/VirtualTime.h"

namespace {

const char* const PASSWORD = "secret";
const char* const NOT_AVAILABLE = "\nCommand not available for this receiver model.\n";
// The tests spell this out as 02-47-19-00-62-26, so text and bytes have to change together.
const SimMac MAC = {0x02, 0x47, 0x19, 0x00, 0x62, 0x26};

// Returns the first count bytes, or the whole datagram if it is shorter, so a short message fails
// a comparison instead of being read past its end. With 8, a network message yields its address
// and subnet mask.
std::vector<uint8_t> fieldsOf(const SimDatagram& d, size_t count) {
    return std::vector<uint8_t>(d.bytes.begin(), d.bytes.begin() + static_cast<long>(std::min(count, d.bytes.size())));
}

struct VideoModel {
    const char* name;
    uint8_t deviceCode;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// VideoModel. Without it a failing case would show its parameter as raw bytes.
void PrintTo(const VideoModel& c, std::ostream* os) {
    *os << c.name;
}

// Runs each test once per video model, with a fresh receiver every time. The runs go through
// transport, so the same SetUp and the same state serve both suites named after this class.
class K62M26OneShot : public ::testing::TestWithParam<VideoModel> {
protected:
    void SetUp() override {
        K62M26SimConfig config;
        config.deviceCode = GetParam().deviceCode;
        config.password = PASSWORD;
        config.mac = MAC;
        sim = std::make_unique<SimulatedK62M26Receiver>(config);
        sim->update([](K62M26SimState& s) {
            for (int i = 0; i < SIM_VIDEO_PROGRAMS; ++i) {
                s.programs[i] = {static_cast<uint16_t>(1000 + i), {127, 0, 1, static_cast<uint8_t>(i)},
                                 static_cast<uint16_t>(6000 + i)};
            }
            // One hex digit each for version and revision: 0x35 shows as Ver. 3, Rev. 5.
            s.dspFirmware = 0x35;
            s.status.fpgaVersion = 4;
            s.status.fpgaRevision = 2;
            // Symbol rate in thousandths of Msps, frequency in tenths of a MHz, the LNB power bit,
            // a zero and the local oscillator. The RF message has the same order, here 4E 20, 30
            // 39, 01, 00, 26 16.
            s.rf = {20000, 12345, 0x01, 0, 9750};
            s.status.dvbsStatus = 0x0D01;  // rate code 13 (1/2), locked
            // -shsat prints this as -50 dBm, and the CSV line carries both 50.000000 and -50. The
            // next value is in tenths, 123 for 12.3 dB.
            s.status.signalLevel = -50;
            s.status.cnRatio = 123;
            s.status.cardStatus = 4;
            // Doubled for the rate per second this gives 80000, which does not fit 16 bits and
            // would wrap to 14464, so the display has to calculate in a wider type.
            s.status.ethernetTransmit = 40000;
            s.status.dvbAccepted = 1000;
            s.status.totalEthernetPacketsOut = 123456789012ull;
            s.status.totalDvbPacketsAccepted = 5;
        });
        ASSERT_TRUE(transport.start(*sim)) << sim->error();
    }

    // After a test has changed the receiver's password, later runs have to pass the new one. The
    // datagrams of the run before are dropped here, so read them first.
    TaviResult run(std::vector<std::string> switches, const std::string& password = PASSWORD) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", password};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        sim->clearDatagrams();
        return transport.run(arguments);
    }
    bool k62m27() const { return GetParam().deviceCode == K62M26SimConfig::K62M27; }

    OneShotTransport transport;
    std::unique_ptr<SimulatedK62M26Receiver> sim;
};

using K62M26OneShotNet = K62M26OneShot;
// The cases that only wait out a receiver's unanswered tries.
using K62M26OneShotInProcess = InProcess<K62M26OneShot>;

TEST_P(K62M26OneShotNet, LoginReadsTheListAndADisplayShowsTheModel) {
    TaviResult result = run({"-shdev"});
    EXPECT_EQ(result.out, std::string("\n\tDevice Type:\t") + GetParam().name +
                              "\n\tMAC Address:\t02-47-19-00-62-26\n\tDSP Firmware:\tVer. 3, Rev. 5"
                              "\n\tFPGA Firmware:\tVer. 4, Rev. 2\n" +
                              END_OF_RUN);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // The login is a signed list read; the rest are status polls; nothing else is asked.
    std::vector<SimDatagram> list = sim->received(ktabport::VIDEO_PROGRAM);
    // An empty list has to stop the test here, as list[0] below would read past its end.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].verdict, SimVerdict::ACCEPTED);
    for (const SimDatagram& d : sim->datagrams()) {
        // The record holds both directions; the receiver's own replies are passed over, and the
        // port rule is applied to what tavi sent.
        if (d.direction == SimDirection::RECEIVED) {
            EXPECT_TRUE(d.localPort == ktabport::STATUS_POLL || d.localPort == ktabport::VIDEO_PROGRAM ||
                        d.localPort == ktabport::PSI_TABLE)
                << d.localPort;
        }
    }
}

TEST_P(K62M26OneShotNet, Displays) {
    // Four displays in one run come out in the order of the switches, with a single END_OF_RUN
    // behind the last. LNB byte 0x01 sets power alone, hence Vertical/Right with long line and
    // tone off.
    TaviResult result = run({"-shlan", "-shsat", "-shlnb", "-shtraf"});
    EXPECT_EQ(result.out, "\n\tNetwork Interface Settings:\n"
                          "\n\tReceiver MAC Address:\t\t02-47-19-00-62-26"
                          "\n\tReceiver IP:\t\t\t" +
                              sim->address() +
                              "\n\tReceiver Subnet Mask:\t\t255.0.0.0"
                              "\n\tDefault Gateway IP address:\t127.0.0.1"
                              "\n\tUnicast Status Destination:\t0.0.0.0:0"
                              "\n\tBroadcast Status Port:\t\t6516"
                              "\n\tIGMP:\t\t\t\tOFF "
                              "\n\n\tEthernet Packets out since boot: 123456789012\n"
                              "\tSatellite Interface Settings:\n"
                              "\n\tReceiver MAC Address:\t02-47-19-00-62-26"
                              "\n\tReceiver Mode:\t\tDVBS"
                              "\n\tFrequency:\t\t1234.5 MHz"
                              "\n\tSymbol Rate:\t\t20.000 Msps"
                              "\n\tViterbi Rate:\t\t1/2 QPSK\n"
                              "\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n"
                              "\tUncorrectable Rate:\t0/Second\n"
                              "\tViterbi Bit Error Rate:\t0.0000e+00\n"
                              "\n\tCarrier to Noise C/N:\t12.3dB\n"
                              "\tSignal Strength:\t-50 dBm\n"
                              "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t13-18v"
                              "\n\tLong Line:\t\tOff\n\tPolarization:\t\tVertical/Right\n\t22KHz Tone:\t\tOff\n"
                              "\nLAN interface statistics\n"
                              "\tTX:\t\t80000/sec\n\tRX:\t\t0/sec\n\tDropped:\t0/sec\n\tTXErr:\t\t0/sec\n"
                              "\n\tCumulative Ethernet Packets out: 123456789012"
                              "\n\nSatellite interface statistics\n"
                              "\tCumulative DVB Packets Accepted:\t\t5 \n"
                              "\tCumulative Uncorrectable TS Packets:\t\t0\n"
                              "\nDVB Packet Rates\n"
                              "\tAccepted:\t2000/sec\n\tScrambled:\t0/sec\n\tClear:\t\t0/sec\n\tCorrupt:\t0/sec\n\n" +
                              END_OF_RUN);
    EXPECT_EQ(result.status, 0);
}

TEST_P(K62M26OneShotNet, XmlStatusIsWellFormed) {
    TaviResult result = run({"-xmlstatus"});
    EXPECT_EQ(result.status, 0);
    TaviRunOptions report;
    report.input = result.out;
    // The dash makes xmllint read its standard input, which is tavi's output, and --noout keeps it
    // from printing the document back. A document that is not well formed gives a status other
    // than 0.
    TaviResult lint = runProgram("xmllint", {"xmllint", "--noout", "-"}, report);
    EXPECT_EQ(lint.status, 0) << lint.err;
    // Two truth values are compared, so the element must be there for the K62M27 and must be
    // absent for the K62M26.
    EXPECT_EQ(result.out.find("<CAM_STATUS>") != std::string::npos, k62m27());
    EXPECT_NE(result.out.find("<TOTAL_ETHERNET_PACKETS_OUT>123456789012</TOTAL_ETHERNET_PACKETS_OUT>"),
              std::string::npos);
}

TEST_P(K62M26OneShotNet, CsvLines) {
    const ScratchFolder folder{"k62m26-csv"};
    const std::string file = folder.path("status.csv");
    // Both switches append to the same file in their order: the basic line first, then the
    // extended one, which repeats its fields and adds five.
    TaviResult result = run({"-csv1status", file, "-csv2status", file});
    EXPECT_EQ(result.status, 0);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line.substr(line.find(',') + 1));  // past the local date and time
    }
    const std::string common = std::string(GetParam().name) + ",02-47-19-00-62-26," + sim->address() +
                               ",0,50.000000,Locked,Locked,No Fault,0.00e+00,0,12.300000,-50,1000,5,0,";
    EXPECT_EQ(lines, (std::vector<std::string>{common, common + "40000,0,0,0,123456789012,"}));
}

// One row of the settings table: the switches, the text they print and the bytes expected at
// offset in the last datagram to port. Bytes outside that stretch are not compared.
struct SettingCase {
    std::vector<std::string> switches;
    const char* out;
    uint16_t port;
    size_t offset;
    std::vector<uint8_t> fields;
};

// Each case runs on what the ones before it left in the receiver.
TEST_P(K62M26OneShotNet, SettingsSendTheirBytes) {
    // In the RF rows 27500 is 6B 6C, 12345 is 30 39 and 9750 is 26 16. Then -rfreq 1550.5 changes
    // bytes 2 and 3 to 3C 91 (15505), -lnbpwr off clears byte 4, and -recm dvb-s2 makes it 0x80.
    // The -bsp row expects 22 75 (8821) followed by the 00 04 that -igmp left, so moving a row
    // changes the bytes that others expect.
    const SettingCase cases[] = {
        {{"-sym", "27.5"}, "\nSymbol rate set.\n", ktabport::RF, 0, {0x6B, 0x6C, 0x30, 0x39, 0x01, 0x00, 0x26, 0x16}},
        {{"-rfreq", "1550.5"}, "\nReceive frequency set.\n", ktabport::RF, 0,
         {0x6B, 0x6C, 0x3C, 0x91, 0x01, 0x00, 0x26, 0x16}},
        {{"-lnbpwr", "off"}, "\nLNB powered off.\n", ktabport::RF, 0, {0x6B, 0x6C, 0x3C, 0x91, 0x00, 0x00, 0x26, 0x16}},
        {{"-recm", "dvb-s2"}, "Receiver mode changed successfully.\n", ktabport::RF, 4, {0x80}},
        {{"-igmp", "on"}, "\nIGMP ON. \a \n", ktabport::NETWORK, 20, {0x00, 0x04, 0x00, 0x00}},
        {{"-bsp", "8821"}, "\nBroadcast status port set.\n", ktabport::NETWORK, 18, {0x22, 0x75, 0x00, 0x04}},
        {{"-gway", "127.0.0.254"}, "\nDefault gateway configuration OK \a \n", ktabport::NETWORK, 8, {127, 0, 0, 254}},
        {{"-usp", "8309"}, "\nUnicast status port set.\n", ktabport::NETWORK, 16, {0x20, 0x75}},
        {{"-fwdall", "on", "127.0.0.9", "5000", "fwdnulls"}, "\nForward All Command Successful.\n",
         ktabport::VIDEO_PROGRAM, 0, {0x00, 0x02, 0x00, 0x01, 127, 0, 0, 9, 0x13, 0x88}},
    };
    for (const SettingCase& c : cases) {
        TaviResult result = run(c.switches);
        EXPECT_EQ(result.out, c.out + END_OF_RUN) << c.switches[0];
        EXPECT_EQ(result.status, 0) << c.switches[0];
        // A login may use the same port, as its list read does on VIDEO_PROGRAM, so the setting is
        // looked for in the last datagram and not the first.
        std::vector<SimDatagram> sent = sim->received(c.port);
        ASSERT_FALSE(sent.empty()) << c.switches[0];
        EXPECT_EQ(sent.back().verdict, SimVerdict::ACCEPTED) << c.switches[0];
        // The slice below starts at offset, which is valid only if the datagram reaches that far;
        // a shorter one ends the test here.
        ASSERT_GE(sent.back().bytes.size(), c.offset + c.fields.size()) << c.switches[0];
        std::vector<uint8_t> fields = fieldsOf(sent.back(), c.offset + c.fields.size());
        // fieldsOf cuts behind the wanted bytes and this drops those before them: for -usp 18
        // bytes are taken and 16 dropped, which leaves 20 75, port 8309.
        EXPECT_EQ(std::vector<uint8_t>(fields.begin() + static_cast<long>(c.offset), fields.end()), c.fields)
            << c.switches[0];
    }
    // The receiver now holds the outcome of all rows together: 1550.5 MHz as 15505, the port from
    // -bsp, and the last row's forwarding, where fwdnulls gives mode 1.
    K62M26SimState kept = sim->snapshot();
    EXPECT_EQ(kept.rf.frequency, 15505);
    EXPECT_EQ(kept.network.broadcastStatusPort, 8821);
    EXPECT_EQ(kept.forwardMode, 1);
    EXPECT_EQ(kept.streamIp, (SimAddress{127, 0, 0, 9}));
    EXPECT_EQ(kept.programs[11].number, 1011) << "the list went out as it was read";
}

TEST_P(K62M26OneShotNet, AutomaticModeAndMissingSettingsAreRefused) {
    // -recm auto is refused with a text of its own before END_OF_RUN, and the other six switches
    // each give NOT_AVAILABLE after it. The code file does not exist, yet the model's refusal is
    // expected and not a file error.
    TaviResult result = run({"-recm", "auto", "-modcod", "3/4", "QPSK", "-goldcode", "7", "-isi", "on", "-setisi",
                             "3", "-camwatchdog", "10", "-updatefirmware", "/nonexistent/code.bin"});
    // The switches of other models run after the run's empty line.
    std::string expected = "\nError: Invalid receiver mode specified.  AUTO not supported on this model.\n" + END_OF_RUN;
    for (int i = 0; i < 6; ++i) {
        expected += NOT_AVAILABLE;
    }
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.status, 1);
    // A receiver mode travels on the RF port, as in the settings table, so an empty record shows
    // that auto was stopped before anything was sent.
    EXPECT_TRUE(sim->received(ktabport::RF).empty());
}

TEST_P(K62M26OneShotInProcess, PasswordChangeAndReboot) {
    // Both switches share one run, so the reset goes out when the receiver already has the new
    // password, and it must still be accepted then.
    TaviResult result = run({"-setpassword", "newpass", "-reboot"});
    EXPECT_EQ(result.out, "\nPassword changed successfully.\n\nReceiver reboot is complete.\n" + END_OF_RUN);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sim->snapshot().password, "newpass");
    EXPECT_EQ(sim->snapshot().resets, 1);
    ASSERT_FALSE(sim->received(ktabport::RESET).empty());
    EXPECT_EQ(sim->received(ktabport::RESET).back().verdict, SimVerdict::ACCEPTED);

    // From here on password messages get no answer. The login uses another port and still
    // succeeds, but it needs newpass, as the first run replaced the old password.
    sim->setFaults(ktabport::SET_PASSWORD, SimFaults{true});
    result = run({"-setpassword", "other"}, "newpass");
    EXPECT_EQ(result.out, "\n\aError changing password.\n" + END_OF_RUN);
    EXPECT_EQ(result.status, 1);
    // The first message and three repeats; the successful change above is not counted, because
    // run() dropped its datagrams.
    EXPECT_EQ(sim->received(ktabport::SET_PASSWORD).size(), 4u);
    // The run's whole time equals that of the one unanswered exchange, so the login and the polls
    // must add nothing to it.
    EXPECT_EQ(transport.lastRunMicros(), virtualtime::UNANSWERED_EXCHANGE) << "four one-second tries";
}

TEST_P(K62M26OneShotNet, SetipMovesTheReceiverAndRunsNothingElse) {
    // Taken from the top of the range, where no receiver starts, and held until the move.
    std::string next = LoopbackAddressClaim::reserveSpare();
    ASSERT_FALSE(next.empty());
    // Although -shdev stands first, the expected text holds no device display: a run with -setip
    // carries out that switch alone.
    TaviResult result = run({"-shdev", "-setip", next, "255.255.0.0"});
    EXPECT_EQ(result.out, "\nIP address configuration OK \n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sim->address(), next);
    std::vector<SimDatagram> sent = sim->received(ktabport::NETWORK);
    ASSERT_EQ(sent.size(), 1u);
    // The first four bytes only hold the place: parseAddress writes the new address over them,
    // which leaves address and subnet mask as the message starts with them.
    std::vector<uint8_t> expected = {127, 0, 0, 0, 255, 255, 0, 0};
    EXPECT_TRUE(parseAddress(next, expected.data()));
    EXPECT_EQ(fieldsOf(sent[0], 8), expected);
}

TEST_P(K62M26OneShotNet, VideoProgramsAndTheGuide) {
    SdtSectionBytes section;
    // The second argument decides the (CA) mark in the guide, and the two names are joined with a
    // dash.
    section.service(1003, false, "BBC", "One").service(2000, true, "Sky", "Movies");
    sim->update([&](K62M26SimState& s) {
        // SetUp's programs are cleared first, so the display has one program to show and entry 1
        // is free for -addvprog.
        s.programs = {};
        s.programs[0] = {1003, {127, 0, 0, 9}, 5000};
        s.sdtSections = {section.reply(0, 0)};
    });
    TaviResult result = run({"-shvprog", "-shguide"});
    ASSERT_TRUE(loggedIn(result));
    EXPECT_EQ(result.out, "\n\n\tDestination\t\tProgram\t\tCA Status\n\n\t127.0.0.9:5000        \t 1003\t\tClear\n\n"
                          "\n\t\tProgram Guide Contents\n\n"
                          "1003\tBBC - One                               \t\n"
                          "2000\tSky - Movies (CA)                       \t\n\n");
    EXPECT_EQ(result.status, 0);

    result = run({"-addvprog", "2000", "127.0.0.10", "5002"});
    EXPECT_EQ(result.out, "\nProgram added successfully.\n");
    EXPECT_EQ(result.status, 0);
    K62M26SimState kept = sim->snapshot();
    // The add has to keep the entry that was there and use the next free one.
    EXPECT_EQ(kept.programs[0].number, 1003);
    EXPECT_EQ(kept.programs[1].number, 2000);
    EXPECT_EQ(kept.programs[1].ip, (SimAddress{127, 0, 0, 10}));
    EXPECT_EQ(kept.programs[1].port, 5002);

    // Number, address and port together name the entry to remove. It is zeroed in place, and
    // program 2000 stays in entry 1.
    result = run({"-delvprog", "1003", "127.0.0.9", "5000"});
    EXPECT_EQ(result.out, "\n\nProgram 1003 removed from given destination.\n");
    EXPECT_EQ(sim->snapshot().programs[0].number, 0);
    EXPECT_EQ(sim->snapshot().programs[1].number, 2000);
}

TEST_P(K62M26OneShotNet, TheTablesOfOtherModelsAreNotAvailable) {
    // Four switches give four refusals, and the last of them, from -addvid, is followed by an
    // error line of its own.
    TaviResult result = run({"-add", "100", "-shpat", "-shcam", "-addvid", "127.0.0.9", "5000", "1003", "0", "256",
                             "257", "258", "259"});
    // The video set-up fails at its first step, the program association table.
    EXPECT_EQ(result.out, std::string(NOT_AVAILABLE) + NOT_AVAILABLE + NOT_AVAILABLE + NOT_AVAILABLE +
                              "Error creating PAT entry.\n" + END_OF_RUN);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
    // With nothing on either port, the refusals are shown to come from tavi and not from a request
    // that failed.
    EXPECT_TRUE(sim->received(ktabport::PID).empty());
    EXPECT_TRUE(sim->received(ktabport::PAT).empty());
}

TEST_P(K62M26OneShotNet, SaveWritesTheProgramsAndLoadPutsThemBack) {
    const ScratchFolder folder{"k62m26-save"};
    const std::string file = folder.path("saved.xml");
    TaviResult saved = run({"-save", file});
    EXPECT_EQ(saved.status, 0) << saved.out;
    const std::string text = readFile(file);
    const std::string root = std::string("<") + GetParam().name + "_CONFIG>";
    // The root element carries the model's name and has to be the very first text of the file.
    EXPECT_EQ(text.compare(0, root.size(), root), 0) << text;
    // The programs behind a bare null entry.
    EXPECT_NE(text.find("<TRANSPORT_STREAM PIDS=\"By Program\">\n"
                        "            <PID Number=\"NULL\" Processing=\"RAW\" />\n"
                        "            <PROGRAM Number=\"1000\" IPAddress=\"127.0.1.0\" Port=\"6000\" />\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<PROGRAM Number=\"1011\" IPAddress=\"127.0.1.11\" Port=\"6011\" />\n"
                        "        </TRANSPORT_STREAM>"),
              std::string::npos)
        << text;

    // Another list on the receiver; the file puts the saved one back.
    sim->update([](K62M26SimState& s) { s.programs = {}; });
    // This run's login finds an emptied list, so the programs checked below can only have come
    // from the file.
    TaviResult loaded = run({"-load", file});
    EXPECT_EQ(loaded.out, "\nConfiguration loaded.\n" + END_OF_RUN);
    EXPECT_EQ(loaded.status, 0);
    K62M26SimState kept = sim->snapshot();
    EXPECT_EQ(kept.programs[11].number, 1011);
    EXPECT_EQ(kept.programs[11].ip, (SimAddress{127, 0, 1, 11}));
    EXPECT_EQ(kept.programs[11].port, 6011);
    EXPECT_EQ(kept.forwardMode, 0);
}

// The plain program form: a saved file whose stream holds only these two programs.
TEST_P(K62M26OneShotNet, ALoadedProgramListGoesOutWhole) {
    const ScratchFolder folder{"k62m26-load"};
    const std::string file = folder.path("loaded.xml");
    // A saved file is taken and edited, so everything outside the stream stays what tavi itself
    // wrote for this receiver.
    ASSERT_EQ(run({"-save", file}).status, 0);
    std::string text = readFile(file);
    const std::string open = "<TRANSPORT_STREAM PIDS=\"By Program\">\n";
    const size_t from = text.find(open);
    // The indentation is part of the search text, so the replaced stretch ends before it and the
    // closing tag keeps its line.
    const size_t to = text.find("        </TRANSPORT_STREAM>");
    // npos has to be ruled out before the length to - from - open.size() is worked out from it.
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << text;
    text.replace(from + open.size(), to - from - open.size(),
                 "      <PROGRAM Number=\"301\" IPAddress=\"127.0.2.1\" Port=\"7001\" />\n"
                 "      <PROGRAM Number=\"302\" IPAddress=\"127.0.2.2\" Port=\"7002\" />\n");
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before tavi reads it.
    std::ofstream(file) << text;
    TaviResult loaded = run({"-load", file});
    EXPECT_EQ(loaded.status, 0) << loaded.out;
    K62M26SimState kept = sim->snapshot();
    EXPECT_EQ(kept.programs[0].number, 301);
    EXPECT_EQ(kept.programs[1].ip, (SimAddress{127, 0, 2, 2}));
    EXPECT_EQ(kept.programs[1].port, 7002);
    EXPECT_EQ(kept.programs[2].number, 0) << "entries the file does not name are cleared";
    // The login's list read goes to the same port, so the list that the load wrote is the last
    // datagram.
    const std::vector<SimDatagram> lists = sim->received(ktabport::VIDEO_PROGRAM);
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists.back().verdict, SimVerdict::ACCEPTED);
}

TEST_P(K62M26OneShotNet, TheWholeStreamIsSavedWithItsDestination) {
    // Mode 2 is saved as ALL Minus NULL. The programs from SetUp are still in the state, yet the
    // saved stream must hold the destination alone.
    sim->update([](K62M26SimState& s) {
        s.forwardMode = 2;
        s.streamIp = {239, 1, 2, 3};
        s.streamPort = 4000;
    });
    const ScratchFolder folder{"k62m26-all"};
    const std::string file = folder.path("saved.xml");
    TaviResult saved = run({"-save", file});
    EXPECT_EQ(saved.status, 0) << saved.out;
    EXPECT_NE(readFile(file).find("<TRANSPORT_STREAM PIDS=\"ALL Minus NULL\">\n"
                                  "            <DESTINATION IPAddress=\"239.1.2.3\" Port=\"4000\" />\n"
                                  "        </TRANSPORT_STREAM>"),
              std::string::npos)
        << readFile(file);
}

// The names are compared with the device display, the CSV lines and the root element of a saved
// file, so each has to be the exact text tavi prints for its device code.
const VideoModel VIDEO_MODELS[] = {{"K62M26", K62M26SimConfig::K62M26}, {"K62M27", K62M26SimConfig::K62M27}};

// Each suite needs its own instantiation; GoogleTest reports a parameterized suite without one as
// a failure.
INSTANTIATE_TEST_SUITE_P(BothModels, K62M26OneShotNet, ::testing::ValuesIn(VIDEO_MODELS), caseNameField);
INSTANTIATE_TEST_SUITE_P(BothModels, K62M26OneShotInProcess, ::testing::ValuesIn(VIDEO_MODELS), caseNameField);

}  // namespace
