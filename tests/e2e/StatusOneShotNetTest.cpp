/*
 * Runs tavi against a simulated K62M20 and checks that the values set in the receiver come out
 * correctly on the displays, in the XML status and in CSV records. The base fixture loads a fixed
 * state and starts the simulator, run() puts the address and password ahead of the switches under
 * test, and expected texts take the address and MAC from the simulator itself. A derived fixture
 * adds a scratch file to which two runs append. The expected numbers pin scaling, doubling and
 * integer width, while the exit status tells a clean run from one that reported an error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "SimulatedK62Receiver.h"
#include "support/OneShotFailures.h"
#include "support/ScratchFolder.h"
#include "support/TaviRun.h"

namespace {

// Goes both into the simulator's config and behind -pw; the two have to agree for the login.
const char* const PASSWORD = "secret";

// gtest builds a new fixture for each test, so a test may change the receiver's state through
// update() without affecting the next one.
class StatusOneShotNet : public ::testing::Test {
protected:
    // The state is filled in before start(), so it is in place before the first request can
    // arrive. A failed ASSERT here keeps gtest from running the test body, which is why the tests
    // use sim without checking it.
    void SetUp() override {
        KTabSimConfig config;
        config.model = KTabSimModel::byName("K62M20");
        config.password = PASSWORD;
        sim.reset(new SimulatedK62Receiver(config));
        sim->update([](K62State& s) {
            // The raw units show in the expected texts: 27500 prints as 27.500 Msps, frequency
            // 12000 as 1200.0 MHz and cnRatio 123 as 12.3dB.
            s.rf.symbolRate = 27500;
            s.rf.frequency = 12000;
            s.rf.lnbConfig = 0x01;
            s.status.dvbsStatus = 0x0D01;  // rate code 13 (1/2), locked
            s.status.signalLevel = -50;
            s.status.cnRatio = 123;
            // The traffic display is expected to double the rate counters, so 40000 becomes
            // 80000/sec; the CSV record carries 40000 unchanged.
            s.status.ethernetTransmit = 40000;
            s.status.ethernetReceive = 100;
            s.status.ethernetDropped = 3;
            s.status.ethernetReceiveError = 4;
            s.status.dvbAccepted = 40000;
            // The largest 16-bit value. Its doubled rate, 131070, no longer fits 16 bits, so a
            // display that doubled it in that width would fail the traffic test.
            s.status.dvbScrambled = 65535;
            s.status.dvbDescrambled = 1;
            s.status.syncLoss = 7;
            s.status.uncorrectables = 0;
            // This is 2^64 - 1, which a signed conversion would print as -1. The next total,
            // 123456789012, lies above the 32-bit limit of 4294967295, so cutting it to 32 bits
            // would show as well.
            s.status.totalDvbPacketsAccepted = 18446744073709551615ull;
            s.status.totalEthernetPacketsOut = 123456789012ull;
            s.status.totalUncorrectableTsPackets = 5;
        });
        ASSERT_TRUE(sim->start()) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim));
    }

    // The simulator must have been started, since its address becomes part of the command line.
    // The switches keep the order in which the test gives them.
    TaviResult run(std::vector<std::string> switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return runTavi(arguments);
    }

    std::string mac() const { return macOf(sim->snapshot().mac); }

    std::unique_ptr<SimulatedK62Receiver> sim;
};

// Compares the output as one string, tabs and blank lines included, so a changed layout fails here
// just as a wrong value does.
TEST_F(StatusOneShotNet, LanDisplay) {
    TaviResult result = run({"-shlan"});
    EXPECT_EQ(result.out, "\n\tNetwork Interface Settings:\n"
                          "\n\tReceiver MAC Address:\t\t" +
                              mac() + "\n\tReceiver IP:\t\t\t" + sim->address() +
                              "\n\tReceiver Subnet Mask:\t\t255.0.0.0"
                              "\n\tDefault Gateway IP address:\t127.0.0.1"
                              "\n\tUnicast Status Destination:\t0.0.0.0:0"
                              "\n\tBroadcast Status Port:\t\t6516"
                              "\n\tIGMP:\t\t\t\tOFF "
                              "\n\n\tEthernet Packets out since boot: 123456789012\n" +
                              END_OF_RUN);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST_F(StatusOneShotNet, SatelliteDisplayDvbS) {
    TaviResult result = run({"-shsat"});
    EXPECT_EQ(result.out, "\tSatellite Interface Settings:\n"
                          "\n\tReceiver MAC Address:\t" +
                              mac() +
                              "\n\tReceiver Mode:\t\tDVBS"
                              "\n\tFrequency:\t\t1200.0 MHz"
                              "\n\tSymbol Rate:\t\t27.500 Msps"
                              "\n\tViterbi Rate:\t\t1/2 QPSK\n"
                              "\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n"
                              "\tUncorrectable Rate:\t0/Second\n"
                              "\tViterbi Bit Error Rate:\t0.0000e+00\n"
                              "\n\tCarrier to Noise C/N:\t12.3dB\n"
                              "\tSignal Strength:\t-50 dBm\n" +
                              END_OF_RUN);
    EXPECT_EQ(result.status, 0);
}

TEST_F(StatusOneShotNet, SatelliteDisplayDvbS2) {
    // Overrides four fields on top of SetUp's state. Frequency, symbol rate, C/N and signal level
    // stay as they were, so those lines read the same as in the DVBS test.
    sim->update([](K62State& s) {
        // Differs from SetUp's 0x01 in bit 0x80. The display is then expected to say DVBS2, with
        // ModCod and Gold code lines instead of the Viterbi rate and a packet error rate instead
        // of the bit error rate.
        s.rf.lnbConfig = 0x81;
        s.status.dvbsStatus = 0x0701;  // MODCOD 7, locked
        s.status.vberOrPer = 1234;
        // Expected as the text >255/Second and not as a number, whereas SetUp's 0 prints as
        // 0/Second.
        s.status.uncorrectables = 127;
    });
    TaviResult result = run({"-shtun"});
    EXPECT_EQ(result.out, "\tSatellite Interface Settings:\n"
                          "\n\tReceiver MAC Address:\t" +
                              mac() +
                              "\n\tReceiver Mode:\t\tDVBS2"
                              "\n\tFrequency:\t\t1200.0 MHz"
                              "\n\tSymbol Rate:\t\t27.500 Msps"
                              "\n\tModCod:\t\t\t3/4 QPSK"
                              "\n\tGold code:\t\t\n"
                              "\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n"
                              "\tUncorrectable Rate:\t>255/Second\n"
                              "\tPacket Error Rate:\t1.2300e-03\n"
                              "\n\tCarrier to Noise C/N:\t12.3dB\n"
                              "\tSignal Strength:\t-50 dBm\n" +
                              END_OF_RUN);
    EXPECT_EQ(result.status, 0);
}

TEST_F(StatusOneShotNet, LnbDisplay) {
    TaviResult result = run({"-shlnb"});
    EXPECT_EQ(result.out,
              "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t13-18v\n\tLong Line:\t\tOff\n"
              "\tPolarization:\t\tVertical/Right\n\t22KHz Tone:\t\tOff\n" +
                  END_OF_RUN);
    EXPECT_EQ(result.status, 0);
}

// Besides the large values, 3 dropped gives 6/sec, 1 descrambled gives Clear 2/sec and 7 sync
// losses give Corrupt 14/sec. The cumulative totals are not doubled.
TEST_F(StatusOneShotNet, TrafficDisplayShowsCountersUnsigned) {
    TaviResult result = run({"-shtraf"});
    EXPECT_EQ(result.out,
              "\nLAN interface statistics\n"
              "\tTX:\t\t80000/sec\n"
              "\tRX:\t\t200/sec\n"
              "\tDropped:\t6/sec\n"
              "\tTXErr:\t\t0/sec\n"
              "\n\tCumulative Ethernet Packets out: 123456789012"
              "\n\nSatellite interface statistics\n"
              "\tCumulative DVB Packets Accepted:\t\t18446744073709551615 \n"
              "\tCumulative Uncorrectable TS Packets:\t\t5\n"
              "\nDVB Packet Rates\n"
              "\tAccepted:\t80000/sec\n"
              "\tScrambled:\t131070/sec\n"
              "\tClear:\t\t2/sec\n"
              "\tCorrupt:\t14/sec\n\n" +
                  END_OF_RUN);
    EXPECT_EQ(result.status, 0);
}

TEST_F(StatusOneShotNet, XmlStatusIsWellFormedAndNamesTheReceiver) {
    TaviResult result = run({"-xmlstatus"});
    EXPECT_EQ(result.status, 0);
    // Here the end-of-run text comes before the XML, not after it as with the displays. The ASSERT
    // also guarantees that the output is long enough for the substr() below, which throws if its
    // start lies past the end.
    ASSERT_EQ(result.out.compare(0, END_OF_RUN.size(), END_OF_RUN), 0);
    std::string xml = result.out.substr(END_OF_RUN.size());

    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc() << "\n" << xml;
    const TiXmlElement* root = doc.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "RECEIVER_STATUS");
    EXPECT_NE(root->Attribute("TIME_STAMP"), nullptr);
    // Child elements by name. A name that occurs twice keeps its last text, and looking up a
    // missing name with [] yields an empty string, so the comparison fails instead of throwing.
    std::map<std::string, std::string> values;
    for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        const TiXmlNode* text = e->FirstChild();
        // An element that is empty, or whose first child is another element, has no text node to
        // read and is entered as an empty string.
        values[e->Value()] = text != nullptr && text->ToText() != nullptr ? text->Value() : "";
    }
    EXPECT_EQ(values["DEVICE_TYPE"], "K62M20");
    EXPECT_EQ(values["RECEIVER_MAC"], mac());
    EXPECT_EQ(values["RECEIVER_IP"], sim->address());
    EXPECT_EQ(values["SIGNAL_LOCK"], "Locked");
    EXPECT_EQ(values["SYMBOL_RATE"], "27500");
    EXPECT_EQ(values["TOTAL_DVB_PACKETS_ACCEPTED"], "18446744073709551615");
    // Tested by count() because a list without direct text would be stored as an empty string,
    // which [] could not tell from a missing element.
    EXPECT_EQ(values.count("CA_PROGRAM_STATUS_LIST"), 1u);

    // Comes last because GTEST_SKIP returns from the test: the checks above have run by then, and
    // a failure among them still counts.
    if (!xmllintInstalled()) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    EXPECT_TRUE(xmllintAccepts(xml)) << xml;
}

class CsvOneShotNet : public StatusOneShotNet {
protected:
    std::vector<std::string> lines() const {
        std::ifstream in(file);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);) {
            all.push_back(line);
        }
        return all;
    }

    // Must stay declared before file, because members are initialised in declaration order and
    // file's initialiser calls folder.path().
    ScratchFolder folder{"e2e-csv"};
    const std::string file = folder.path("status.csv");
};

TEST_F(CsvOneShotNet, BothRecordsAreAppendedFieldByField) {
    // The longer record is written first, so records[0] is the extended one and records[1] the
    // basic one. Two records at the end prove that the second run appended and did not overwrite.
    TaviResult first = run({"-csv2status", file});
    EXPECT_EQ(first.out, END_OF_RUN);
    EXPECT_EQ(first.status, 0);
    TaviResult second = run({"-csv1status", file});
    EXPECT_EQ(second.status, 0);

    std::vector<std::string> records = lines();
    ASSERT_EQ(records.size(), 2u);
    const std::vector<std::string> basic = {
        "K62M20",   mac(), sim->address(), "7",   "50.000000", "Locked",
        "Locked",   "No Fault", "0.00e+00", "0",   "12.300000", "-50",
        "40000",    "18446744073709551615", "5"};
    std::vector<std::string> extended = basic;
    // The extended record is the basic one plus transmit, receive, dropped and receive error
    // counts and the total of packets out, all undoubled.
    extended.insert(extended.end(), {"40000", "100", "3", "4", "123456789012"});
    for (size_t r = 0; r < 2; ++r) {
        const std::vector<std::string>& expected = r == 0 ? extended : basic;
        ASSERT_FALSE(records[r].empty());
        EXPECT_EQ(records[r].back(), ',');
        std::vector<std::string> fields = fieldsOf(records[r]);
        // One field more than expected lists, for the leading date and time. That field depends on
        // the clock, so it is matched by pattern and left out of the comparison below.
        ASSERT_EQ(fields.size(), expected.size() + 1) << records[r];
        EXPECT_TRUE(std::regex_match(fields[0], std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d)"))) << fields[0];
        EXPECT_EQ(std::vector<std::string>(fields.begin() + 1, fields.end()), expected);
    }
}

TEST_F(CsvOneShotNet, UnwritableFileIsReportedAndTheRunGoesOn) {
    // The subfolder is never created, so opening the file fails with error 2 even though the
    // scratch folder itself exists.
    std::string missing = folder.path("missing/status.csv");
    TaviResult result = run({"-csv1status", missing, "-shlnb"});
    // The error appears on standard output after the LNB display, although -csv1status was given
    // first, and it turns the exit status to 1.
    EXPECT_EQ(result.out, "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t13-18v\n\tLong Line:\t\tOff\n"
                          "\tPolarization:\t\tVertical/Right\n\t22KHz Tone:\t\tOff\n"
                          "ERROR: Could not write to file \"" +
                              missing + "\" due to error: [2] No such file or directory\n" + END_OF_RUN);
    EXPECT_EQ(result.status, 1);
}

}  // namespace
