#include "OneShotRunner.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Cmdline.h"
#include "CommandPreamble.h"
#include "LoginCommands.h"
#include "NumberText.h"
#include "RegisteredSecret.h"
#include "SettingCommands.h"
#include "StatusCommands.h"
#include "SwitchHelp.h"
#include "TableCommands.h"
#include "VideoCommands.h"
#include "WireFormat.h"
#include "codeDownload.h"

namespace {

const size_t MODCOD_TEXT_LIMIT = 63;
const char* const NO_TEXT = nullptr;
const char DATA_PROGRAM_ADDRESS[] = "0.0.0.0";

// The on/off rule of the flag switches.
int onOff(const char* value, int (*command)(bool)) {
    if (strncasecmp(value, "on", 2) == 0) {
        return command(true);
    }
    if (strncasecmp(value, "off", 3) == 0) {
        return command(false);
    }
    printf("Error: must specify <on> or <off>\n");
    return -1;
}

// -fwdall: the on/off word, then optionally the address and port, then the nulls word.
int forwardAll(s_Cmdline& c) {
    char** v = c.forwardAll;
    switch (c.forwardAllC) {
    case 4:
        return forwardall_command(v[0], v[3], v[1], atoi(v[2]));
    case 3:
        return forwardall_command(v[0], NO_TEXT, v[1], atoi(v[2]));
    case 1:
        return forwardall_command(v[0], NO_TEXT, NO_TEXT, -1);
    default:
        printf("\nIncorrect number of values specified for -forwardAll switch.\n");
        return -1;
    }
}

// -modcod: one value as given, or two joined (some MODCOD names are typed as two words).
int modcod(s_Cmdline& c) {
    if (c.modcodC < 2) {
        return modcod_command(c.modcod[0]);
    }
    char joined[MODCOD_TEXT_LIMIT + 1];
    snprintf(joined, sizeof joined, "%s%s", c.modcod[0], c.modcod[1]);
    return modcod_command(joined);
}

// A port or PID value of -mpid and -umpid; false when it does not begin with a number.
bool readSwitchNumber(const char* text, int& value) {
    long number = 0;
    bool outOfRange = false;
    if (!readLeadingCInteger(text, number, outOfRange)) {
        return false;
    }
    // Out of the int range reads as a value every command refuses.
    value = outOfRange || number > INT_MAX || number < INT_MIN ? -1 : static_cast<int>(number);
    return true;
}

// -mpid and -umpid: the address, the port, then each PID in turn; an unreadable PID is
// reported and skipped.
int eachPID(char** values, int count, const char* name,
            int (*command)(int pid, const char* ipAddr, int port, bool doApply, LinkCheck link)) {
    int port = 0;
    if (count < 2 || !readSwitchNumber(values[1], port)) {
        printf("Invalid port value specified for %s switch.\n", name);
        return -1;
    }
    int result = 0;
    for (int k = 2; k < count; ++k) {
        int pid = 0;
        if (!readSwitchNumber(values[k], pid)) {
            printf("Invalid PID value specified for %s switch.\n", name);
            result = -1;
        } else if (command(pid, values[0], port, true, LinkCheck::BY_COMMAND) != 0) {
            result = -1;
        }
    }
    return result;
}

// One call per program number given.
int eachProgram(const int* programs, int count, int (*command)(int progNum, bool doApply, LinkCheck link)) {
    int result = 0;
    for (int k = 0; k < count; ++k) {
        if (command(programs[k], true, LinkCheck::BY_COMMAND) != 0) {
            result = -1;
        }
    }
    return result;
}

// -addvid: address, port, program, S or C, the PMT, video, audio and PCR PIDs, and the
// teletext PID when given.
int addVideo(s_Cmdline& c) {
    char** v = c.addvidwiz;
    bool scrambled = v[3][0] == 'S' || v[3][0] == 's';
    int telexPID = c.addvidwizC > 8 ? atoi(v[8]) : 0;
    return addvidwiz_command(v[0], atoi(v[1]), atoi(v[2]), scrambled, atoi(v[4]), atoi(v[5]), atoi(v[6]), atoi(v[7]),
                             telexPID);
}

struct SwitchRow {
    const char* name;
    char s_Cmdline::*given;    // null: the row runs whenever the run gets this far
    int (*run)(s_Cmdline& c);
};

// Every switch of a one-shot run after the login, in the order they run.
const SwitchRow SWITCH_ROWS[] = {
    {"-gway", &s_Cmdline::gatewayStringP, [](s_Cmdline& c) { return gateway_command(c.gatewayString); }},
    {"-igmp", &s_Cmdline::igmpP, [](s_Cmdline& c) { return igmp_command(c.igmp); }},
    {"-shlan", &s_Cmdline::showNetP, [](s_Cmdline&) { return showlaninterface_command(); }},
    {"-shsat", &s_Cmdline::showSatP, [](s_Cmdline&) { return showsatelliteinterface_command(); }},
    {"-shtun", &s_Cmdline::showTunerP, [](s_Cmdline&) { return showsatelliteinterface_command(); }},
    {"-shlnb", &s_Cmdline::showLnbP, [](s_Cmdline&) { return showlnb_command(); }},
    {"-shdev", &s_Cmdline::showDeviceP, [](s_Cmdline&) { return showdevice_command(); }},
    {"-bsp", &s_Cmdline::broadcastPortP, [](s_Cmdline& c) { return bsp_command(c.broadcastPort); }},
    {"-usp", &s_Cmdline::unicastPortP, [](s_Cmdline& c) { return usp_command(c.unicastPort); }},
    {"-usa", &s_Cmdline::unicastAddrP, [](s_Cmdline& c) { return usa_command(c.unicastAddr); }},
    {"-sym", &s_Cmdline::symbolRateP, [](s_Cmdline& c) { return sym_command(c.symbolRate); }},
    {"-rfreq", &s_Cmdline::rfrequencyP, [](s_Cmdline& c) { return rfreq_command(c.rfrequency); }},
    {"-lnbpwr", &s_Cmdline::powerChoiceP, [](s_Cmdline& c) { return onOff(c.powerChoice, lnbpower_command); }},
    {"-lnbv", &s_Cmdline::voltageRangeChoiceP,
     [](s_Cmdline& c) { return lnbvoltage_command(c.voltageRangeChoice); }},
    {"-lnblc", &s_Cmdline::enableLongLineP,
     [](s_Cmdline& c) { return onOff(c.enableLongLine, linecompensation_command); }},
    {"-lnbpol", &s_Cmdline::polarizationP, [](s_Cmdline& c) { return lnbpolarization_command(c.polarization); }},
    {"-lnbt", &s_Cmdline::lnbToneP, [](s_Cmdline& c) { return onOff(c.lnbTone, lnbtone_command); }},
    {"-lnbtf", &s_Cmdline::lnbToneFrequencyP, [](s_Cmdline& c) { return lnbtonefreq_command(c.lnbToneFrequency); }},
    {"-recm", &s_Cmdline::receiverModeP, [](s_Cmdline& c) { return receivermode_command(c.receiverMode); }},
    {"-del", &s_Cmdline::delpidP, [](s_Cmdline& c) { return delpidmpe_command(c.delpid, c.delpidC); }},
    {"-add", &s_Cmdline::newpidP, [](s_Cmdline& c) { return addpidmpe_command(c.newpid, c.newpidC); }},
    {"-shpid", &s_Cmdline::showPIDsP, [](s_Cmdline&) { return showpids_command(); }},
    {"-shtraf", &s_Cmdline::showStatsP, [](s_Cmdline&) { return showtraffic_command(); }},
    {"-csv1status", &s_Cmdline::csv1statusP, [](s_Cmdline& c) { return csvExport_command(false, c.csv1status); }},
    {"-fwdall", &s_Cmdline::forwardAllP, forwardAll},
    {"-csv2status", &s_Cmdline::csv2statusP, [](s_Cmdline& c) { return csvExport_command(true, c.csv2status); }},
    {"-setpassword", &s_Cmdline::newPasswordP, [](s_Cmdline& c) { return setpassword_command(c.newPassword); }},
    {"-mpid", &s_Cmdline::addmappidP,
     [](s_Cmdline& c) { return eachPID(c.addmappid, c.addmappidC, "-mpid", mappid_command); }},
    {"-umpid", &s_Cmdline::delmappidP,
     [](s_Cmdline& c) { return eachPID(c.delmappid, c.delmappidC, "-umpid", unmappid_command); }},
    {"-shmap", &s_Cmdline::showMapsP, [](s_Cmdline&) { return showmap_command(); }},
    {"-addpat", &s_Cmdline::addpatP, [](s_Cmdline& c) { return addpat_command(c.addpat[0], c.addpat[1], true); }},
    {"-delpat", &s_Cmdline::delpatP, [](s_Cmdline& c) { return eachProgram(c.delpat, c.delpatC, delpat_command); }},
    {"-shpat", &s_Cmdline::showPATP, [](s_Cmdline&) { return showpat_command(); }},
    {"-addcam", &s_Cmdline::addCAMP, [](s_Cmdline& c) { return eachProgram(c.addCAM, c.addCAMC, addcam_command); }},
    {"-delcam", &s_Cmdline::delCAMP, [](s_Cmdline& c) { return eachProgram(c.delCAM, c.delCAMC, delcam_command); }},
    {"-shcam", &s_Cmdline::showCAMP, [](s_Cmdline&) { return showcam_command(); }},
    {"-save", &s_Cmdline::saveConfigP, [](s_Cmdline& c) { return save_command(c.saveConfig); }},
    {"-load", &s_Cmdline::loadConfigP, [](s_Cmdline& c) { return load_command(c.loadConfig); }},
    {"-addvid", &s_Cmdline::addvidwizP, addVideo},
    {"-delvid", &s_Cmdline::delvidwizP,
     [](s_Cmdline& c) { return delvideoprogram_command(c.delvidwiz[0], atoi(c.delvidwiz[1]), atoi(c.delvidwiz[2])); }},
    {"-shvid", &s_Cmdline::showVideoP, [](s_Cmdline&) { return showvideo_command(); }},
    {"-reboot", &s_Cmdline::rebootP, [](s_Cmdline&) { return reboot_command(); }},
    {"", nullptr, [](s_Cmdline&) { return printf("\n") < 0 ? -1 : 0; }},
    {"-xmlstatus", &s_Cmdline::xmlStatusP, [](s_Cmdline&) { return xmlStatus_command(); }},
    {"-addvprog", &s_Cmdline::addvprogramP,
     [](s_Cmdline& c) { return addVProgram_command(atoi(c.addvprogram[0]), c.addvprogram[1], atoi(c.addvprogram[2])); }},
    {"-delvprog", &s_Cmdline::delvprogramP,
     [](s_Cmdline& c) { return delVProgram_command(atoi(c.delvprogram[0]), c.delvprogram[1], atoi(c.delvprogram[2])); }},
    {"-adddprog", &s_Cmdline::adddprogramP,
     [](s_Cmdline& c) { return addVProgram_command(c.adddprogram, DATA_PROGRAM_ADDRESS, 0); }},
    {"-deldprog", &s_Cmdline::deldprogramP,
     [](s_Cmdline& c) { return delVProgram_command(c.deldprogram, DATA_PROGRAM_ADDRESS, 0); }},
    {"-shvprog", &s_Cmdline::showVprogP, [](s_Cmdline&) { return showPrograms_command(); }},
    {"-shguide", &s_Cmdline::showGuideP, [](s_Cmdline&) { return showGuide_command(); }},
    {"-goldcode", &s_Cmdline::goldcodeP, [](s_Cmdline& c) { return setGoldCode_command(c.goldcode); }},
    {"-camwatchdog", &s_Cmdline::camwatchdogP, [](s_Cmdline& c) { return setCAMWatchdog_command(c.camwatchdog); }},
    {"-isi", &s_Cmdline::isiP, [](s_Cmdline& c) { return onOff(c.isi, isi_command); }},
    {"-setisi", &s_Cmdline::setisiP, [](s_Cmdline& c) { return setISI_command(c.setisi); }},
    {"-modcod", &s_Cmdline::modcodP, modcod},
    {"-updatefirmware", &s_Cmdline::updatefirmwareP,
     [](s_Cmdline& c) { return updateFirmware_command(c.updatefirmware); }},
};

bool isLoginSwitch(const char* argument) {
    return strncasecmp(argument, "-ip", 3) == 0 || strncasecmp(argument, "-pw", 3) == 0 ||
           strncasecmp(argument, "-timeout", 8) == 0;
}

// The login and every switch after it.
int runLoggedIn(s_Cmdline& cmd) {
    if (cmd.ipAddressStringP && cmd.loginPasswordP) {
        // An ending signal wipes the text too while the receiver is probed and asked; tried,
        // accepted or not, it is wiped: what the receiver object needs of it, it keeps itself.
        RegisteredSecret heldUntilTried(cmd.loginPassword, strlen(cmd.loginPassword));
        login_command(cmd.ipAddressString, cmd.timeout, false, cmd.loginPassword);
    } else {
        printf("\nMissing IP address or password for connection to Quelo receiver.\n");
    }
    if (!loggedIn) {
        printf("\nLogin unsuccessful.\n\n");
        return EXIT_FAILURE;
    }
    if (cmd.newIPAddressStringP) {
        bool twoValues = cmd.newIPAddressStringC >= 2;
        return twoValues && setip_command(cmd.newIPAddressString[0], cmd.newIPAddressString[1]) == 0
                   ? EXIT_SUCCESS
                   : EXIT_FAILURE;
    }
    bool allSucceeded = true;
    for (const SwitchRow& row : SWITCH_ROWS) {
        if (row.given != nullptr && !(cmd.*row.given)) {
            continue;
        }
        if (row.run(cmd) != 0) {
            allSucceeded = false;
        }
    }
    return allSucceeded ? EXIT_SUCCESS : EXIT_FAILURE;
}

int runSwitches(s_Cmdline& cmd) {
    if (cmd.showHelpP) {
        verboseUsage();
        return EXIT_SUCCESS;
    }
    if (cmd.listReceiversP) {
        return list_command() == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    // A switch after one that found the receiver silent, or after a login that did, fails at
    // once; the shell that ran its login switches here asks again afterwards.
    setSilenceFinal(true);
    int result = runLoggedIn(cmd);
    setSilenceFinal(false);
    return result;
}

}  // namespace

bool cliMode(int argc, char** argv) {
    int arguments = argc > 1 ? argc - 1 : 0;
    if (arguments == 1 && strncasecmp(argv[1], "-list", 5) == 0) {
        return false;
    }
    int loginWords = 0;
    for (int i = 1; i <= arguments; ++i) {
        if (isLoginSwitch(argv[i])) {
            loginWords += 2;  // the switch and the value that should follow it
        }
    }
    unsigned char address[4];
    if (loginWords == 0 && arguments == 1 && parseAddress(argv[1], address)) {
        loginWords = 1;
    }
    return arguments == loginWords;
}

int executeCommands(s_Cmdline* cmd) {
    // An ending signal wipes the new password too, until its switch has run.
    std::optional<RegisteredSecret> newPasswordHeld;
    if (cmd->newPassword != nullptr) {
        newPasswordHeld.emplace(cmd->newPassword, strlen(cmd->newPassword));
    }
    const int result = runSwitches(*cmd);
    // Whatever ran, no password given on the command line is of further use.
    wipeSecretValue(cmd->loginPassword);
    wipeSecretValue(cmd->newPassword);
    return result;
}
