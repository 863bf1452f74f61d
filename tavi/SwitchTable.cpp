/*
 * Builds the constant table that describes each command-line switch: its name, the Cmdline fields
 * it fills, the kind and number of its values, its limits and its help line. Small constexpr
 * builders, one or two per kind of value, fill in a SwitchSpec and leave the pointers that do not
 * apply null. Rows pass their Cmdline fields through FIELDS, or a single presence flag for
 * switches without a value. verboseUsage walks the finished table from first to last, so the row
 * order is what the user sees.
 */
#include "SwitchTable.h"

#include "ValueRules.h"

namespace {

// A switch without values has only a presence flag. Count and value pointers are null and both
// counts 0, so code that handles SwitchValues::NONE must not go through them; verboseUsage moves
// on to the next row before looking at them.
constexpr SwitchSpec flag(const char* name, char Cmdline::*present, const char* help) {
    return {name, SwitchValues::NONE, present, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            0, 0, false, 0, 0, help};
}

// The builders take presence, value and count in the order FIELDS produces them, whereas
// SwitchSpec stores the count ahead of the value pointers. The initializer below makes that swap.
constexpr SwitchSpec text(const char* name, char Cmdline::*present, char* Cmdline::*value,
                          int Cmdline::*count, const char* help) {
    // The initializer is positional: four nulls follow the value for texts, integer, integers and
    // real. A member added to or moved within SwitchSpec has to be matched in each of these
    // builders.
    return {name, SwitchValues::TEXT, present, count, value, nullptr, nullptr, nullptr, nullptr,
            1, 1, false, 0, 0, help};
}

// Same layout as a plain text switch; only the kind differs, which marks the value as one to be
// copied and blanked in argv. The help does not tell them apart, since valueKind answers "char*"
// for both.
constexpr SwitchSpec secret(const char* name, char Cmdline::*present, char* Cmdline::*value,
                            int Cmdline::*count, const char* help) {
    SwitchSpec spec = text(name, present, value, count, help);
    spec.values = SwitchValues::SECRET_TEXT;
    return spec;
}

// For a switch that takes a list of texts. The limits are counts of words, so -setip with 2 and 2
// needs exactly two, while -fwdall with 1 and 4 is described as "1...4 char* values".
constexpr SwitchSpec texts(const char* name, char Cmdline::*present, char** Cmdline::*values,
                           int Cmdline::*count, int minCount, int maxCount, const char* help) {
    return {name, SwitchValues::TEXTS, present, count, nullptr, values, nullptr, nullptr, nullptr,
            minCount, maxCount, false, 0, 0, help};
}

// One integer without limits. bounded stays false, so the zeros stored as lowest and highest are
// not a range, and the help says only "1 int value", as for -usp.
constexpr SwitchSpec integer(const char* name, char Cmdline::*present, int Cmdline::*value,
                             int Cmdline::*count, const char* help) {
    return {name, SwitchValues::INTEGERS, present, count, nullptr, nullptr, value, nullptr, nullptr,
            1, 1, false, 0, 0, help};
}

// The same with limits. The rule stands before the help text, and that extra argument selects this
// overload.
constexpr SwitchSpec integer(const char* name, char Cmdline::*present, int Cmdline::*value,
                             int Cmdline::*count, const ValueRule& rule, const char* help) {
    SwitchSpec spec = integer(name, present, value, count, help);
    spec.bounded = true;
    // The bounds are copied out of the rule, so the table keeps no reference to it. The cast to
    // long would drop a fraction, so a rule used here needs whole bounds.
    spec.lowest = static_cast<long>(rule.lowest);
    spec.highest = static_cast<long>(rule.highest);
    return spec;
}

// Shares the kind INTEGERS with the single form; what differs is which pointer is set. Here
// integer is null and integers is filled, so code handling the kind must look at the pointers to
// know where values go. hasDefault tests integer as well, so a list never shows a default in the
// help.
constexpr SwitchSpec integers(const char* name, char Cmdline::*present, int* Cmdline::*values,
                              int Cmdline::*count, int minCount, int maxCount, const char* help) {
    return {name, SwitchValues::INTEGERS, present, count, nullptr, nullptr, nullptr, values, nullptr,
            minCount, maxCount, false, 0, 0, help};
}

// The limits apply to values and the counts to how many there are: -add takes 1 to 16 numbers and
// draws the range in its help from LISTED_PID.
constexpr SwitchSpec integers(const char* name, char Cmdline::*present, int* Cmdline::*values,
                              int Cmdline::*count, int minCount, int maxCount, const ValueRule& rule,
                              const char* help) {
    // Starts from the unlimited form, so the field layout is written only once and the two cannot
    // drift apart.
    SwitchSpec spec = integers(name, present, values, count, minCount, maxCount, help);
    spec.bounded = true;
    spec.lowest = static_cast<long>(rule.lowest);
    spec.highest = static_cast<long>(rule.highest);
    return spec;
}

// There is no variant with limits: a real value's row has bounded false, and its help line reads
// "1 float value" without a range.
constexpr SwitchSpec real(const char* name, char Cmdline::*present, float Cmdline::*value,
                          int Cmdline::*count, const char* help) {
    return {name, SwitchValues::REAL, present, count, nullptr, nullptr, nullptr, nullptr, value,
            1, 1, false, 0, 0, help};
}

}  // namespace

