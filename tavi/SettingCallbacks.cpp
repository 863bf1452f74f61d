/*
 * Turns the words typed after a setting command into an argument of the right type and hands it to
 * the matching command function, whose return value becomes the callback's own. The helpers first
 * answer a request for usage, so that asking for help does not change a setting, then deal with a
 * missing or unreadable word, and then call the command. They judge the form of the input; ranges,
 * addresses and what the receiver model supports are left to the command functions. Showing usage
 * returns 0 and refusing input returns -1.
 */
#include <strings.h>

#include <cstdio>

#include "ArgumentReaders.h"
#include "CallbackSupport.h"
#include "CommandOutput.h"
#include "SettingCommands.h"
#include "callbacks.h"

namespace {

// Also the missing-word text of cb_igmp_command, which goes through requireWord because
// igmp_command takes the word itself and not a bool.
const char MUST_BE_ON_OR_OFF[] = "\nMust specify either \"on\" or \"off\".";
const char NO_PORT[] = "\nNo port specified";
// The longest MODCOD text the command is given.
const size_t MODCOD_TEXT_LIMIT = 63;

// One word required.
int requireWord(int argc, char** argv, const char* usage, const char* missing, int (*command)(const char*)) {
    // This comes before the count and the word are looked at, so a request for help is not
    // mistaken for a value. True means the answer has been given and the command must not run.
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    // argc counts the words after the command's own name, so below 1 there is no argv[0] to read.
    if (argc < 1) {
        printLine(missing);
        return -1;
    }
    // The word is passed on unjudged, and further words are ignored; an unknown word is refused by
    // the command.
    return command(argv[0]);
}

// What onOff does when no word was typed: REFUSE prints the on/off error and returns -1,
// SHOW_USAGE prints the usage and returns 0. An unrecognised word is refused either way.
enum class WhenMissing { REFUSE, SHOW_USAGE };

// A word beginning with "on" or "off", case ignored.
int onOff(int argc, char** argv, const char* usage, int (*command)(bool),
          WhenMissing whenMissing = WhenMissing::REFUSE) {
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    // Null stands for a missing word, so both comparisons below test for it before reading the
    // text.
    const char* word = wordAt(argc, argv, 0);
    if (word == nullptr && whenMissing == WhenMissing::SHOW_USAGE) {
        printLine(usage);
        return 0;
    }
    // Two letters settle "on" and three are needed for "off": "ON" and "once" both switch on,
    // while "of" fits neither test and falls through to the refusal.
    if (word != nullptr && strncasecmp(word, "on", 2) == 0) {
        return command(true);
    }
    if (word != nullptr && strncasecmp(word, "off", 3) == 0) {
        return command(false);
    }
    printLine(MUST_BE_ON_OR_OFF);
    return -1;
}

// A required whole number; a missing or malformed one is reported by the reader.
int wholeNumber(int argc, char** argv, const char* usage, int (*command)(int)) {
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    // An absent number is answered here with the usage and counts as success, so the reader below
    // deals with a word that is present.
    if (argc < 1) {
        printLine(usage);
        return 0;
    }
    int value = 0;
    // The last argument leaves the message to the reader, so nothing is printed here. realNumber
    // and statusPort pass false and print their own text instead.
    if (mygetIntOpt(argc, argv, 0, value, true) < 0) {
        return -1;
    }
    return command(value);
}

// A real number, reported by the callback's own text when it cannot be read.
int realNumber(int argc, char** argv, const char* usage, const char* invalid, int (*command)(float)) {
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    float value = 0;
    if (mygetFloatOpt(argc, argv, 0, value, false) < 0) {
        printLine(invalid);
        return -1;
    }
    return command(value);
}

// Reads a port number and reports a failed read with NO_PORT. Whether the port is one the program
// accepts is decided later, in setStatusPort, which lists the valid ones when it refuses.
int statusPort(int argc, char** argv, const char* usage, int (*command)(int)) {
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    int port = 0;
    if (mygetIntOpt(argc, argv, 0, port, false) < 0) {
        printLine(NO_PORT);
        return -1;
    }
    return command(port);
}

}  // namespace

// usa_command checks the address itself and treats a null one as invalid, so no check is needed
// here.
int cb_usa_command(cli_def*, char*, char** argv, int argc) {
    return passOneWord(argc, argv,
                    "\nunicast status address <ip-address>\n"
                    "Sets the destination IP address for unicast status packets.",
                    usa_command);
}

