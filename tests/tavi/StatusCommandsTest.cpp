/*
 * Checks the exact text, the return code and the receiver traffic of the status displays, the XML
 * report and the CSV export. A test logs in with a set of model words, stores parameter texts,
 * runs one command through printed, which gives back the captured text and fills result, and then
 * looks at the receiver's log. Texts put in statusTexts arrive with the refresh, while setCurrent
 * changes the current values at once, so a test picks the way that fits its command. Where a test
 * touches receiver, logIn has to come first. Where the return code is checked, result starts with
 * a value the test does not expect, so the command itself must have supplied it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "StatusCommands.h"
#include "support/CaseNames.h"
#include "support/ScratchFolder.h"
#include "tavi/RecordingReceiverFixture.h"

namespace {

using Texts = std::map<ReceiverParameter, std::string>;

// Both error texts are compared with the whole output, so a heading or a partial display printed
// before the error would fail the tests.
const char NOT_LOGGED_IN[] = "\nError: Not logged in to any device.  Use LOGIN command.\n";
const char NOT_RESPONDING[] = "\nDevice is not responding.\n";
// The layouts below spell this address out again inside their expected texts, so a change here has
// to be made there too.
const char MAC[] = "02-47-19-00-00-01";

// A receiver without CAM, FPGA, cipher server, target MODCOD, stream filter, C/N, dBm reading
// and automatic modes.
Words plainModelWords() {
    // The removed words decide which rows a display leaves out. With them gone, the LAN layout has
    // no server row, the satellite layout has no stream filter or C/N row, and signal strength
    // falls back from dBm to percent.
    return without(fullModelWords(),
                   {CAM_VERSION, CAM_REVISION, FPGA_VERSION, FPGA_REVISION, CS_SERVER_IP, CS_SERVER_PORT, TARGET_MODCOD,
                    ISI_ENABLE, INPUT_STREAM_IDENTIFIER, CARRIER_TO_NOISE, SIGNAL_STRENGTH_AS_DBM, AUTO_SYMBOL_RATE,
                    AUTO_DVBS_TYPE});
}

// One row of the layout table: which command runs, on which model, with which receiver values, and
// what it must print.
struct DisplayCase {
    const char* name;
    // Takes commands that have no arguments and return an int. The CSV export needs arguments and
    // therefore has its own fixture.
    std::function<int()> display;
    // The parameters the logged-in model has. The same status texts can give different layouts
    // with fullModelWords and plainModelWords.
    Words words;
    // What the status refresh brings, and the whole display.
    Texts status;
    std::string output;
};

// googletest finds this function through the namespace of its argument and uses it to describe a
// failing row. Without it the struct would be dumped as raw bytes, so it has to stay in the same
// namespace as DisplayCase.
void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class Display : public RecordingReceiverTest, public ::testing::WithParamInterface<DisplayCase> {};

// Runs for each row of the table. Besides the text it fixes the traffic: one refresh per display,
// and no setting changed on the receiver by looking at it.
TEST_P(Display, PrintsTheLayoutFromTheRefreshedValues) {
    const DisplayCase& c = GetParam();
    logIn(c.words);
    // The values are offered through the refresh and not stored as current ones, so a display that
    // formats before refreshing would miss them.
    receiver->statusTexts = c.status;
    int result = 1;
    EXPECT_EQ(printed(c.display, result), c.output);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(events("getStatus").size(), 1u);
    EXPECT_TRUE(events("set").empty());
}

// The cipher server address and port are here even when the plain model is tested. LanPlain
// therefore shows that the row disappears because the model lacks the parameter, not because a
// value is absent.
const Texts LAN_VALUES = {
    {RECEIVER_MAC, MAC},           {RECEIVER_IP, "127.0.0.5"},         {SUBNET_MASK, "255.255.255.0"},
    {DEFAULT_GATEWAY_IP, "127.0.0.1"}, {UNICAST_STATUS_IP, "10.0.0.2"}, {UNICAST_STATUS_PORT, "6516"},
    {BROADCAST_STATUS_PORT, "8309"}, {IGMP_ENABLE, "1"},                {CS_SERVER_IP, "10.0.0.3"},
    {CS_SERVER_PORT, "7000"},      {TOTAL_ETHERNET_PACKETS_OUT, "42"},
};

// The base map is taken by value, so the shared constants stay unchanged and a row lists just its
// differences. A key in both maps gets the text from changes, and a new key is added:
// with(LNB_NORMAL, {{LNB_POWER, "0"}}) keeps seven entries and switches the power off.
Texts with(Texts texts, const Texts& changes) {
    for (const auto& change : changes) {
        texts[change.first] = change.second;
    }
    return texts;
}

// Control 0 leaves the mode to the receiver, so signal type 1 gives "DVBS2 (Auto)". The two symbol
// rates differ on purpose: the display must take the locked 27500 and print 27.500 Msps, not the
// configured 1000. Uncorrectables are doubled to a rate per second, 126 becoming 252, and a C/N of
// 100 is shown as "> 20dB".
const Texts S2_LOCKED_AUTOMATIC = {
    {RECEIVER_MAC, MAC},
    {SIGNAL_LOCK, "1"},
    {DATA_LOCK, "1"},
    {DVB_SIGNAL_TYPE, "1"},
    {DVB_SIGNAL_TYPE_CONTROL, "0"},
    {LBAND_FREQUENCY, "1234.5"},
    {AUTO_SYMBOL_RATE, "1"},
    {SYMBOL_RATE, "1000"},
    {LOCKED_SYMBOL_RATE, "27500"},
    {TARGET_MODCOD, "0"},
    {MODCOD, "7"},
    {GOLD_CODE, "12345"},
    {ISI_ENABLE, "1"},
    {INPUT_STREAM_IDENTIFIER, "42"},
    {UNCORRECTABLES, "126"},
    {PER, "0.000123"},
    {CARRIER_TO_NOISE, "100"},
    {SIGNAL_STRENGTH_AS_DBM, "-45"},
};

// Signal type 1 alone would mean DVBS2, but control 1 overrides it and the display says DVBS.
// Without a lock an automatic symbol rate has no number to show and prints AUTO, and the C/N of
// 8.5 is replaced by N/A. The count 127 is not doubled to 254 but shown as ">255", because it
// marks the top of the counter's range.
const Texts DVBS_UNLOCKED = {
    {RECEIVER_MAC, MAC},        {SIGNAL_LOCK, "0"},      {DATA_LOCK, "0"},          {DVB_SIGNAL_TYPE, "1"},
    {DVB_SIGNAL_TYPE_CONTROL, "1"}, {LBAND_FREQUENCY, "950"}, {AUTO_SYMBOL_RATE, "1"}, {VITERBI_RATE, "3"},
    {UNCORRECTABLES, "127"},    {VBER, "0"},             {CARRIER_TO_NOISE, "8.5"}, {SIGNAL_STRENGTH_AS_DBM, "-70"},
};

// The opposite conflict: signal type 0 with control 2 must still give DVBS2. The tiny error rate
// 1e-7 checks the fixed exponent form, 1.0000e-07, and the percentage is used because the plain
// model has no dBm reading.
const Texts S2_BY_CONTROL_PLAIN = {
    {RECEIVER_MAC, MAC},       {SIGNAL_LOCK, "0"},   {DVB_SIGNAL_TYPE, "0"}, {DVB_SIGNAL_TYPE_CONTROL, "2"},
    {LBAND_FREQUENCY, "1500"}, {SYMBOL_RATE, "1000"}, {MODCOD, "12"},         {GOLD_CODE, "0"},
    {UNCORRECTABLES, "0"},     {PER, "1e-7"},         {SIGNAL_STRENGTH_AS_PERCENTAGE, "87"},
};

// The voltage row depends on two switches together. HI_VOLTAGE_SWITCH and
// POLARITY_SWITCHING_VOLTAGE as 0 and 1 give 11-15v, 0 and 0 give 13-18v, 1 and 0 give 21v, and 1
// and 1 give Unknown. The four LNB rows with the power on cover these combinations.
const Texts LNB_NORMAL = {{LNB_POWER, "1"},
                          {LNB_FAULT, "0"},
                          {HI_VOLTAGE_SWITCH, "0"},
                          {POLARITY_SWITCHING_VOLTAGE, "1"},
                          {LONG_LINE_COMPENSATION_SWITCH, "0"},
                          {POLARITY, "0"},
                          {BAND_SWITCHING_TONE_FREQUENCY, "0"},
                          {BAND, "0"}};

// Values chosen at the edges of number types. The per-second figures are doubled, so 65535 must
// print as 131070 and 40000 as 80000, which fails if the arithmetic stays in 16 bits or is signed
// there. The accepted total is the largest unsigned 64-bit number and would turn into -1 if read
// as signed. The cumulative totals are not doubled.
const Texts TRAFFIC = {
    {ETHERNET_TRANSMIT, "100"},
    {ETHERNET_RECEIVE, "40000"},
    {ETHERNET_PACKET_DROPPED, "0"},
    {ETHERNET_TRANSMIT_ERROR, "3"},
    {TOTAL_ETHERNET_PACKETS_OUT, "123456789012"},
    {TOTAL_DVB_PACKETS_ACCEPTED, "18446744073709551615"},
    {TOTAL_UNCORRECTABLE_TS_PACKETS, "5"},
    {DVB_ACCEPTED, "40000"},
    {DVB_SCRAMBLED, "65535"},
    {DVB_CLEAR, "1"},
    {DATA_SYNC_LOSS, "0"},
};

// Builds the text for an LNB that is powered. The tone argument carries its label as well as its
// state, because the frequency in the label changes too, from 22KHz to 44KHz. With the power off
// the display stops after its first row, so LnbOff writes its text out.
std::string lnbDisplay(const char* status, const char* voltage, const char* lineOn, const char* polarization,
                       const char* tone) {
    return std::string("\n\tLNB Power:\t\tOn\n\tLNB Status:\t\t") + status + "\n\tVoltage Range:\t\t" + voltage +
           "\n\tLong Line:\t\t" + lineOn + "\n\tPolarization:\t\t" + polarization + "\n\t" + tone + "\n";
}

// Texts are compared whole, so tabs, the blank after "ON" and "OFF" and missing or extra line
// breaks all count. TrafficNothingDecoded refreshes with an empty map: the rates and the accepted
// total print 0, while the other two cumulative totals are left blank.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Display,
    ::testing::ValuesIn(std::vector<DisplayCase>{
        DisplayCase{"LanWithCipherServer", showlaninterface_command, fullModelWords(), LAN_VALUES,
                    "\n\tNetwork Interface Settings:\n"
                    "\n\tReceiver MAC Address:\t\t02-47-19-00-00-01"
                    "\n\tReceiver IP:\t\t\t127.0.0.5"
                    "\n\tReceiver Subnet Mask:\t\t255.255.255.0"
                    "\n\tDefault Gateway IP address:\t127.0.0.1"
                    "\n\tUnicast Status Destination:\t10.0.0.2:6516"
                    "\n\tBroadcast Status Port:\t\t8309"
                    "\n\tIGMP:\t\t\t\tON "
                    "\n\tZarodi Vaded Server IP Address:\t10.0.0.3:7000"
                    "\n\n\tEthernet Packets out since boot: 42\n"},
        DisplayCase{"LanPlain", showlaninterface_command, plainModelWords(), with(LAN_VALUES, {{IGMP_ENABLE, "0"}}),
                    "\n\tNetwork Interface Settings:\n"
                    "\n\tReceiver MAC Address:\t\t02-47-19-00-00-01"
                    "\n\tReceiver IP:\t\t\t127.0.0.5"
                    "\n\tReceiver Subnet Mask:\t\t255.255.255.0"
                    "\n\tDefault Gateway IP address:\t127.0.0.1"
                    "\n\tUnicast Status Destination:\t10.0.0.2:6516"
                    "\n\tBroadcast Status Port:\t\t8309"
                    "\n\tIGMP:\t\t\t\tOFF "
                    "\n\n\tEthernet Packets out since boot: 42\n"},
        DisplayCase{"SatelliteS2LockedAutomatic", showsatelliteinterface_command, fullModelWords(), S2_LOCKED_AUTOMATIC,
                    "\tSatellite Interface Settings:\n"
                    "\n\tReceiver MAC Address:\t02-47-19-00-00-01"
                    "\n\tReceiver Mode:\t\tDVBS2 (Auto)"
                    "\n\tFrequency:\t\t1234.5 MHz"
                    "\n\tSymbol Rate:\t\t27.500 Msps (Auto)"
                    "\n\tModCod:\t\t\t3/4 QPSK (ANY)"
                    "\n\tGold code:\t\t12345\n"
                    "\tInput Stream Filter:\tOn"
                    "\n\tInput Stream ID:\t42\n"
                    "\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n"
                    "\tUncorrectable Rate:\t252/Second\n"
                    "\tPacket Error Rate:\t1.2300e-04\n"
                    "\n\tCarrier to Noise C/N:\t> 20dB\n"
                    "\tSignal Strength:\t-45 dBm\n"},
        DisplayCase{"SatelliteS2LockedTargetModcod", showsatelliteinterface_command, fullModelWords(),
                    with(S2_LOCKED_AUTOMATIC, {{DVB_SIGNAL_TYPE_CONTROL, "2"},
                                               {AUTO_SYMBOL_RATE, "0"},
                                               {SYMBOL_RATE, "27500"},
                                               {TARGET_MODCOD, "7"},
                                               {MODCOD, "4"},
                                               {ISI_ENABLE, "0"},
                                               {UNCORRECTABLES, "127"},
                                               {CARRIER_TO_NOISE, "12.34"}}),
                    "\tSatellite Interface Settings:\n"
                    "\n\tReceiver MAC Address:\t02-47-19-00-00-01"
                    "\n\tReceiver Mode:\t\tDVBS2"
                    "\n\tFrequency:\t\t1234.5 MHz"
                    "\n\tSymbol Rate:\t\t27.500 Msps"
                    "\n\tModCod:\t\t\t3/4 QPSK"
                    "\n\tGold code:\t\t12345\n"
                    "\tInput Stream Filter:\tOff"
                    "\n\tInput Stream ID:\t42\n"
                    "\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n"
                    "\tUncorrectable Rate:\t>255/Second\n"
                    "\tPacket Error Rate:\t1.2300e-04\n"
                    "\n\tCarrier to Noise C/N:\t12.3dB\n"
                    "\tSignal Strength:\t-45 dBm\n"},
        DisplayCase{"SatelliteDvbsUnlocked", showsatelliteinterface_command, fullModelWords(), DVBS_UNLOCKED,
                    "\tSatellite Interface Settings:\n"
                    "\n\tReceiver MAC Address:\t02-47-19-00-00-01"
                    "\n\tReceiver Mode:\t\tDVBS"
                    "\n\tFrequency:\t\t950.0 MHz"
                    "\n\tSymbol Rate:\t\tAUTO"
                    "\n\tViterbi Rate:\t\t3/4 QPSK\n"
                    "\n\tSignal Lock:\t\tOff\n\tData Lock:\t\tOff\n"
                    "\tUncorrectable Rate:\t>255/Second\n"
                    "\tViterbi Bit Error Rate:\t0.0000e+00\n"
                    "\n\tCarrier to Noise C/N:\tN/A\n"
                    "\tSignal Strength:\t-70 dBm\n"},
        DisplayCase{"SatellitePlainS2ByControl", showsatelliteinterface_command, plainModelWords(), S2_BY_CONTROL_PLAIN,
                    "\tSatellite Interface Settings:\n"
                    "\n\tReceiver MAC Address:\t02-47-19-00-00-01"
                    "\n\tReceiver Mode:\t\tDVBS2"
                    "\n\tFrequency:\t\t1500.0 MHz"
                    "\n\tSymbol Rate:\t\t1.000 Msps"
                    "\n\tModCod:\t\t\t3/5 8PSK"
                    "\n\tGold code:\t\t0\n"
                    "\n\tSignal Lock:\t\tOff\n\tData Lock:\t\tOff\n"
                    "\tUncorrectable Rate:\t0/Second\n"
                    "\tPacket Error Rate:\t1.0000e-07\n"
                    "\tSignal Strength:\t87 percent\n"},
        DisplayCase{"LnbOff", showlnb_command, fullModelWords(), with(LNB_NORMAL, {{LNB_POWER, "0"}}),
                    "\n\tLNB Power:\t\tOFF \n"},
        DisplayCase{"LnbNormal", showlnb_command, fullModelWords(), LNB_NORMAL,
                    lnbDisplay("Normal", "11-15v", "Off", "Vertical/Right", "22KHz Tone:\t\tOff")},
        DisplayCase{"LnbFaultEverythingOn", showlnb_command, fullModelWords(),
                    with(LNB_NORMAL, {{LNB_FAULT, "1"},
                                      {HI_VOLTAGE_SWITCH, "1"},
                                      {LONG_LINE_COMPENSATION_SWITCH, "1"},
                                      {POLARITY, "1"},
                                      {BAND_SWITCHING_TONE_FREQUENCY, "1"},
                                      {BAND, "1"}}),
                    lnbDisplay("Fault - short detected \a\a", "Unknown", "On", "Horizontal/Left", "44KHz Tone:\t\tOn")},
        DisplayCase{"LnbVoltage13To18", showlnb_command, fullModelWords(),
                    with(LNB_NORMAL, {{POLARITY_SWITCHING_VOLTAGE, "0"}}),
                    lnbDisplay("Normal", "13-18v", "Off", "Vertical/Right", "22KHz Tone:\t\tOff")},
        DisplayCase{"LnbVoltage21", showlnb_command, fullModelWords(),
                    with(LNB_NORMAL, {{HI_VOLTAGE_SWITCH, "1"}, {POLARITY_SWITCHING_VOLTAGE, "0"}}),
                    lnbDisplay("Normal", "21v", "Off", "Vertical/Right", "22KHz Tone:\t\tOff")},
        DisplayCase{"TrafficCountersUnsigned", showtraffic_command, fullModelWords(), TRAFFIC,
                    "\nLAN interface statistics\n"
                    "\tTX:\t\t200/sec\n"
                    "\tRX:\t\t80000/sec\n"
                    "\tDropped:\t0/sec\n"
                    "\tTXErr:\t\t6/sec\n"
                    "\n\tCumulative Ethernet Packets out: 123456789012"
                    "\n\nSatellite interface statistics\n"
                    "\tCumulative DVB Packets Accepted:\t\t18446744073709551615 \n"
                    "\tCumulative Uncorrectable TS Packets:\t\t5\n"
                    "\nDVB Packet Rates\n"
                    "\tAccepted:\t80000/sec\n"
                    "\tScrambled:\t131070/sec\n"
                    "\tClear:\t\t2/sec\n"
                    "\tCorrupt:\t0/sec\n\n"},
        DisplayCase{"TrafficNothingDecoded", showtraffic_command, plainModelWords(), {},
                    "\nLAN interface statistics\n"
                    "\tTX:\t\t0/sec\n"
                    "\tRX:\t\t0/sec\n"
                    "\tDropped:\t0/sec\n"
                    "\tTXErr:\t\t0/sec\n"
                    "\n\tCumulative Ethernet Packets out: "
                    "\n\nSatellite interface statistics\n"
                    "\tCumulative DVB Packets Accepted:\t\t0 \n"
                    "\tCumulative Uncorrectable TS Packets:\t\t\n"
                    "\nDVB Packet Rates\n"
                    "\tAccepted:\t0/sec\n"
                    "\tScrambled:\t0/sec\n"
                    "\tClear:\t\t0/sec\n"
                    "\tCorrupt:\t0/sec\n\n"}}),
    caseNameField);

class DeviceDisplay : public RecordingReceiverTest {
protected:
    // Stores the texts as current values directly, because the device display does not refresh and
    // would never pick up statusTexts. Needs a preceding logIn.
    void fill(const Texts& texts) {
        for (const auto& t : texts) {
            receiver->setCurrent(t.first, t.second);
        }
    }
};

// Device type 17 must appear as the model name K62, and the firmware rows follow in the order DSP,
// CAM, FPGA.
TEST_F(DeviceDisplay, ShowsEveryFirmwareTheModelHasWithoutRefreshing) {
    logIn(fullModelWords());
    fill({{DEVICE_TYPE, "17"},
          {RECEIVER_MAC, MAC},
          {DSP_VERSION, "3"},
          {DSP_REVISION, "7"},
          {CAM_VERSION, "1"},
          {CAM_REVISION, "2"},
          {FPGA_VERSION, "4"},
          {FPGA_REVISION, "5"}});
    int result = 1;
    EXPECT_EQ(printed(showdevice_command, result),
              "\n\tDevice Type:\tK62"
              "\n\tMAC Address:\t02-47-19-00-00-01"
              "\n\tDSP Firmware:\tVer. 3, Rev. 7"
              "\n\tCAM Firmware:\tVer. 1, Rev. 2"
              "\n\tFPGA Firmware:\tVer. 4, Rev. 5\n");
    EXPECT_EQ(result, 0);
    // An empty log proves that the display worked from stored values without asking the receiver
    // for anything.
    EXPECT_TRUE(receiver->log.empty());
}

// The closing line break belongs to the FPGA row. A model without FPGA therefore ends right after
// the DSP revision, and scripts that compare this output depend on that.
TEST_F(DeviceDisplay, WithoutCamAndFpgaHasThreeLinesAndNoFinalNewline) {
    logIn(plainModelWords());
    fill({{DEVICE_TYPE, "12"}, {RECEIVER_MAC, MAC}, {DSP_VERSION, "2"}, {DSP_REVISION, "1"}});
    int result = 1;
    EXPECT_EQ(printed(showdevice_command, result),
              "\n\tDevice Type:\tK41M12\n\tMAC Address:\t02-47-19-00-00-01\n\tDSP Firmware:\tVer. 2, Rev. 1");
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceDisplay, ControlCharactersFromTheReceiverAreShownAsQuestionMarks) {
    logIn(plainModelWords());
    fill({{DEVICE_TYPE, "12"}, {RECEIVER_MAC, MAC}, {DSP_VERSION, "2\x1b[2J\r"}, {DSP_REVISION, "1\x7f\a"}});
    int result = 1;
    EXPECT_EQ(printed(showdevice_command, result),
              "\n\tDevice Type:\tK41M12\n\tMAC Address:\t02-47-19-00-00-01\n\tDSP Firmware:\tVer. 2?[2J?, Rev. 1??");
    // Only the display is changed, not the stored value.
    EXPECT_EQ(receiver->getParameter(DSP_VERSION, CURRENT).asString(), "2\x1b[2J\r");
}

// The same replacement in a display that refreshes first. The line break and ESC give two question
// marks, the printable "]0;owned" stays and BEL gives the last one.
TEST_F(RecordingReceiverTest, LanDisplayShowsReceiverTextSafely) {
    logIn(plainModelWords());
    receiver->statusTexts = {{SUBNET_MASK, "255.255.255.0\n\x1b]0;owned\a"}};
    int result = 1;
    std::string output = printed(showlaninterface_command, result);
    // Searches for one row and does not compare the whole text, since the other LAN parameters
    // were given no values here.
    EXPECT_NE(output.find("\n\tReceiver Subnet Mask:\t\t255.255.255.0??]0;owned?"), std::string::npos) << output;
}

// The preamble tests expect the same text from each command, so a row needs just a label and the
// command.
struct NamedDisplay {
    const char* name;
    std::function<int()> display;
};

// Needed separately from the DisplayCase overload because the two structs are unrelated types.
void PrintTo(const NamedDisplay& c, std::ostream* os) {
    *os << c.name;
}

// Covers the checks the commands make before printing: logged in first, then a receiver that
// answers.
class DisplayPreamble : public RecordingReceiverTest, public ::testing::WithParamInterface<NamedDisplay> {};

TEST_P(DisplayPreamble, WithoutLoginPrintsOnlyTheLoginText) {
    logIn(fullModelWords());
    // The session is set up fully and then just the flag is cleared, so the refusal can come from
    // nothing but the login check.
    loggedIn = false;
    int result = 0;
    EXPECT_EQ(printed(GetParam().display, result), NOT_LOGGED_IN);
    EXPECT_EQ(result, -1);
    // The login check has to come before any request, even before a refresh.
    EXPECT_TRUE(receiver->log.empty());
}

TEST_P(DisplayPreamble, SilentReceiverPrintsOnlyTheLinkText) {
    logIn(without(fullModelWords(), {RECEIVER_IP}));
    receiver->linkUp = false;
    // A link that is down might be restored by reconnecting. Making the reconnect fail as well
    // forces the command to give up and report it.
    receiver->reconnectFails = true;
    int result = 0;
    EXPECT_EQ(printed(GetParam().display, result), NOT_RESPONDING);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(receiver->log.empty());
}

// The device and XML commands are included although they show stored values without a refresh:
// they too must refuse when the receiver does not answer.
INSTANTIATE_TEST_SUITE_P(Displays, DisplayPreamble,
                         ::testing::ValuesIn(std::vector<NamedDisplay>{NamedDisplay{"device", showdevice_command},
                                           NamedDisplay{"lan", showlaninterface_command},
                                           NamedDisplay{"satellite", showsatelliteinterface_command},
                                           NamedDisplay{"lnb", showlnb_command},
                                           NamedDisplay{"traffic", showtraffic_command},
                                           NamedDisplay{"xml", xmlStatus_command}}),
                         caseNameField);

class XmlStatus : public RecordingReceiverTest {};

// An element without content has no child, and a first child that is not text makes ToText return
// null. Both cases give an empty string, so callers can compare without null checks. The element
// itself must not be null.
std::string childText(const TiXmlElement* element) {
    const TiXmlNode* text = element->FirstChild();
    return text != nullptr && text->ToText() != nullptr ? text->Value() : "";
}

// Reads the report back with a parser, so the test depends on names, order and values but not on
// indentation.
TEST_F(XmlStatus, PrintsTheReportOfTheCurrentValues) {
    logIn(fullModelWords());
    receiver->setCurrent(DEVICE_TYPE, "17");
    receiver->setCurrent(RECEIVER_MAC, MAC);
    receiver->setCurrent(RECEIVER_IP, "127.0.0.5");
    receiver->setCurrent(SIGNAL_LOCK, "1");
    receiver->setCurrent(VBER, "1.5e-05");
    // Holds the five characters XML reserves. They must come back unchanged after parsing, which
    // works when the report escaped them on output.
    receiver->setCurrent(CARRIER_TO_NOISE, "<&>\"'");
    int result = 1;
    std::string output = printed(xmlStatus_command, result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(receiver->log.empty()) << "the report shows the values as last read";

    TiXmlDocument doc;
    doc.Parse(output.c_str());
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc() << "\n" << output;
    const TiXmlElement* root = doc.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "RECEIVER_STATUS");
    // Must stop the test when the attribute is missing, because the next check would hand a null
    // pointer to the regular expression.
    ASSERT_NE(root->Attribute("TIME_STAMP"), nullptr);
    // The whole attribute has to match. The hour may have one or two digits, while the
    // milliseconds always have three.
    EXPECT_TRUE(std::regex_match(root->Attribute("TIME_STAMP"),
                                 std::regex(R"(\d{4}/\d\d/\d\d \d{1,2}:\d\d:\d\d\.\d{3})")));

    // The list keeps the order and any repeated names, which the map loses: there a later element
    // of the same name replaces the earlier one.
    std::vector<std::string> names;
    std::map<std::string, std::string> values;
    for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        names.push_back(e->Value());
        values[e->Value()] = childText(e);
    }
    // Guards the range of three names taken next, which would run past the end of a shorter list.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"DEVICE_TYPE", "RECEIVER_MAC", "RECEIVER_IP"}));
    // Some values are translated on the way, device type 17 to K62 and lock 1 to "Locked". Others,
    // such as VBER, pass through as stored.
    EXPECT_EQ(values["DEVICE_TYPE"], "K62");
    EXPECT_EQ(values["RECEIVER_MAC"], MAC);
    EXPECT_EQ(values["RECEIVER_IP"], "127.0.0.5");
    EXPECT_EQ(values["SIGNAL_LOCK"], "Locked");
    EXPECT_EQ(values["VBER"], "1.5e-05");
    EXPECT_EQ(values["CARRIER_TO_NOISE"], "<&>\"'");
    // SYMBOL_RATE was never set and still gets an element. count works here because neither of
    // these two names was looked up with [] before, which would have inserted it and made the
    // count 1.
    EXPECT_EQ(values.count("SYMBOL_RATE"), 1u);
    EXPECT_EQ(values.count("LBAND_FREQUENCY"), 0u) << "settings that are not status values stay out";

    // A second, independent parser checks that the report is well formed. The skip comes last so
    // that the checks above run on machines without the tool too.
    if (access("/usr/bin/xmllint", X_OK) != 0) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    ScratchFolder scratch("xmlstatus");
    const std::string path = scratch.fileHolding("status.xml", output);
    ASSERT_NE(path, "");
    std::string check = "/usr/bin/xmllint --noout " + path + " 2>/dev/null";
    // system returns 0 when the shell ran and xmllint accepted the file. Its messages are
    // discarded, so the report itself is printed on failure.
    EXPECT_EQ(system(check.c_str()), 0) << output;
}

// A scratch folder for CSV files, removed with what it holds.
class CsvExport : public RecordingReceiverTest {
protected:
    int exportTo(const std::string& path, bool extended, std::string& output) {
        // The command gets a writable, null-terminated copy of the name. The copy lives until the
        // command has returned, since the lambda runs inside printed.
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        // 1 is neither the success value 0 nor the failure value -1, so both outcomes are told
        // apart from a result that was never set.
        int result = 1;
        output = printed([&] { return csvExport_command(extended, name.data()); }, result);
        return result;
    }

    std::string contents() const { return readFile(file); }

    ScratchFolder folder{"csv"};
    // Must be declared after folder: members are initialized in declaration order and this path is
    // made from the folder.
    const std::string file = folder.path("status.csv");
};

// Nearly all values differ, so two swapped columns show up. The export writes the counters as
// received: 1200 accepted packets stay 1200, where the traffic display would double them.
const Texts CSV_VALUES = {
    {DEVICE_TYPE, "17"},
    {RECEIVER_MAC, MAC},
    {RECEIVER_IP, "127.0.0.5"},
    {DATA_SYNC_LOSS, "40000"},
    {SIGNAL_STRENGTH_AS_PERCENTAGE, "87"},
    {SIGNAL_LOCK, "1"},
    {DATA_LOCK, "0"},
    {LNB_FAULT, "0"},
    {VBER, "1.00e-07"},
    {UNCORRECTABLES, "3"},
    {CARRIER_TO_NOISE, "12.500000"},
    {SIGNAL_STRENGTH_AS_DBM, "-45"},
    {DVB_ACCEPTED, "1200"},
    {TOTAL_DVB_PACKETS_ACCEPTED, "18446744073709551615"},
    {TOTAL_UNCORRECTABLE_TS_PACKETS, "9"},
    {ETHERNET_TRANSMIT, "10"},
    {ETHERNET_RECEIVE, "20"},
    {ETHERNET_PACKET_DROPPED, "30"},
    {ETHERNET_RECEIVE_ERROR, "40"},
    {TOTAL_ETHERNET_PACKETS_OUT, "50"},
};

// The order is the column order of the record. Tests replace single columns by index: 2 is the
// receiver IP, 10 the C/N and 11 the dBm reading.
const std::vector<std::string> BASIC_FIELDS = {
    "K62", MAC, "127.0.0.5", "40000", "87", "Locked", "No Lock", "No Fault", "1.00e-07", "3", "12.500000", "-45",
    "1200", "18446744073709551615", "9"};
// Transmitted, received, dropped, receive errors and total packets out, placed after the basic
// columns in an extended record.
const std::vector<std::string> LAN_FIELDS = {"10", "20", "30", "40", "50"};

// Splits one record at its commas: the date and time first, the empty rest after the last comma.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // Adds what follows the last comma even when it is empty: "a,b," gives "a", "b" and "". That
    // lets expectRecord verify the comma at the end of a record.
    fields.push_back(field);
    return fields;
}

// Expects a line without its line break.
void expectRecord(const std::string& line, const std::vector<std::string>& values) {
    std::vector<std::string> fields = fieldsOf(line);
    // The two extra fields are the date and time in front and the empty rest behind, so 15 values
    // need 17 fields. The check also protects the iterator arithmetic below. On failure it leaves
    // this helper but not the calling test.
    ASSERT_EQ(fields.size(), values.size() + 2) << line;
    EXPECT_TRUE(std::regex_match(fields[0], std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d)"))) << fields[0];
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 1, fields.end() - 1), values);
    EXPECT_EQ(fields.back(), "");
}

TEST_F(CsvExport, BasicRecordHasFifteenFieldsAfterTheLocalTime) {
    logIn(fullModelWords());
    receiver->statusTexts = CSV_VALUES;
    std::string output;
    EXPECT_EQ(exportTo(file, false, output), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(events("getStatus").size(), 1u);
    std::string text = contents();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.back(), '\n');
    // One comma after the date and time and one after each of the 15 values.
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 16);
    expectRecord(text.substr(0, text.size() - 1), BASIC_FIELDS);

    // The date and time are the local ones, "%m/%d/%Y %R".
    time_t now = time(nullptr);
    char today[16];
    strftime(today, sizeof today, "%m/%d/%Y", localtime(&now));
    // Compares just the ten characters of the date. The time of day is left to the pattern in
    // expectRecord, because the minute may change between the export and this check.
    EXPECT_EQ(text.substr(0, 10), today);
}

// Two exports into the same file must give two lines in the order written, even with different
// record lengths. The extended one has 1 + 15 + 5 = 21 commas.
TEST_F(CsvExport, ExtendedRecordAddsTheFiveLanFieldsAndRecordsAccumulate) {
    logIn(fullModelWords());
    receiver->statusTexts = CSV_VALUES;
    std::string output;
    EXPECT_EQ(exportTo(file, true, output), 0);
    EXPECT_EQ(exportTo(file, false, output), 0);
    std::istringstream lines(contents());
    std::string first;
    std::string second;
    ASSERT_TRUE(std::getline(lines, first));
    ASSERT_TRUE(std::getline(lines, second));
    std::vector<std::string> extended = BASIC_FIELDS;
    extended.insert(extended.end(), LAN_FIELDS.begin(), LAN_FIELDS.end());
    EXPECT_EQ(std::count(first.begin(), first.end(), ','), 21);
    expectRecord(first, extended);
    expectRecord(second, BASIC_FIELDS);
}

// A column keeps its place when the model lacks the parameter, so readers can rely on positions.
// The values are still offered by the refresh, which shows that the model words decide.
TEST_F(CsvExport, FieldsTheModelLacksAreEmptyAndTheCommaCountStays) {
    logIn(without(fullModelWords(), {CARRIER_TO_NOISE, SIGNAL_STRENGTH_AS_DBM, ETHERNET_RECEIVE_ERROR}));
    receiver->statusTexts = CSV_VALUES;
    std::string output;
    EXPECT_EQ(exportTo(file, true, output), 0);
    std::string text = contents();
    std::vector<std::string> expected = BASIC_FIELDS;
    expected[10] = "";
    expected[11] = "";
    expected.insert(expected.end(), {"10", "20", "30", "", "50"});
    expectRecord(text.substr(0, text.size() - 1), expected);
}

// One record is one line, so a line break from the receiver must not reach the file. LF and CR
// each become a question mark, as in the displays.
TEST_F(CsvExport, ReceiverControlCharactersCannotSplitTheRecord) {
    logIn(fullModelWords());
    receiver->statusTexts = with(CSV_VALUES, {{RECEIVER_IP, "127.0.0.5\n\r"}});
    std::string output;
    EXPECT_EQ(exportTo(file, false, output), 0);
    std::string text = contents();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    std::vector<std::string> expected = BASIC_FIELDS;
    expected[2] = "127.0.0.5??";
    expectRecord(text.substr(0, text.size() - 1), expected);
}

TEST_F(CsvExport, FileThatCannotBeOpenedIsReportedWithTheSystemReason) {
    logIn(fullModelWords());
    // The parent folder does not exist, so opening fails even though a missing file would normally
    // be created.
    std::string missing = folder.path("no-such-folder/status.csv");
    std::string output;
    EXPECT_EQ(exportTo(missing, false, output), -1);
    EXPECT_EQ(output, "ERROR: Could not write to file \"" + missing +
                          "\" due to error: [2] No such file or directory\n");
    // The file is opened before the receiver is asked, so a bad name costs no refresh.
    EXPECT_TRUE(receiver->log.empty());
}

TEST_F(CsvExport, FailedWriteIsReported) {
    // This device can be opened for writing, but the data is refused with "no space left". It
    // exercises the path where the failure appears at writing or flushing and not at opening.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    logIn(fullModelWords());
    receiver->statusTexts = CSV_VALUES;
    std::string output;
    EXPECT_EQ(exportTo("/dev/full", false, output), -1);
    EXPECT_EQ(output, "ERROR: Could not write to file \"/dev/full\" due to error: [28] No space left on device\n");
}

// Opening comes before the login check, so the file exists afterwards with size 0. The order of
// these two steps is fixed by this test together with the one for a file that cannot be opened.
TEST_F(CsvExport, WithoutLoginTheFileIsCreatedAndGetsNothing) {
    std::string output;
    EXPECT_EQ(exportTo(file, true, output), -1);
    EXPECT_EQ(output, NOT_LOGGED_IN);
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
}

TEST_F(CsvExport, SilentReceiverLeavesTheFileAsItWas) {
    logIn(without(fullModelWords(), {RECEIVER_IP}));
    receiver->linkUp = false;
    receiver->reconnectFails = true;
    {
        std::ofstream earlier(file);
        earlier << "earlier record,\n";
    }
    std::string output;
    EXPECT_EQ(exportTo(file, false, output), -1);
    EXPECT_EQ(output, NOT_RESPONDING);
    // The file was opened but neither truncated nor extended, so records from earlier runs survive
    // a failed export.
    EXPECT_EQ(contents(), "earlier record,\n");
}

}  // namespace