// A switch's presence flag, value and count share one stem.
#define FIELDS(stem) &Cmdline::stem##P, &Cmdline::stem, &Cmdline::stem##C

// SwitchTable.h declares this extern, and that gives it external linkage; a constexpr object is
// otherwise local to its source file. A new switch needs a row here and SWITCH_COUNT raised by
// one: a row too many does not compile, and a row too few trips the assertion at the end.
// FIELDS(timeout) becomes &Cmdline::timeoutP, &Cmdline::timeout, &Cmdline::timeoutC, so all three
// members must exist under one stem. PAUSE_AFTER in the help finds -xmlstatus, -lnbv, -addvid and
// -adddprog by their spelling, so renaming one here without changing it there loses that pause.
constexpr std::array<SwitchSpec, SWITCH_COUNT> SWITCHES = {{
    text("-ip", FIELDS(ipAddressString), "IP Address of receiver to communicate with"),
    secret("-pw", FIELDS(loginPassword), "Configuration password of Quelo receiver"),
    integer("-timeout", FIELDS(timeout), LOGIN_TIMEOUT_MS,
            "Number of milliseconds to wait for login response from Quelo receiver"),
    secret("-setpassword", FIELDS(newPassword), "Change the login password for the K41 to a new value"),
    flag("-help", &Cmdline::showHelpP, "Display help on available switches"),
    flag("-reboot", &Cmdline::rebootP, "Tell the receiver to reboot"),
    flag("-list", &Cmdline::listReceiversP, "Display list of receivers on the local subnet."),
    text("-save", FIELDS(saveConfig), "Save current receiver configuration to the given file name."),
    text("-load", FIELDS(loadConfig), "Load receiver configuration from the given file name."),
    flag("-shdev", &Cmdline::showDeviceP, "Displays information about the receiver."),
    flag("-xmlstatus", &Cmdline::xmlStatusP, "Displays receiver status in XML stream."),
    texts("-setip", FIELDS(newIPAddressString), 2, 2,
          "Set receiver's IP address and netmask  \n\t\t  eg. -setip 192.168.0.1 255.255.255.0 "),
    flag("-shlan", &Cmdline::showNetP, "Display current network settings including default gateway"),
    text("-gway", FIELDS(gatewayString), "Set the default route (gateway) of receiver"),
    text("-usa", FIELDS(unicastAddr), "Set destination address for unicast status packets"),
    integer("-usp", FIELDS(unicastPort), "Set destination port for unicast status packets"),
    integer("-bsp", FIELDS(broadcastPort), "Set destination port for broadcast status packets"),
    text("-igmp", FIELDS(igmp),
         "Control IGMP mode of operation on LAN interface by specifying 'on' or 'off'"),
    real("-sym", FIELDS(symbolRate), "Set symbol rate in mega symbols per second (MSPS)"),
    real("-rfreq", FIELDS(rfrequency), "Sets the receive frequency in megahertz (MHz)"),
    flag("-shsat", &Cmdline::showSatP, "Display satellite interface settings and signal quality"),
    flag("-shtun", &Cmdline::showTunerP, "Display satellite interface settings and signal quality"),
    flag("-shtraf", &Cmdline::showStatsP,
         "Display traffic statistics for the satellite and Ethernet interfaces."),
    text("-lnbpwr", FIELDS(powerChoice),
         "Controls whether receiver provides power to LNB by specifying 'on' or 'off'."),
    text("-lnbv", FIELDS(voltageRangeChoice),
         "Used to specify voltage range used to control LNB by specifying '11-15v' or '13-18v'."),
    text("-lnbpol", FIELDS(polarization),
         "Select polarization of LNB as 'horizontal', 'left', 'vertical' or 'right'."),
    text("-lnblc", FIELDS(enableLongLine),
         "Configure receiver to enable long line compensation mode by specifying 'on' or 'off'."),
    text("-lnbt", FIELDS(lnbTone),
         "Turns on or off the receiver's LNB control tone by specifying 'on' or 'off'."),
    text("-lnbtf", FIELDS(lnbToneFrequency),
         "Sets the frequency of the LNB control tone by specifying '22KHz' or '44KHz'."),
    flag("-shlnb", &Cmdline::showLnbP, "Display LNB settings and status"),
    text("-recm", FIELDS(receiverMode), "Sets operating mode of receiver as either 'DVB-S' or 'DVB-S2'."),
    integers("-add", FIELDS(newpid), 1, 16, LISTED_PID,
             "Specifies DVB packet identifiers containing MPE data to be processed by the receiver."),
    integers("-del", FIELDS(delpid), 1, 16, LISTED_PID,
             "Deletes packet identifiers containing MPE data from list processed by the receiver."),
    flag("-shpid", &Cmdline::showPIDsP, "Display list of packet identifiers to be processed by the receiver"),
    texts("-mpid", FIELDS(addmappid), 3, 64,
          "Maps packets with given identifier to the provided IP address and port."),
    texts("-umpid", FIELDS(delmappid), 3, 64,
          "Deletes the mapping identified by the specified PID, IP address and port."),
    flag("-shmap", &Cmdline::showMapsP, "Shows mapped destinations with their PIDs."),
    texts("-addvid", FIELDS(addvidwiz), 8, 9,
          "Configure forwarding components of a video stream to an IP/port destination."),
    texts("-delvid", FIELDS(delvidwiz), 3, 3,
          "Delete configuration forwarding video stream components to an IP/port destination."),
    flag("-shvid", &Cmdline::showVideoP, "Displays list of video programs being forwarded."),
    texts("-fwdall", FIELDS(forwardAll), 1, 4,
          "Sets the Forward All flag to 'On' or 'Off', destination specified by IP Address and port "
          "and a 'fwdnulls' option to forward NULL PIDs."),
    integers("-addpat", FIELDS(addpat), 2, 2,
             "Adds a program association table entry for the provided program number and PID."),
    integers("-delpat", FIELDS(delpat), 1, 64, "Deletes the PAT entries for the given program numbers."),
    flag("-shpat", &Cmdline::showPATP, "Displays the program association table."),
    integers("-addcam", FIELDS(addCAM), 1, 32,
             "Identifies programs to be processed by the CAM by specifying one or more program numbers."),
    integers("-delcam", FIELDS(delCAM), 1, 32,
             "Deletes programs being processed by the CAM by specifying one or more program numbers."),
    flag("-shcam", &Cmdline::showCAMP, "Displays list of program numbers being processed by the CAM."),
    integer("-camwatchdog", FIELDS(camwatchdog), CAM_WATCHDOG_SECONDS,
            "CAM watchdog interval in seconds."),
    texts("-addvprog", FIELDS(addvprogram), 3, 64,
          "Forwards video programs with given identifier to the provided IP address and port."),
    texts("-delvprog", FIELDS(delvprogram), 3, 64,
          "Stops the forwarding of a video program with given identifier and destination specified "
          "by an IP address and port."),
    integer("-adddprog", FIELDS(adddprogram), "Configures processing of data in the given program."),
    integer("-deldprog", FIELDS(deldprogram), "Stops the processing of data in the given program."),
    flag("-shvprog", &Cmdline::showVprogP, "Displays video programs being forwarded."),
    flag("-shguide", &Cmdline::showGuideP, "Displays received program guide."),
    integer("-goldcode", FIELDS(goldcode), GOLD_CODE_NUMBER,
            "Modulator gold code in use for signal being received."),
    text("-isi", FIELDS(isi),
         "Controls whether Input Stream Identifier (ISI) filtering is done.  Specify 'on' or 'off'."),
    integer("-setisi", FIELDS(setisi), INPUT_STREAM_ID,
            "Specifies Input Stream Identifier (ISI) value to use for filtering."),
    texts("-modcod", FIELDS(modcod), 1, 2, "MODCOD in use for received DVB-S2 signal."),
    text("-updatefirmware", FIELDS(updatefirmware), "Loads new firmware from given file into receiver."),
    text("-csv1status", FIELDS(csv1status),
         "Exports a CSV File containing status information. Specify Filename."),
    text("-csv2status", FIELDS(csv2status),
         "Exports a CSV File containing extended status information. Specify Filename."),
}};

#undef FIELDS

// A row too few would leave a zero-filled entry at the end.
static_assert(SWITCHES.back().name != nullptr, "every switch has its row");