int cb_gateway_command(cli_def*, char*, char** argv, int argc) {
    return passOneWord(argc, argv,
                    "\ngateway <ip-address>\nSets the receiver's default route (a.k.a. gateway address).",
                    gateway_command);
}

int cb_receivermode_command(cli_def*, char*, char** argv, int argc) {
    return passOneWord(argc, argv,
                    "\nreceiver mode <DVB-S> | <DVB-S2>\nConfigure receiver's operating mode as DVB-S or DVB-S2.",
                    receivermode_command);
}

// The text for a missing word is the one lnbvoltage_command prints for an unknown range, so both
// mistakes read the same to the user. The tone frequency and polarization callbacks below follow
// the same pattern; change the texts in pairs.
int cb_lnbvoltage_command(cli_def*, char*, char** argv, int argc) {
    return requireWord(argc, argv,
                       "\nlnb voltage <11-15v> | <13-18v> | <21v>\n"
                       "Configure voltage range used to control receiver's LNB.",
                       "\nInvalid voltage range.  Must be one of: 11-15v, 13-18v or 21v", lnbvoltage_command);
}

int cb_lnbtonefrequency_command(cli_def*, char*, char** argv, int argc) {
    return requireWord(argc, argv,
                       "\nlnb frequency <22KHz> | <44KHz>\nSpecifies frequency of tone used for band selection on LNB.",
                       "\nInvalid tone frequency given.  Must be 22KHz or 44KHz.", lnbtonefreq_command);
}

int cb_lnbpolarization_command(cli_def*, char*, char** argv, int argc) {
    return requireWord(argc, argv,
                       "\nlnb polarization <horizontal> | <vertical> | <left> | <right>\nConfigure LNB polarization.",
                       "\nInvalid parameter.  Must specify one of: horizontal, vertical, left or right.",
                       lnbpolarization_command);
}

int cb_igmp_command(cli_def*, char*, char** argv, int argc) {
    return requireWord(argc, argv, "\nigmp <on> | <off>\nTurns on or off IGMP functionality on the receiver.",
                       MUST_BE_ON_OR_OFF, igmp_command);
}

int cb_linecompensation_command(cli_def*, char*, char** argv, int argc) {
    return onOff(argc, argv, "\nlnb line compensation <on> | <off>\nTurns on or off long line compensation.",
                 linecompensation_command);
}

int cb_lnbpower_command(cli_def*, char*, char** argv, int argc) {
    return onOff(argc, argv, "\nlnb power <on> | <off>\nTurns on or off power the receiver provides to the LNB.",
                 lnbpower_command);
}

int cb_lnbtone_command(cli_def*, char*, char** argv, int argc) {
    return onOff(argc, argv, "\nlnb tone <on> | <off>\nTurns on or off a tone the receiver provides to the LNB.",
                 lnbtone_command);
}

// Differs from the other switches in that the bare command shows the usage and returns 0. A word
// that is neither on nor off is still refused with -1.
int cb_ISI_command(cli_def*, char*, char** argv, int argc) {
    return onOff(argc, argv,
                 "\nisi <on> | <off>\nTurns on or off DVB-S2 input stream identifier (ISI) filtering.\n"
                 "The ISI filter may be used by your receiver to filter streams\nwhen it is in DVB-S2 mode.",
                 isi_command, WhenMissing::SHOW_USAGE);
}

int cb_setISI_command(cli_def*, char*, char** argv, int argc) {
    return wholeNumber(argc, argv,
                       "\nset isi <Input-Stream-ID> \nSet the DVB-S2 input stream identifier (ISI) filter value.\n"
                       "The ISI filter may be used by your receiver to filter\n"
                       "streams based on this value when it is in DVB-S2 mode.",
                       setISI_command);
}

int cb_setCAMWatchdog_command(cli_def*, char*, char** argv, int argc) {
    return wholeNumber(argc, argv, "\ncam watchdog <seconds>\nCAM watchdog interval in seconds.",
                       setCAMWatchdog_command);
}

int cb_setgoldcode_command(cli_def*, char*, char** argv, int argc) {
    return wholeNumber(argc, argv,
                       "\ngold <gold-code-value> \nSet modulator gold code in use for signal being received.",
                       setGoldCode_command);
}

