#ifndef CMDLINE_H
#define CMDLINE_H

// The one-shot command line as one record. Per switch: a presence flag (0 or 1, name ending
// in P) and, for a switch that takes values, the value and the number of values read (name
// ending in C). Text values point at the arguments themselves, except the two passwords,
// which are private copies (their arguments are blanked so that ps does not show them).

#include <list>
#include <string>
#include <vector>

// Holds what the record's list and password fields point at, so that a new parse frees it.
struct CmdlineStorage {
    std::list<std::vector<char*>> textLists;
    std::list<std::vector<int>> intLists;
    std::list<std::string> secrets;
};

// The login's wait when no -timeout is given, in ms.
const int DEFAULT_LOGIN_TIMEOUT_MS = 1000;

struct s_Cmdline {
    s_Cmdline() = default;
    s_Cmdline(const s_Cmdline&) = delete;  // a copy would point into the original's storage
    s_Cmdline& operator=(const s_Cmdline&) = delete;
    s_Cmdline(s_Cmdline&&) = default;
    s_Cmdline& operator=(s_Cmdline&&) = default;

    char ipAddressStringP = 0;
    char* ipAddressString = nullptr;
    int ipAddressStringC = 0;
    char loginPasswordP = 0;
    char* loginPassword = nullptr;
    int loginPasswordC = 0;
    char timeoutP = 1;
    int timeout = DEFAULT_LOGIN_TIMEOUT_MS;
    int timeoutC = 1;
    char newPasswordP = 0;
    char* newPassword = nullptr;
    int newPasswordC = 0;
    char showHelpP = 0;
    char rebootP = 0;
    char listReceiversP = 0;
    char saveConfigP = 0;
    char* saveConfig = nullptr;
    int saveConfigC = 0;
    char loadConfigP = 0;
    char* loadConfig = nullptr;
    int loadConfigC = 0;
    char showDeviceP = 0;
    char xmlStatusP = 0;
    char newIPAddressStringP = 0;
    char** newIPAddressString = nullptr;
    int newIPAddressStringC = 0;
    char showNetP = 0;
    char gatewayStringP = 0;
    char* gatewayString = nullptr;
    int gatewayStringC = 0;
    char unicastAddrP = 0;
    char* unicastAddr = nullptr;
    int unicastAddrC = 0;
    char unicastPortP = 0;
    int unicastPort = 0;
    int unicastPortC = 0;
    char broadcastPortP = 0;
    int broadcastPort = 0;
    int broadcastPortC = 0;
    char igmpP = 0;
    char* igmp = nullptr;
    int igmpC = 0;
    char symbolRateP = 0;
    float symbolRate = 0;
    int symbolRateC = 0;
    char rfrequencyP = 0;
    float rfrequency = 0;
    int rfrequencyC = 0;
    char showSatP = 0;
    char showTunerP = 0;
    char showStatsP = 0;
    char powerChoiceP = 0;
    char* powerChoice = nullptr;
    int powerChoiceC = 0;
    char voltageRangeChoiceP = 0;
    char* voltageRangeChoice = nullptr;
    int voltageRangeChoiceC = 0;
    char polarizationP = 0;
    char* polarization = nullptr;
    int polarizationC = 0;
    char enableLongLineP = 0;
    char* enableLongLine = nullptr;
    int enableLongLineC = 0;
    char lnbToneP = 0;
    char* lnbTone = nullptr;
    int lnbToneC = 0;
    char lnbToneFrequencyP = 0;
    char* lnbToneFrequency = nullptr;
    int lnbToneFrequencyC = 0;
    char showLnbP = 0;
    char receiverModeP = 0;
    char* receiverMode = nullptr;
    int receiverModeC = 0;
    char newpidP = 0;
    int* newpid = nullptr;
    int newpidC = 0;
    char delpidP = 0;
    int* delpid = nullptr;
    int delpidC = 0;
    char showPIDsP = 0;
    char addmappidP = 0;
    char** addmappid = nullptr;
    int addmappidC = 0;
    char delmappidP = 0;
    char** delmappid = nullptr;
    int delmappidC = 0;
    char showMapsP = 0;
    char addvidwizP = 0;
    char** addvidwiz = nullptr;
    int addvidwizC = 0;
    char delvidwizP = 0;
    char** delvidwiz = nullptr;
    int delvidwizC = 0;
    char showVideoP = 0;
    char forwardAllP = 0;
    char** forwardAll = nullptr;
    int forwardAllC = 0;
    char addpatP = 0;
    int* addpat = nullptr;
    int addpatC = 0;
    char delpatP = 0;
    int* delpat = nullptr;
    int delpatC = 0;
    char showPATP = 0;
    char addCAMP = 0;
    int* addCAM = nullptr;
    int addCAMC = 0;
    char delCAMP = 0;
    int* delCAM = nullptr;
    int delCAMC = 0;
    char showCAMP = 0;
    char camwatchdogP = 0;
    int camwatchdog = 0;
    int camwatchdogC = 0;
    char addvprogramP = 0;
    char** addvprogram = nullptr;
    int addvprogramC = 0;
    char delvprogramP = 0;
    char** delvprogram = nullptr;
    int delvprogramC = 0;
    char adddprogramP = 0;
    int adddprogram = 0;
    int adddprogramC = 0;
    char deldprogramP = 0;
    int deldprogram = 0;
    int deldprogramC = 0;
    char showVprogP = 0;
    char showGuideP = 0;
    char goldcodeP = 0;
    int goldcode = 0;
    int goldcodeC = 0;
    char isiP = 0;
    char* isi = nullptr;
    int isiC = 0;
    char setisiP = 0;
    int setisi = 0;
    int setisiC = 0;
    char modcodP = 0;
    char** modcod = nullptr;
    int modcodC = 0;
    char updatefirmwareP = 0;
    char* updatefirmware = nullptr;
    int updatefirmwareC = 0;
    char csv1statusP = 0;
    char* csv1status = nullptr;
    int csv1statusC = 0;
    char csv2statusP = 0;
    char* csv2status = nullptr;
    int csv2statusC = 0;

    int argc = 0;             // arguments that no switch took
    char** argv = nullptr;    // the argument vector from its second element on
    std::string taviline;     // the command line joined by blanks, passwords blanked

    CmdlineStorage storage;
};
using Cmdline = s_Cmdline;

extern Cmdline cmd;

// Fills cmd from the command line (a fresh record each call) and answers &cmd. An argument
// in error prints its message on standard error and ends the program with status 1.
// The -pw and -setpassword values are copied and their bytes in argv overwritten with zeros.
Cmdline* parseCmdline(int argc, char** argv);

// Wipes a password value of the record (-pw, -setpassword) once its use is over: the field
// then reads as empty text. A switch given again has its earlier value wiped by the parse.
// None: nothing happens.
void wipeSecretValue(char* value);

// Prints the unknown-switch hint on standard error and ends the program with status 1.
[[noreturn]] void usage();

#endif
