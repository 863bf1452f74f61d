/*
 * Checks the receiver setting commands by their printed text, their return value and what they ask
 * the receiver to send. Tables hold the commands as lambdas without captures, and a parameterized
 * suite logs in a fresh recording receiver for each entry, runs the command and compares. The
 * suites follow the ways a command can end: accepted, rejected before a store, not acknowledged at
 * the apply, refused by the model, or stopped by the login or link check. One more suite fixes
 * where the status refreshes fall, and single tests cover details that need their own setup.
 * Success is 0 and failure is -1 throughout.
 */
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "SettingCommands.h"
#include "support/CaseNames.h"
#include "tavi/RecordingReceiverFixture.h"

namespace {

// A plain function pointer: a std::function per case made this the slowest file to compile.
using Command = int (*)();

// Comparisons such as less-than and greater-than are false for this value, so a range check
// written as "below the lowest or above the highest" would let it through. The rejected cases hold
// the rate and frequency commands to refusing it.
const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
// Used with both signs: the rate command gets it as it is, the frequency command gets it negated.
const float INFINITE = std::numeric_limits<float>::infinity();

// Outputs are compared whole, so newlines, double spaces and bell characters in these texts count.
// A change to a command's wording has to be made here too.
const char NOT_LOGGED_IN[] = "\nError: Not logged in to any device.  Use LOGIN command.\n";
const char NOT_RESPONDING[] = "\nDevice is not responding.\n";
// Some commands print this when the model lacks their parameter, while others print their own
// failure text in that case. The rejected and refused tables record which command does which.
const char NOT_AVAILABLE[] = "\nCommand not available for this receiver model.\n";
// Shared by the unicast and broadcast port commands. The blank after the last port is part of the
// expected text.
const char PORT_LIST[] =
    "\nInvalid port specified.  Must be one of:\n\t6516 8309 8565 8821 9077 9333 13429 17525 17781 18037 \n";

// modcod_command takes a writable text.
int modcod(const std::string& text) {
    // Copies the text with its closing null into storage that lasts until the command returns. An
    // empty text becomes a buffer holding just the null. A null pointer cannot go through a
    // std::string, so the case for it calls modcod_command directly.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return modcod_command(buffer.data());
}

// One command that must succeed. Entries are filled by position, so the order of the fields
// matters to the table below. words comes last because it has a default: an entry that stops after
// output runs on the full model, and an entry with a fifth value runs on a reduced one.
struct AcceptedCase {
    const char* name;
    Command command;
    // What the one apply was asked to send, and what the command printed.
    std::vector<std::string> sent;
    // Empty for the forwardall_command overload that takes flags, which reports success by its
    // return value alone.
    std::string output;
    Words words = fullModelWords();
};

// GoogleTest finds this overload by the argument's type and uses it to show a failing case by
// name. Without it the case would be printed as raw bytes. The other case types below have their
// own overload for the same reason.
void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one RecordingReceiverTest already has.
class SettingAccepted : public RecordingReceiverTest, public ::testing::WithParamInterface<AcceptedCase> {};

// The expected texts are compared as a list, so their order counts and an extra parameter fails
// the case as much as a missing one. Exactly one apply is allowed, so a command that sets several
// parameters has to store them together first.
TEST_P(SettingAccepted, StoresThePendingTextsAppliesOnceAndReports) {
    const AcceptedCase& c = GetParam();
    logIn(c.words);
    // Starts at a value that is neither success nor failure, so a 0 afterwards must have come from
    // the command.
    int result = 1;
    EXPECT_EQ(printed(c.command, result), c.output);
    EXPECT_EQ(result, 0);
    // An ASSERT, because the next check reads the first entry and must not run on an empty list.
    ASSERT_EQ(receiver->applied.size(), 1u);
    EXPECT_EQ(receiver->applied[0], c.sent);
    // The receiver commits what an acknowledged apply sent, so a parameter still dirty here would
    // have been stored but not sent.
    EXPECT_TRUE(dirtyParameters().empty());
}

// Used on both sides of one rule. Without AUTO_SYMBOL_RATE a rate of 27.5 is accepted and sends
// SYMBOL_RATE alone, while a rate of 0, which asks for the automatic rate, is rejected as out of
// range.
const Words WITHOUT_AUTO_RATE = without(fullModelWords(), {AUTO_SYMBOL_RATE});

// Rates are given in MSPS and stored times 1000 with six significant digits: 27.5 gives 27500 and
// 1.2345678 gives 1234.57. A rate of 0 turns the automatic rate on. A modcod text becomes its
// place in the name list, so "3/4 qpsk" gives 7, and the blank may be left out. A voltage range
// always sets two flags: 21v gives 1 and 0, 13-18v gives 0 and 0, 11-15v gives 0 and 1, so nothing
// stays over from the range before. Addresses lose their leading zeros before they are stored.
INSTANTIATE_TEST_SUITE_P(
    Members, SettingAccepted,
    ::testing::ValuesIn(std::vector<AcceptedCase>{
        AcceptedCase{"SymbolRate", [] { return sym_command(27.5f); }, {"AUTO_SYMBOL_RATE=0", "SYMBOL_RATE=27500"},
                     "\nSymbol rate set.\n"},
        AcceptedCase{"SymbolRateLowest", [] { return sym_command(0.128f); }, {"AUTO_SYMBOL_RATE=0", "SYMBOL_RATE=128"},
                     "\nSymbol rate set.\n"},
        AcceptedCase{"SymbolRateHighest", [] { return sym_command(45.0f); },
                     {"AUTO_SYMBOL_RATE=0", "SYMBOL_RATE=45000"}, "\nSymbol rate set.\n"},
        AcceptedCase{"SymbolRateSixDigits", [] { return sym_command(1.2345678f); },
                     {"AUTO_SYMBOL_RATE=0", "SYMBOL_RATE=1234.57"}, "\nSymbol rate set.\n"},
        AcceptedCase{"SymbolRateAutomatic", [] { return sym_command(0.0f); }, {"AUTO_SYMBOL_RATE=1", "SYMBOL_RATE=0"},
                     "\nSymbol rate set.\n"},
        AcceptedCase{"SymbolRateWithoutAutomatic", [] { return sym_command(27.5f); }, {"SYMBOL_RATE=27500"},
                     "\nSymbol rate set.\n", WITHOUT_AUTO_RATE},
        AcceptedCase{"FrequencyLowest", [] { return rfreq_command(950.0f); }, {"LBAND_FREQUENCY=950"},
                     "\nReceive frequency set.\n"},
        AcceptedCase{"FrequencyHighest", [] { return rfreq_command(2150.0f); }, {"LBAND_FREQUENCY=2150"},
                     "\nReceive frequency set.\n"},
        AcceptedCase{"FrequencyFraction", [] { return rfreq_command(1234.5f); }, {"LBAND_FREQUENCY=1234.5"},
                     "\nReceive frequency set.\n"},
        AcceptedCase{"ModcodTwoWords", [] { return modcod("3/4 qpsk"); }, {"TARGET_MODCOD=7"},
                     "MODCOD changed successfully.\n"},
        AcceptedCase{"ModcodOneWord", [] { return modcod("9/1016PSK"); }, {"TARGET_MODCOD=23"},
                     "MODCOD changed successfully.\n"},
        AcceptedCase{"ModcodExtraWordsAndBlanks", [] { return modcod("  8/9 \t8psk trailing"); }, {"TARGET_MODCOD=16"},
                     "MODCOD changed successfully.\n"},
        AcceptedCase{"ModcodAny", [] { return modcod("any"); }, {"TARGET_MODCOD=0"}, "MODCOD changed successfully.\n"},
        AcceptedCase{"ModeDvbS2", [] { return receivermode_command("dvb-s2"); }, {"DVB_SIGNAL_TYPE_CONTROL=2"},
                     "Receiver mode changed successfully.\n"},
        AcceptedCase{"ModeDvbs2Longer", [] { return receivermode_command("DVBS2x"); }, {"DVB_SIGNAL_TYPE_CONTROL=2"},
                     "Receiver mode changed successfully.\n"},
        AcceptedCase{"ModeDvbs", [] { return receivermode_command("DVBS"); }, {"DVB_SIGNAL_TYPE_CONTROL=1"},
                     "Receiver mode changed successfully.\n"},
        AcceptedCase{"ModeDvbS", [] { return receivermode_command("Dvb-S"); }, {"DVB_SIGNAL_TYPE_CONTROL=1"},
                     "Receiver mode changed successfully.\n"},
        AcceptedCase{"ModeAuto", [] { return receivermode_command("auto"); }, {"DVB_SIGNAL_TYPE_CONTROL=0"},
                     "Receiver mode changed successfully.\n"},
        AcceptedCase{"PolarizationLeft", [] { return lnbpolarization_command("Left"); }, {"POLARITY=1"},
                     "LNB polarization changed successfully.\n"},
        AcceptedCase{"PolarizationVerticalLonger", [] { return lnbpolarization_command("VERTICALx"); }, {"POLARITY=0"},
                     "LNB polarization changed successfully.\n"},
        AcceptedCase{"PolarizationRight", [] { return lnbpolarization_command("right"); }, {"POLARITY=0"},
                     "LNB polarization changed successfully.\n"},
        AcceptedCase{"PolarizationHorizontal", [] { return lnbpolarization_command("horizontal"); }, {"POLARITY=1"},
                     "LNB polarization changed successfully.\n"},
        AcceptedCase{"IgmpOn", [] { return igmp_command("ON"); }, {"IGMP_ENABLE=1"}, "\nIGMP ON. \a \n"},
        AcceptedCase{"IgmpOff", [] { return igmp_command("off"); }, {"IGMP_ENABLE=0"}, "\nIGMP OFF. \a \n"},
        AcceptedCase{"IsiOn", [] { return isi_command(true); }, {"ISI_ENABLE=1"},
                     "\nInput Stream Identifier filtering turned on.\n"},
        AcceptedCase{"IsiOff", [] { return isi_command(false); }, {"ISI_ENABLE=0"},
                     "\nInput Stream Identifier filtering turned off.\n"},
        AcceptedCase{"ToneOn", [] { return lnbtone_command(true); }, {"BAND=1"}, "\nLNB tone turned on.\n"},
        AcceptedCase{"ToneOff", [] { return lnbtone_command(false); }, {"BAND=0"}, "\nLNB tone turned off.\n"},
        AcceptedCase{"LineCompensation", [] { return linecompensation_command(true); },
                     {"LONG_LINE_COMPENSATION_SWITCH=1"}, "\nLong line compensation turned on.\n"},
        AcceptedCase{"LnbPowerOff", [] { return lnbpower_command(false); }, {"LNB_POWER=0"}, "\nLNB powered off.\n"},
        AcceptedCase{"LnbPowerOn", [] { return lnbpower_command(true); }, {"LNB_POWER=1"}, "\nLNB powered on.\n"},
        AcceptedCase{"ToneFrequency44", [] { return lnbtonefreq_command("44khz"); },
                     {"BAND_SWITCHING_TONE_FREQUENCY=1"}, "\nLNB tone frequency changed to 44khz\n"},
        AcceptedCase{"ToneFrequency22", [] { return lnbtonefreq_command("22KHz"); },
                     {"BAND_SWITCHING_TONE_FREQUENCY=0"}, "\nLNB tone frequency changed to 22KHz\n"},
        AcceptedCase{"Voltage11To15", [] { return lnbvoltage_command("11-15V"); },
                     {"HI_VOLTAGE_SWITCH=0", "POLARITY_SWITCHING_VOLTAGE=1"}, "\nLNB voltage range changed to 11-15V.\n"},
        AcceptedCase{"Voltage13To18", [] { return lnbvoltage_command("13-18v"); },
                     {"HI_VOLTAGE_SWITCH=0", "POLARITY_SWITCHING_VOLTAGE=0"}, "\nLNB voltage range changed to 13-18v.\n"},
        AcceptedCase{"Voltage21", [] { return lnbvoltage_command("21v"); },
                     {"HI_VOLTAGE_SWITCH=1", "POLARITY_SWITCHING_VOLTAGE=0"}, "\nLNB voltage range changed to 21v.\n"},
        AcceptedCase{"UnicastAddressCanonical", [] { return usa_command("010.001.002.003"); },
                     {"UNICAST_STATUS_IP=10.1.2.3"}, "\nUnicast IP address set.\a \n"},
        AcceptedCase{"Gateway", [] { return gateway_command("192.168.001.1"); }, {"DEFAULT_GATEWAY_IP=192.168.1.1"},
                     "\nDefault gateway configuration OK \a \n"},
        AcceptedCase{"UnicastPort", [] { return usp_command(6516); }, {"UNICAST_STATUS_PORT=6516"},
                     "\nUnicast status port set.\n"},
        AcceptedCase{"BroadcastPort", [] { return bsp_command(18037); }, {"BROADCAST_STATUS_PORT=18037"},
                     "\nBroadcast status port set.\n"},
        AcceptedCase{"IsiValueLowest", [] { return setISI_command(0); }, {"INPUT_STREAM_IDENTIFIER=0"},
                     "\nInput Stream Identifier changed successfully.\n"},
        AcceptedCase{"IsiValueHighest", [] { return setISI_command(255); }, {"INPUT_STREAM_IDENTIFIER=255"},
                     "\nInput Stream Identifier changed successfully.\n"},
        AcceptedCase{"CamWatchdog", [] { return setCAMWatchdog_command(254); }, {"CAM_WATCHDOG_INTERVAL=254"},
                     "\nCAM watchdog interval changed successfully.\n"},
        AcceptedCase{"GoldCode", [] { return setGoldCode_command(262141); }, {"GOLD_CODE=262141"},
                     "\nModulator gold code changed successfully.\n"},
        AcceptedCase{"ForwardAllWithNulls",
                     [] { return forwardall_command("ON", "FwdNulls", "010.0.0.9", 5000); },
                     {"FORWARD_ALL_FLAG=1", "FORWARD_NULLS_FLAG=1", "STREAM_DESTINATION_IP=10.0.0.9",
                      "STREAM_DESTINATION_PORT=5000"},
                     "\nForward All Command Successful.\n"},
        AcceptedCase{"ForwardAllWithoutNulls", [] { return forwardall_command("on", nullptr, "10.0.0.9", 0); },
                     {"FORWARD_ALL_FLAG=1", "FORWARD_NULLS_FLAG=0", "STREAM_DESTINATION_IP=10.0.0.9",
                      "STREAM_DESTINATION_PORT=0"},
                     "\nForward All Command Successful.\n"},
        AcceptedCase{"ForwardAllOffNeedsNoDestination", [] { return forwardall_command("Off", nullptr, nullptr, -1); },
                     {"FORWARD_ALL_FLAG=0", "FORWARD_NULLS_FLAG=0"}, "\nForward All Command Successful.\n"},
        AcceptedCase{"ForwardAllOffIgnoresNulls", [] { return forwardall_command(false, true, nullptr, -1); },
                     {"FORWARD_ALL_FLAG=0", "FORWARD_NULLS_FLAG=0"}, ""},
        AcceptedCase{"ForwardAllFlagsPrintNothing", [] { return forwardall_command(true, false, "10.0.0.9", 65535); },
                     {"FORWARD_ALL_FLAG=1", "FORWARD_NULLS_FLAG=0", "STREAM_DESTINATION_IP=10.0.0.9",
                      "STREAM_DESTINATION_PORT=65535"},
                     ""},
        AcceptedCase{"ForwardAllStoresOnlyWhatTheModelHas", [] { return forwardall_command("on", nullptr, "10.0.0.9", 7); },
                     {"FORWARD_ALL_FLAG=1", "STREAM_DESTINATION_PORT=7"}, "\nForward All Command Successful.\n",
                     without(fullModelWords(), {FORWARD_NULLS_FLAG, STREAM_DESTINATION_IP})}}),
    caseNameField);

// One command that must be turned down before it stores anything. There is no list of sent texts,
// since nothing may reach an apply.
struct RejectedCase {
    const char* name;
    Command command;
    std::string output;
    // Reduced in the cases where the argument is good but the model lacks the parameter. Those
    // expect the text for an unavailable command, not the one for a bad argument, with two
    // exceptions: the automatic rate and the AUTO receiver mode, where the model makes the
    // argument itself invalid.
    Words words = fullModelWords();
};

void PrintTo(const RejectedCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingRejected : public RecordingReceiverTest, public ::testing::WithParamInterface<RejectedCase> {};

// Looking for "set" events is stricter than looking at the dirty parameters alone: a command that
// stored a value and then cancelled it would leave nothing dirty, yet it would fail here.
TEST_P(SettingRejected, PrintsItsTextAndSetsNothing) {
    const RejectedCase& c = GetParam();
    logIn(c.words);
    // Starts at the success value, so the -1 below must come from the command.
    int result = 0;
    EXPECT_EQ(printed(c.command, result), c.output);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(events("set").empty());
    EXPECT_TRUE(events("apply").empty());
    EXPECT_TRUE(dirtyParameters().empty());
}

// Both ends named in the text are valid themselves: 0.128 and 45.0 are in the accepted table,
// while 0.127 and 45.01 get this text.
const char BAD_RATE[] = "\nInvalid symbol rate specified.  Valid range is 0.128 to 45.0 MSPS.\n";
const char BAD_FREQUENCY[] = "\nInvalid frequency specified.  Valid range is 950 to 2150 MHz.\n";
// Covers a null pointer and an empty text as well as an unknown name, so the command has to test
// its argument before reading it.
const char BAD_MODCOD[] = "\nInvalid or unsupported MODCOD specified.\n";
// The line break in the middle of the sentence is part of what the command prints.
const char BAD_MODE[] =
    "\nError: Invalid receiver mode specified.  Must one of DVB-S, \nDVBS, DVB-S2, DVBS2, or AUTO.\n";
const char BAD_POLARIZATION[] = "\nInvalid parameter.  Must specify one of: horizontal, vertical, left or right.\n";
// Given for a null pointer, for three parts instead of four, for text after the last part and for
// a last part of 0. Unlike its neighbours this text, like the gateway one, has no leading newline.
const char BAD_UNICAST[] = "Invalid unicast status IP address specified.\n";
const char BAD_GATEWAY[] = "Invalid gateway IP address specified.\n";
const char BAD_ISI[] = "\nInvalid Input Stream Identifier specified.  Must be between 0 and 255.\n";
// The highest code is valid itself: 262141 is accepted, 262142 and -1 are not.
const char BAD_GOLD_CODE[] = "\nInvalid gold code specified.  Must be between 0 and 262141.\n";

// Many entries sit one step outside an accepted limit, such as 256 for an identifier that may be
// 255. Words differ in how strictly they match: "vert" is too short here, though "VERTICALx" is
// accepted. Modcod joins just the first two words, so "3/4 Q PSK" is looked up as 3/4 with Q and
// fails. forwardall_command is unavailable when both flags or both destination parameters are
// missing, even for turning it off; with one of each pair present it works, as the accepted table
// shows.
INSTANTIATE_TEST_SUITE_P(
    Members, SettingRejected,
    ::testing::ValuesIn(std::vector<RejectedCase>{
        RejectedCase{"RateAboveRange", [] { return sym_command(45.01f); }, BAD_RATE},
        RejectedCase{"RateBelowRange", [] { return sym_command(0.127f); }, BAD_RATE},
        RejectedCase{"RateNegative", [] { return sym_command(-27.5f); }, BAD_RATE},
        RejectedCase{"RateNotANumber", [] { return sym_command(NOT_A_NUMBER); }, BAD_RATE},
        RejectedCase{"RateInfinite", [] { return sym_command(INFINITE); }, BAD_RATE},
        RejectedCase{"RateAutomaticWithoutAutoParameter", [] { return sym_command(0.0f); }, BAD_RATE,
                     WITHOUT_AUTO_RATE},
        RejectedCase{"FrequencyBelowRange", [] { return rfreq_command(949.9f); }, BAD_FREQUENCY},
        RejectedCase{"FrequencyAboveRange", [] { return rfreq_command(2150.1f); }, BAD_FREQUENCY},
        RejectedCase{"FrequencyNotANumber", [] { return rfreq_command(NOT_A_NUMBER); }, BAD_FREQUENCY},
        RejectedCase{"FrequencyInfinite", [] { return rfreq_command(-INFINITE); }, BAD_FREQUENCY},
        RejectedCase{"ModcodIncomplete", [] { return modcod("3/4"); }, BAD_MODCOD},
        RejectedCase{"ModcodEmpty", [] { return modcod(""); }, BAD_MODCOD},
        RejectedCase{"ModcodNone", [] { return modcod_command(nullptr); }, BAD_MODCOD},
        RejectedCase{"ModcodThirdWordIgnored", [] { return modcod("3/4 Q PSK"); }, BAD_MODCOD},
        RejectedCase{"ModcodNotOnModel", [] { return modcod("3/4 QPSK"); }, NOT_AVAILABLE,
                     without(fullModelWords(), {TARGET_MODCOD})},
        RejectedCase{"ModeNone", [] { return receivermode_command(nullptr); }, BAD_MODE},
        RejectedCase{"ModeUnknown", [] { return receivermode_command("DVB"); }, BAD_MODE},
        RejectedCase{"ModeAutoNotOnModel", [] { return receivermode_command("Auto"); },
                     "\nError: Invalid receiver mode specified.  AUTO not supported on this model.\n",
                     without(fullModelWords(), {AUTO_DVBS_TYPE})},
        RejectedCase{"ModeNotOnModel", [] { return receivermode_command("DVBS2"); }, NOT_AVAILABLE,
                     without(fullModelWords(), {DVB_SIGNAL_TYPE_CONTROL})},
        RejectedCase{"PolarizationShortened", [] { return lnbpolarization_command("vert"); }, BAD_POLARIZATION},
        RejectedCase{"PolarizationNone", [] { return lnbpolarization_command(nullptr); }, BAD_POLARIZATION},
        RejectedCase{"IgmpOtherWord", [] { return igmp_command("yes"); }, "\nIGMP configuration failed.\n"},
        RejectedCase{"IgmpNone", [] { return igmp_command(nullptr); }, "\nIGMP configuration failed.\n"},
        RejectedCase{"IsiNotOnModel", [] { return isi_command(true); }, NOT_AVAILABLE,
                     without(fullModelWords(), {ISI_ENABLE})},
        RejectedCase{"ToneFrequencyUnknown", [] { return lnbtonefreq_command("33KHz"); },
                     "\nInvalid tone frequency given.  Must be 22KHz or 44KHz.\n"},
        RejectedCase{"VoltageUnknown", [] { return lnbvoltage_command("12v"); },
                     "\nInvalid voltage range.  Must be one of: 11-15v, 13-18v or 21v\n"},
        RejectedCase{"VoltageNone", [] { return lnbvoltage_command(nullptr); },
                     "\nInvalid voltage range.  Must be one of: 11-15v, 13-18v or 21v\n"},
        RejectedCase{"UnicastAddressLastPartZero", [] { return usa_command("10.0.0.0"); }, BAD_UNICAST},
        RejectedCase{"UnicastAddressThreeParts", [] { return usa_command("10.0.1"); }, BAD_UNICAST},
        RejectedCase{"UnicastAddressTrailingText", [] { return usa_command("10.0.0.1x"); }, BAD_UNICAST},
        RejectedCase{"UnicastAddressNone", [] { return usa_command(nullptr); }, BAD_UNICAST},
        RejectedCase{"GatewayOutOfRange", [] { return gateway_command("256.1.1.1"); }, BAD_GATEWAY},
        RejectedCase{"GatewayBlank", [] { return gateway_command(" 10.0.0.1"); }, BAD_GATEWAY},
        RejectedCase{"UnicastPortNotAutoDetect", [] { return usp_command(1234); }, PORT_LIST},
        RejectedCase{"BroadcastPortNotAutoDetect", [] { return bsp_command(0); }, PORT_LIST},
        RejectedCase{"IsiValueNegative", [] { return setISI_command(-1); }, BAD_ISI},
        RejectedCase{"IsiValueAboveRange", [] { return setISI_command(256); }, BAD_ISI},
        RejectedCase{"IsiValueNotOnModel", [] { return setISI_command(1); }, NOT_AVAILABLE,
                     without(fullModelWords(), {INPUT_STREAM_IDENTIFIER})},
        RejectedCase{"CamWatchdogAboveRange", [] { return setCAMWatchdog_command(255); },
                     "\nInvalid CAM watchdog interval specified.  Must be between 0 and 254 seconds.\n"},
        RejectedCase{"CamWatchdogNotOnModel", [] { return setCAMWatchdog_command(10); }, NOT_AVAILABLE,
                     without(fullModelWords(), {CAM_WATCHDOG_INTERVAL})},
        RejectedCase{"GoldCodeAboveRange", [] { return setGoldCode_command(262142); }, BAD_GOLD_CODE},
        RejectedCase{"GoldCodeNegative", [] { return setGoldCode_command(-1); }, BAD_GOLD_CODE},
        RejectedCase{"GoldCodeNotOnModel", [] { return setGoldCode_command(5); }, NOT_AVAILABLE,
                     without(fullModelWords(), {GOLD_CODE})},
        RejectedCase{"ForwardAllFirstWord", [] { return forwardall_command("onn", nullptr, "10.0.0.9", 1); },
                     "\nError: First parameter must specify either \"on\" or \"off\".\n"},
        RejectedCase{"ForwardAllNoWord", [] { return forwardall_command(nullptr, nullptr, nullptr, 1); },
                     "\nError: First parameter must specify either \"on\" or \"off\".\n"},
        RejectedCase{"ForwardAllOption", [] { return forwardall_command("on", "fwdnull", "10.0.0.9", 1); },
                     "\nError: Option not recognized.\n"},
        RejectedCase{"ForwardAllNoAddress", [] { return forwardall_command("on", nullptr, nullptr, -1); },
                     "\nError: Invalid IP Address.\n"},
        RejectedCase{"ForwardAllBadAddress", [] { return forwardall_command(true, false, "10.0.0", 5); },
                     "\nError: Invalid IP Address.\n"},
        RejectedCase{"ForwardAllPortMissing", [] { return forwardall_command("on", nullptr, "10.0.0.9", -1); },
                     "\nError: Invalid port number specified.\n"},
        RejectedCase{"ForwardAllPortAboveRange", [] { return forwardall_command(true, true, "10.0.0.9", 65536); },
                     "\nError: Invalid port number specified.\n"},
        RejectedCase{"ForwardAllWithoutFlags", [] { return forwardall_command("off", nullptr, nullptr, -1); },
                     NOT_AVAILABLE, without(fullModelWords(), {FORWARD_ALL_FLAG, FORWARD_NULLS_FLAG})},
        RejectedCase{"ForwardAllWithoutDestination", [] { return forwardall_command(false, false, nullptr, -1); },
                     NOT_AVAILABLE, without(fullModelWords(), {STREAM_DESTINATION_IP, STREAM_DESTINATION_PORT})}}),
    caseNameField);

// A valid command with the text it prints when its change does not take effect. It has no word
// list, because these commands run on the full model, where every store they need is possible.
struct FailureCase {
    const char* name;
    Command command;
    // Empty for forwardall_command, which in this case reports the failure by its return value
    // alone.
    std::string failure;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Every member that can reach its apply, with the text it prints when the receiver does not
// acknowledge; a model lacking the stored parameter gets the same text, without an apply.
const std::vector<FailureCase>& failureCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the suite that reads it.
    static const std::vector<FailureCase> cases = {
        {"SymbolRate", [] { return sym_command(27.5f); }, "\nSymbol rate configuration failed.\n"},
        {"Frequency", [] { return rfreq_command(1200.0f); }, "\nReceive frequency configuration failed.\n"},
        {"Modcod", [] { return modcod("ANY"); }, "\nError changing receiver MODCOD.\n"},
        {"Mode", [] { return receivermode_command("DVB-S"); }, "\nError changing receiver mode.\n"},
        {"Polarization", [] { return lnbpolarization_command("left"); }, "Error changing LNB polarization.\n"},
        {"Igmp", [] { return igmp_command("on"); }, "\nIGMP configuration failed.\n"},
        {"Isi", [] { return isi_command(true); }, "\nError changing Input Stream Identifier state.\n"},
        {"Tone", [] { return lnbtone_command(true); }, "\nError changing LNB tone setting.\n"},
        {"LineCompensation", [] { return linecompensation_command(false); },
         "\nError changing long line compensation.\n"},
        {"LnbPower", [] { return lnbpower_command(true); }, "\nError changing LNB power.\n"},
        {"ToneFrequency", [] { return lnbtonefreq_command("22khz"); }, "\nError changing LNB tone frequency.\n"},
        {"Voltage", [] { return lnbvoltage_command("11-15v"); }, "\nError changing LNB voltage range.\n"},
        {"UnicastAddress", [] { return usa_command("10.0.0.1"); },
         "\nUnicast status address configuration failed.\a \n"},
        {"Gateway", [] { return gateway_command("10.0.0.1"); }, "\nDefault gateway configuration failed.\n"},
        {"UnicastPort", [] { return usp_command(8309); }, "\nUnicast status port configuration failed.\n"},
        {"BroadcastPort", [] { return bsp_command(8309); }, "\nBroadcast status port configuration failed.\n"},
        {"IsiValue", [] { return setISI_command(7); }, "\n\aError changing Input Stream Identifier.\n"},
        {"CamWatchdog", [] { return setCAMWatchdog_command(0); }, "\n\aError changing CAM watchdog interval.\n"},
        {"GoldCode", [] { return setGoldCode_command(0); }, "\n\aError changing modulator gold code.\n"},
        {"ForwardAll", [] { return forwardall_command("on", "fwdnulls", "10.0.0.9", 99); }, ""},
    };
    return cases;
}

class SettingNotAcknowledged : public RecordingReceiverTest, public ::testing::WithParamInterface<FailureCase> {};

// Runs in two halves on one receiver. First the command's apply goes unanswered, and the command
// must report that and cancel its own stores. Then a different command succeeds, and what it sends
// shows whether something was left behind.
TEST_P(SettingNotAcknowledged, ReportsFailureAndLeavesNothingPendingForTheNextApply) {
    const FailureCase& c = GetParam();
    logIn(fullModelWords());
    // Gives the second half a known starting text. The later power-off stores the same text again
    // and must still be sent, so a store counts as a change even when the value is equal.
    receiver->setCurrent(LNB_POWER, "0");
    // The receiver still records what the apply was asked to send but does not commit it, so the
    // stores stay pending until the command cancels them.
    receiver->applyAnswer = false;
    int result = 0;
    EXPECT_EQ(printed(c.command, result), c.failure);
    EXPECT_EQ(result, -1);
    // One entry also means that the command does not try the apply a second time after a failure.
    ASSERT_EQ(receiver->applied.size(), 1u);
    // Shows that the command got as far as a real store. Otherwise the check for dirty parameters
    // below would hold without proving that something was cancelled.
    EXPECT_FALSE(receiver->applied[0].empty());
    EXPECT_TRUE(dirtyParameters().empty());

    // A later, unrelated change sends only itself.
    receiver->applyAnswer = true;
    // Power-off is used for every case, including the one whose failed command was a power-on.
    // There the cancelled 1 must not win over the 0 stored now.
    EXPECT_EQ(printed([] { return lnbpower_command(false); }, result), "\nLNB powered off.\n");
    // The list keeps the failed apply as its first entry, so the second entry is the one made by
    // the power-off.
    ASSERT_EQ(receiver->applied.size(), 2u);
    // Had a failed rate change stayed pending, for example, SYMBOL_RATE=27500 would appear here
    // beside the power setting.
    EXPECT_EQ(receiver->applied[1], std::vector<std::string>{"LNB_POWER=0"});
}

INSTANTIATE_TEST_SUITE_P(Members, SettingNotAcknowledged, ::testing::ValuesIn(failureCases()), caseNameField);

// A valid command run on a model that lacks a parameter it has to store. The command must fail, by
// the model's refusal or by its own check beforehand.
struct RefusedCase {
    const char* name;
    Command command;
    // Taken out of the full model before the login, so an entry names just what is absent.
    std::set<ReceiverParameter> missing;
    std::string failure;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingRefusedByModel : public RecordingReceiverTest, public ::testing::WithParamInterface<RefusedCase> {};

// Leaves "set" events unchecked on purpose: a command with two stores may make the first before
// the second is refused. What counts is that no apply follows and that the first store is
// cancelled, so that nothing is left dirty.
TEST_P(SettingRefusedByModel, ReportsFailureWithoutApplyAndUndoesEarlierStores) {
    const RefusedCase& c = GetParam();
    logIn(without(fullModelWords(), c.missing));
    int result = 0;
    EXPECT_EQ(printed(c.command, result), c.failure);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(events("apply").empty());
    EXPECT_TRUE(dirtyParameters().empty());
}

// The two voltage entries remove one flag each, so the refusal falls once on the first store and
// once on the second. In the symbol rate entry the rate is 0, so AUTO_SYMBOL_RATE=1 is stored
// before SYMBOL_RATE is refused, and that first store has to be undone. The port and address
// entries get the text for an unavailable command, the others their usual failure text.
INSTANTIATE_TEST_SUITE_P(
    Members, SettingRefusedByModel,
    ::testing::ValuesIn(std::vector<RefusedCase>{
        RefusedCase{"LnbPower", [] { return lnbpower_command(true); }, {LNB_POWER}, "\nError changing LNB power.\n"},
        RefusedCase{"Tone", [] { return lnbtone_command(true); }, {BAND}, "\nError changing LNB tone setting.\n"},
        RefusedCase{"VoltageSecondStore", [] { return lnbvoltage_command("21v"); }, {POLARITY_SWITCHING_VOLTAGE},
                    "\nError changing LNB voltage range.\n"},
        RefusedCase{"VoltageFirstStore", [] { return lnbvoltage_command("21v"); }, {HI_VOLTAGE_SWITCH},
                    "\nError changing LNB voltage range.\n"},
        RefusedCase{"SymbolRateAfterAutomatic", [] { return sym_command(0.0f); }, {SYMBOL_RATE},
                    "\nSymbol rate configuration failed.\n"},
        RefusedCase{"Frequency", [] { return rfreq_command(1000.0f); }, {LBAND_FREQUENCY},
                    "\nReceive frequency configuration failed.\n"},
        RefusedCase{"Polarization", [] { return lnbpolarization_command("left"); }, {POLARITY},
                    "Error changing LNB polarization.\n"},
        // A model without a status destination (a polled one) is told so before anything is read.
        RefusedCase{"UnicastAddress", [] { return usa_command("10.0.0.1"); }, {UNICAST_STATUS_IP},
                    "\nCommand not available for this receiver model.\n"},
        RefusedCase{"UnicastPort", [] { return usp_command(6516); }, {UNICAST_STATUS_PORT},
                    "\nCommand not available for this receiver model.\n"},
        RefusedCase{"BroadcastPort", [] { return bsp_command(6516); }, {BROADCAST_STATUS_PORT},
                    "\nCommand not available for this receiver model.\n"},
        RefusedCase{"Igmp", [] { return igmp_command("off"); }, {IGMP_ENABLE}, "\nIGMP configuration failed.\n"}}),
    caseNameField);

// Compares the whole log, which fixes the order: store, refusal, then cancel. It also shows that
// this command neither polls the status nor tries an apply on the way.
TEST_F(RecordingReceiverTest, SecondVoltageStoreRefusedCancelsTheFirst) {
    logIn(without(fullModelWords(), {POLARITY_SWITCHING_VOLTAGE}));
    // Gives the cancel a known text to go back to. The command stores 1, so finding 0 at the end
    // proves that the pending text was restored.
    receiver->setCurrent(HI_VOLTAGE_SWITCH, "0");
    int result = 0;
    printed([] { return lnbvoltage_command("21v"); }, result);
    EXPECT_EQ(receiver->log, (std::vector<std::string>{"set HI_VOLTAGE_SWITCH=1", "refused POLARITY_SWITCHING_VOLTAGE",
                                                        "cancel HI_VOLTAGE_SWITCH"}));
    // A cleared dirty mark alone would not be enough; the pending text has to match the current
    // one again.
    EXPECT_EQ(receiver->pendingText(HI_VOLTAGE_SWITCH), "0");
}

// With the automatic parameter present but not writeable, a rate of 0 still succeeds: the refused
// store is passed over and SYMBOL_RATE=0 is sent by itself. This differs from a model that lacks
// the parameter altogether, where a rate of 0 is rejected, and from a refused SYMBOL_RATE, which
// fails the command.
TEST_F(RecordingReceiverTest, AutomaticRateStoreMayBeRefused) {
    // The writeable entry has to go first, so that the list holds AUTO_SYMBOL_RATE once, with the
    // new word.
    Words words = without(fullModelWords(), {AUTO_SYMBOL_RATE});
    words.push_back({AUTO_SYMBOL_RATE, W_CAPABILITY});  // present, not writeable
    logIn(words);
    int result = 1;
    EXPECT_EQ(printed([] { return sym_command(0.0f); }, result), "\nSymbol rate set.\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(receiver->applied, (std::vector<std::vector<std::string>>{{"SYMBOL_RATE=0"}}));
}

// One successful command whose steps must come in a fixed order. Events and printed text share one
// string, so it also shows whether the message comes before or after a refresh.
struct OrderCase {
    const char* name;
    Command command;
    // The command's output with the receiver's events shown where they happened.
    std::string output;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingOrder : public RecordingReceiverTest, public ::testing::WithParamInterface<OrderCase> {};

// The receiver echoes its events to the same output that printed captures, so a single comparison
// covers the order of events, their texts and the command's message.
TEST_P(SettingOrder, RefreshesWhereTheMemberDoes) {
    const OrderCase& c = GetParam();
    logIn(fullModelWords());
    // Set after the login, because logIn makes a new receiver with echoing off.
    receiver->echoEvents = true;
    int result = 1;
    EXPECT_EQ(printed(c.command, result), c.output);
    EXPECT_EQ(result, 0);
}

// A full refresh is getStatus followed by updateStatus. The rate, frequency and port commands do
// it before the store and again after the apply, ahead of their message. The unicast address
// command does it just before, the IGMP and gateway commands just after, once their message is
// out, and the modcod command not at all. forwardall_command decodes without asking for a new
// status, then reads the current settings back before it stores, so that its stores come after the
// read-back.
INSTANTIATE_TEST_SUITE_P(
    Members, SettingOrder,
    ::testing::ValuesIn(std::vector<OrderCase>{
        OrderCase{"SymbolRateBeforeAndAfter", [] { return sym_command(2.0f); },
                  "<getStatus><updateStatus><set AUTO_SYMBOL_RATE=0><set SYMBOL_RATE=2000><apply>"
                  "<getStatus><updateStatus>\nSymbol rate set.\n"},
        OrderCase{"FrequencyBeforeAndAfter", [] { return rfreq_command(1000.0f); },
                  "<getStatus><updateStatus><set LBAND_FREQUENCY=1000><apply><getStatus><updateStatus>"
                  "\nReceive frequency set.\n"},
        OrderCase{"PortBeforeAndAfter", [] { return usp_command(9077); },
                  "<getStatus><updateStatus><set UNICAST_STATUS_PORT=9077><apply><getStatus><updateStatus>"
                  "\nUnicast status port set.\n"},
        OrderCase{"UnicastAddressBefore", [] { return usa_command("10.1.1.1"); },
                  "<getStatus><updateStatus><set UNICAST_STATUS_IP=10.1.1.1><apply>\nUnicast IP address set.\a \n"},
        OrderCase{"IgmpPrintsThenRefreshes", [] { return igmp_command("on"); },
                  "<set IGMP_ENABLE=1><apply>\nIGMP ON. \a \n<getStatus><updateStatus>"},
        OrderCase{"GatewayPrintsThenRefreshes", [] { return gateway_command("10.0.0.1"); },
                  "<set DEFAULT_GATEWAY_IP=10.0.0.1><apply>\nDefault gateway configuration OK \a \n"
                  "<getStatus><updateStatus>"},
        OrderCase{"ModcodNoRefresh", [] { return modcod("1/2 QPSK"); },
                  "<set TARGET_MODCOD=4><apply>MODCOD changed successfully.\n"},
        OrderCase{"ForwardAllReadsListsWithoutPoll", [] { return forwardall_command("off", nullptr, nullptr, -1); },
                  "<updateStatus><readCurrentSettings><set FORWARD_ALL_FLAG=0><set FORWARD_NULLS_FLAG=0><apply>"
                  "\nForward All Command Successful.\n"}}),
    caseNameField);

// A command without an expected text, because the login and link checks must give the same answer
// for all of them.
struct Member {
    const char* name;
    Command command;
};

void PrintTo(const Member& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<Member>& everyMember() {
    // The arguments are valid, so a failure in the tests below comes from the login or link check
    // and not from the argument. Both overloads of forwardall_command are listed, since each must
    // make the checks. A new setting command belongs here too, to be held to the same two answers.
    static const std::vector<Member> members = {
        {"rfreq", [] { return rfreq_command(1000.0f); }},
        {"sym", [] { return sym_command(27.5f); }},
        {"modcod", [] { return modcod("ANY"); }},
        {"receivermode", [] { return receivermode_command("dvbs"); }},
        {"lnbpolarization", [] { return lnbpolarization_command("left"); }},
        {"igmp", [] { return igmp_command("on"); }},
        {"isi", [] { return isi_command(true); }},
        {"lnbtone", [] { return lnbtone_command(true); }},
        {"linecompensation", [] { return linecompensation_command(true); }},
        {"lnbpower", [] { return lnbpower_command(true); }},
        {"lnbtonefreq", [] { return lnbtonefreq_command("22KHz"); }},
        {"lnbvoltage", [] { return lnbvoltage_command("21v"); }},
        {"usa", [] { return usa_command("10.0.0.1"); }},
        {"gateway", [] { return gateway_command("10.0.0.1"); }},
        {"usp", [] { return usp_command(6516); }},
        {"bsp", [] { return bsp_command(6516); }},
        {"setISI", [] { return setISI_command(1); }},
        {"setCAMWatchdog", [] { return setCAMWatchdog_command(1); }},
        {"setGoldCode", [] { return setGoldCode_command(1); }},
        {"forwardallWords", [] { return forwardall_command("on", nullptr, "10.0.0.9", 1); }},
        {"forwardallFlags", [] { return forwardall_command(true, false, "10.0.0.9", 1); }},
    };
    return members;
}

class SettingPreamble : public RecordingReceiverTest, public ::testing::WithParamInterface<Member> {};

// The empty log shows that the command stops before it polls, stores or applies anything.
TEST_P(SettingPreamble, WithoutLoginPrintsTheLoginText) {
    logIn(fullModelWords());
    // Clears just the flag and leaves hdev pointing at a working receiver, so the flag by itself
    // has to stop the command.
    loggedIn = false;
    int result = 0;
    EXPECT_EQ(printed(GetParam().command, result), NOT_LOGGED_IN);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(receiver->log.empty());
}

// The failed link must not log the user out: the command prints its text and returns, but hdev and
// loggedIn stay as they were, so a later command can try again.
TEST_P(SettingPreamble, SilentReceiverPrintsTheLinkText) {
    logIn(without(fullModelWords(), {RECEIVER_IP}));
    // A dead link is not enough by itself, because the preamble then tries to reconnect. The next
    // line makes that attempt fail as well.
    receiver->linkUp = false;
    receiver->reconnectFails = true;
    int result = 0;
    EXPECT_EQ(printed(GetParam().command, result), NOT_RESPONDING);
    EXPECT_EQ(result, -1);
    // Nothing is polled or stored once the reconnect has failed.
    EXPECT_TRUE(receiver->log.empty());
    EXPECT_EQ(hdev, receiver.get());
    EXPECT_TRUE(loggedIn);
}

INSTANTIATE_TEST_SUITE_P(Members, SettingPreamble, ::testing::ValuesIn(everyMember()), caseNameField);

// The address is bad and the link is down, so the text that comes out tells which check runs
// first. The address text must win.
TEST_F(RecordingReceiverTest, GatewayAddressIsCheckedBeforeTheLink) {
    logIn(fullModelWords());
    receiver->linkUp = false;
    int result = 0;
    EXPECT_EQ(printed([] { return gateway_command("0.1.2.3"); }, result), BAD_GATEWAY);
    EXPECT_EQ(result, -1);
    // The link was not even asked about, so a mistyped address costs no wait for a silent
    // receiver.
    EXPECT_EQ(receiver->connectedCalls, 0);
}

// The command takes a writable text, and this holds it to giving that text back unchanged. Cutting
// the words apart in place would put a null after "3/4", and the comparison at the end would see
// the shortened text.
TEST_F(RecordingReceiverTest, ModcodLeavesTheCallersTextAlone) {
    logIn(fullModelWords());
    // An array and not a pointer to the literal, so that the command gets memory it is allowed to
    // write to.
    char text[] = "3/4 QPSK";
    int result = 1;
    // The lambda captures the array, so it cannot be a Command; printed is a template and takes it
    // as it is.
    printed([&] { return modcod_command(text); }, result);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(text, "3/4 QPSK");
}

// Fixes the number behind each name: the place in this list is the value stored in TARGET_MODCOD.
// ANY is 0, "3/4 QPSK" is 7 and "9/10 16PSK" is 23. Moving or inserting a name in the command's
// own list would shift the numbers after it, and this test would show the first one that moved.
TEST_F(RecordingReceiverTest, ModcodNamesInOrder) {
    const char* const names[] = {"ANY",      "1/4 QPSK", "1/3 QPSK", "2/5 QPSK", "1/2 QPSK", "3/5 QPSK",
                                 "2/3 QPSK", "3/4 QPSK", "4/5 QPSK", "5/6 QPSK", "8/9 QPSK", "9/10 QPSK",
                                 "3/5 8PSK", "2/3 8PSK", "3/4 8PSK", "5/6 8PSK", "8/9 8PSK", "9/10 8PSK",
                                 "2/3 16PSK", "3/4 16PSK", "4/5 16PSK", "5/6 16PSK", "8/9 16PSK", "9/10 16PSK"};
    logIn(fullModelWords());
    // The limit is the number of names above, so the two have to change together.
    for (int number = 0; number < 24; ++number) {
        // Declared inside the loop, so a 0 from the pass before cannot stand in for this one's
        // result.
        int result = 1;
        printed([&] { return modcod(names[number]); }, result);
        EXPECT_EQ(result, 0) << names[number];
        // One receiver serves the whole loop and gains an apply with each accepted name, so the
        // last entry belongs to the current name. It holds one text, since the earlier passes were
        // committed and are no longer dirty.
        EXPECT_EQ(receiver->applied.back(), std::vector<std::string>{"TARGET_MODCOD=" + std::to_string(number)})
            << names[number];
    }
}

}  // namespace