int cb_rfreq_command(cli_def*, char*, char** argv, int argc) {
    return realNumber(argc, argv,
                      "\nreceive frequency <value-MHz>\nSets the receive frequency of the receiver in megahertz.",
                      "\nInvalid receive frequency specified.", rfreq_command);
}

int cb_sym_command(cli_def*, char*, char** argv, int argc) {
    const char* usage =
        "\ntuner symbolrate <value-MSPS>\nSets the symbol rate for the receiver tuner in mega symbols per second.";
    const char* word = wordAt(argc, argv, 0);
    // AUTO is no number, so it has to be caught before realNumber tries to read it. It is passed
    // on as rate 0, which sym_command takes as the request for automatic detection; typing 0 leads
    // to the same call.
    if (word != nullptr && strncasecmp(word, "AUTO", 4) == 0) {
        return sym_command(0);
    }
    return realNumber(argc, argv, usage, "\nInvalid symbol rate specified.", sym_command);
}

int cb_usp_command(cli_def*, char*, char** argv, int argc) {
    return statusPort(argc, argv,
                      "\nunicast status port <port#>\nSets the port number destination of unicast status packets.",
                      usp_command);
}

int cb_bsp_command(cli_def*, char*, char** argv, int argc) {
    return statusPort(argc, argv,
                      "\nbroadcast status port <port#>\nSets the port number destination of broadcast status packets.",
                      bsp_command);
}

// The words are taken by position: the switch, the address, the port, then the optional fwdnulls.
// The words "Address" and "port" in the usage text are labels and are not typed.
int cb_setFowardAll_command(cli_def*, char*, char** argv, int argc) {
    if (answeredUsageRequest(argc, argv,
                             "\nforwardAll <on/off> Destination Address <ipaddress> port <port#> Forward Null PIDs "
                             "[fwdnulls] \nForwards All PIDs to a set destination.")) {
        return 0;
    }
    // The switch alone is enough, since address and port are examined only when forwarding is
    // turned on. A fifth word is refused, not ignored.
    if (argc < 1 || argc > 4) {
        printLine("\nforwardAll <on/off> Destination Address <ipaddress> port <port#> Forward Nulls [fwdnulls] "
                  "\nForwards All PIDs to a set destination.");
        return -1;
    }
    // A missing or unreadable port stays -1, which the command refuses when forwarding is on.
    int port = -1;
    // The result is ignored on purpose: "off" needs no port, so failing to read one must not end
    // the command here.
    mygetIntOpt(argc, argv, 2, port, false);
    // The order changes here: the fourth word goes second and the address third. Words that were
    // not typed arrive as null, which the command reads as "no fwdnulls" or as an invalid address.
    return forwardall_command(argv[0], wordAt(argc, argv, 3), wordAt(argc, argv, 1), port);
}

int cb_modcod_command(cli_def*, char*, char** argv, int argc) {
    const char* usage =
        "\nmodcod <modcod-value> \nSet DVB-S2 modulator MODCOD value to one of:\n"
        "\tANY, 1/4 QPSK, 1/3 QPSK, 2/5 QPSK, 1/2 QPSK, 3/5 QPSK,\n"
        "\t2/3 QPSK, 3/4 QPSK, 4/5 QPSK, 5/6 QPSK, 8/9 QPSK 9/10 QPSK\n"
        "\t3/5 8PSK, 2/3 8PSK, 3/4 8PSK, 5/6 8PSK, 8/9 8PSK, 9/10 8PSK\n"
        "\t2/3 16PSK, 3/4 16PSK, 4/5 16PSK, 5/6 16PSK, 8/9 16PSK, 9/10 16PSK\n"
        "Use value 'ANY' for DVB-S2 single stream operation.  Use a specific\n"
        "MODCOD value to select desired stream when receiving a DVB-S2\nmulti-stream signal.";
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    if (argc < 1) {
        printLine(usage);
        return 0;
    }
    // "3/4 QPSK" typed as two words names the same MODCOD as "3/4QPSK".
    char text[MODCOD_TEXT_LIMIT + 1];
    // Joins at most two words and cuts the result to 63 characters plus the terminator, so long
    // input cannot overrun the buffer. "3/4" and "QPSK" become "3/4QPSK"; a third word is dropped.
    snprintf(text, sizeof text, "%s%s", argv[0], argc >= 2 ? argv[1] : "");
    return modcod_command(text);
}
