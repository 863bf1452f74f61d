/*
 * Runs verboseUsage in a child process with prepared keyboard input and compares what it writes to
 * the error stream with the complete help text. The child is needed because the help stops for
 * keys: each test chooses the input, and the exit status carries back what the child found there.
 * Two tests supply four keys for the pauses and a fifth that must be left over, and the last one
 * supplies no input.
 */
#include "SwitchHelp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "SwitchTestSupport.h"

namespace {

// The whole help as one string, including the prompts of the four pauses. Pages are counted in
// lines and not in switches, so a prompt can separate a switch from its value line, as with -lnbv
// and -addvid. The first page has 19 lines and the next three have 23 each, where the -setip entry
// counts as one line although it contains a line break of its own. Adding or removing a line
// therefore moves all later prompts. The text ends with two blanks after the version and no line
// break.
const char* const SWITCH_HELP =
    "      tavi -ip <ip-address> -pw <password> [ optional switches ]\n"
    "                -ip: IP Address of receiver to communicate with\n"
    "                     1 char* value\n"
    "                -pw: Configuration password of Quelo receiver\n"
    "                     1 char* value\n"
    "           -timeout: Number of milliseconds to wait for login response from Quelo receiver\n"
    "                     1 int value between 1 and 60000\n"
    "                     default: `1000'\n"
    "       -setpassword: Change the login password for the K41 to a new value\n"
    "                     1 char* value\n"
    "              -help: Display help on available switches\n"
    "            -reboot: Tell the receiver to reboot\n"
    "              -list: Display list of receivers on the local subnet.\n"
    "              -save: Save current receiver configuration to the given file name.\n"
    "                     1 char* value\n"
    "              -load: Load receiver configuration from the given file name.\n"
    "                     1 char* value\n"
    "             -shdev: Displays information about the receiver.\n"
    "         -xmlstatus: Displays receiver status in XML stream.\n"
    "-- More --\n"
    "             -setip: Set receiver's IP address and netmask  \n\t\t  eg. -setip 192.168.0.1 255.255.255.0 \n"
    "                     2 char* values\n"
    "             -shlan: Display current network settings including default gateway\n"
    "              -gway: Set the default route (gateway) of receiver\n"
    "                     1 char* value\n"
    "               -usa: Set destination address for unicast status packets\n"
    "                     1 char* value\n"
    "               -usp: Set destination port for unicast status packets\n"
    "                     1 int value\n"
    "               -bsp: Set destination port for broadcast status packets\n"
    "                     1 int value\n"
    "              -igmp: Control IGMP mode of operation on LAN interface by specifying 'on' or 'off'\n"
    "                     1 char* value\n"
    "               -sym: Set symbol rate in mega symbols per second (MSPS)\n"
    "                     1 float value\n"
    "             -rfreq: Sets the receive frequency in megahertz (MHz)\n"
    "                     1 float value\n"
    "             -shsat: Display satellite interface settings and signal quality\n"
    "             -shtun: Display satellite interface settings and signal quality\n"
    "            -shtraf: Display traffic statistics for the satellite and Ethernet interfaces.\n"
    "            -lnbpwr: Controls whether receiver provides power to LNB by specifying 'on' or 'off'.\n"
    "                     1 char* value\n"
    "              -lnbv: Used to specify voltage range used to control LNB by specifying '11-15v' or '13-18v'.\n"
    "-- More --\n"
    "                     1 char* value\n"
    "            -lnbpol: Select polarization of LNB as 'horizontal', 'left', 'vertical' or 'right'.\n"
    "                     1 char* value\n"
    "             -lnblc: Configure receiver to enable long line compensation mode by specifying 'on' or 'off'.\n"
    "                     1 char* value\n"
    "              -lnbt: Turns on or off the receiver's LNB control tone by specifying 'on' or 'off'.\n"
    "                     1 char* value\n"
    "             -lnbtf: Sets the frequency of the LNB control tone by specifying '22KHz' or '44KHz'.\n"
    "                     1 char* value\n"
    "             -shlnb: Display LNB settings and status\n"
    "              -recm: Sets operating mode of receiver as either 'DVB-S' or 'DVB-S2'.\n"
    "                     1 char* value\n"
    "               -add: Specifies DVB packet identifiers containing MPE data to be processed by the receiver.\n"
    "                     1...16 int values between 0 and 8191\n"
    "               -del: Deletes packet identifiers containing MPE data from list processed by the receiver.\n"
    "                     1...16 int values between 0 and 8191\n"
    "             -shpid: Display list of packet identifiers to be processed by the receiver\n"
    "              -mpid: Maps packets with given identifier to the provided IP address and port.\n"
    "                     3...64 char* values\n"
    "             -umpid: Deletes the mapping identified by the specified PID, IP address and port.\n"
    "                     3...64 char* values\n"
    "             -shmap: Shows mapped destinations with their PIDs.\n"
    "            -addvid: Configure forwarding components of a video stream to an IP/port destination.\n"
    "-- More --\n"
    "                     8...9 char* values\n"
    "            -delvid: Delete configuration forwarding video stream components to an IP/port destination.\n"
    "                     3 char* values\n"
    "             -shvid: Displays list of video programs being forwarded.\n"
    "            -fwdall: Sets the Forward All flag to 'On' or 'Off', destination specified by IP Address and port and a 'fwdnulls' option to forward NULL PIDs.\n"
    "                     1...4 char* values\n"
    "            -addpat: Adds a program association table entry for the provided program number and PID.\n"
    "                     2 int values\n"
    "            -delpat: Deletes the PAT entries for the given program numbers.\n"
    "                     1...64 int values\n"
    "             -shpat: Displays the program association table.\n"
    "            -addcam: Identifies programs to be processed by the CAM by specifying one or more program numbers.\n"
    "                     1...32 int values\n"
    "            -delcam: Deletes programs being processed by the CAM by specifying one or more program numbers.\n"
    "                     1...32 int values\n"
    "             -shcam: Displays list of program numbers being processed by the CAM.\n"
    "       -camwatchdog: CAM watchdog interval in seconds.\n"
    "                     1 int value between 0 and 254\n"
    "          -addvprog: Forwards video programs with given identifier to the provided IP address and port.\n"
    "                     3...64 char* values\n"
    "          -delvprog: Stops the forwarding of a video program with given identifier and destination specified by an IP address and port.\n"
    "                     3...64 char* values\n"
    "          -adddprog: Configures processing of data in the given program.\n"
    "-- More --\n"
    "                     1 int value\n"
    "          -deldprog: Stops the processing of data in the given program.\n"
    "                     1 int value\n"
    "           -shvprog: Displays video programs being forwarded.\n"
    "           -shguide: Displays received program guide.\n"
    "          -goldcode: Modulator gold code in use for signal being received.\n"
    "                     1 int value between 0 and 262141\n"
    "               -isi: Controls whether Input Stream Identifier (ISI) filtering is done.  Specify 'on' or 'off'.\n"
    "                     1 char* value\n"
    "            -setisi: Specifies Input Stream Identifier (ISI) value to use for filtering.\n"
    "                     1 int value between 0 and 255\n"
    "            -modcod: MODCOD in use for received DVB-S2 signal.\n"
    "                     1...2 char* values\n"
    "    -updatefirmware: Loads new firmware from given file into receiver.\n"
    "                     1 char* value\n"
    "        -csv1status: Exports a CSV File containing status information. Specify Filename.\n"
    "                     1 char* value\n"
    "        -csv2status: Exports a CSV File containing extended status information. Specify Filename.\n"
    "                     1 char* value\n"
    "  version: 1.9.10\n  ";

// The prompt with its line break, used to find where the first page ends. It has to match the
// prompts written out in the help text above.
const std::string MORE = "-- More --\n";

// The child exits 0 when the key after the four pauses is still unread.
int printHelpThenCheckNextKey() {
    verboseUsage();
    return getchar() == 'X' ? 0 : 3;
}

// The text comparison proves where the prompts appear, and the exit status proves that each of
// them really waited for a key. Neither check would notice the other kind of mistake: a prompt
// printed without reading leaves the text unchanged.
TEST(SwitchHelp, PrintsEverySwitchAndPausesFourTimes) {
    ChildOutcome outcome = runInChild(printHelpThenCheckNextKey, "abcdX");
    // The captured text is compared by content with the constant, so blanks, tabs and the order of
    // the switches matter.
    EXPECT_EQ(outcome.errorText, SWITCH_HELP);
    EXPECT_EQ(outcome.exitStatus, 0) << "each pause reads exactly one key";
}

// Checks the length of the first page separately, so a shifted pause is reported as a plain number
// and not as a difference somewhere in a long text.
TEST(SwitchHelp, FirstPauseComesAfterNineteenLines) {
    ChildOutcome outcome = runInChild(printHelpThenCheckNextKey, "abcdX");
    size_t firstPause = outcome.errorText.find(MORE);
    // Stops here when no prompt was printed. Otherwise substr would return the whole help and the
    // line count would mislead.
    ASSERT_NE(firstPause, std::string::npos);
    std::string before = outcome.errorText.substr(0, firstPause);
    // Counts line breaks before the prompt. The first page has no entry with a line break inside,
    // so this equals the number of help lines: the usage line and the 18 lines from -ip to
    // -xmlstatus.
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 19);
}

// With no keys to read, a pause meets the end of input at once. The help must carry on to its last
// line and still print all four prompts, so that it also works when input is redirected or closed.
TEST(SwitchHelp, EndOfInputDoesNotStopTheHelp) {
    // Uses its own child function because printHelpThenCheckNextKey expects a leftover X and would
    // return 3 here. The 0 returned after the help becomes the exit status and shows that
    // verboseUsage came back to its caller.
    ChildOutcome outcome = runInChild([] {
        verboseUsage();
        return 0;
    });
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.errorText, SWITCH_HELP);
}

}  // namespace
