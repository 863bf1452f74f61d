/*
 * Builds the shell's command tree from one table and runs the shell between saving and restoring
 * the terminal settings. tavicli prepares the terminal and the cli_def, registers the tree, and
 * may log in first; it then hands over to runShell, which turns the way the loop ended into the
 * run's status. The flags loopOK and loggedIn, read straight after the login step, decide whether
 * the shell starts at all. The table's order counts twice: a parent's row must come before its
 * children's, and siblings are matched in the order they were registered.
 */
#include "tavicli.h"

#include <cstdio>
#include <map>
#include <string>

#include "CallbackSupport.h"
#include "Cmdline.h"
#include "CommandPreamble.h"
#include "OneShotRunner.h"
#include "StandardStreams.h"
#include "callbacks.h"
#include "clishell.h"

namespace {

const char BANNER[] = "TAVI Utility";
// The help texts in COMMAND_TREE cite these notes by number ("*See Note 3 below"), so renumbering
// a note means changing the rows that cite it too.
const char HELP_NOTES[] =
    "\nNote 1: Only available on K41-X, K41M07, K62-X and K62M19 receivers.\n"
    "Note 2: Only available on K41M07 and K62M19 receivers.\n"
    "Note 3: Only available on K62M26 and K62M27 receivers.\n"
    "Note 4: Only available on K83M29 receivers.\n"
    "Note 5: Only available on K62M21 receivers.\n"
    "Note 6: RSA and CS Key cannot be installed using TAVI (only on K62M23 receivers).";

// One node of the tree: its words from the top, its callback and help (none for a container).
struct CommandRow {
    // Words are separated by exactly one blank, because registration splits at the last blank and
    // looks up everything before it, letter for letter, as the parent's path.
    const char* path;
    // Several rows may share a callback, as "show satellite" and "show tuner" do. A null one does
    // not need children: "server" has neither, so it can be selected but has nothing to run.
    cli_callback callback;
    const char* help;
};

// In registration order: siblings registered earlier are matched first and listed first.
const CommandRow COMMAND_TREE[] = {
    {"show", nullptr, nullptr},
    {"show version", cb_version_command, "Display TAVI version information."},
    {"show device", cb_showdevice_command, "Display device model and firmware information."},
    {"show lan", cb_showlaninterface_command, "Display LAN interface settings."},
    {"show satellite", cb_showsatelliteinterface_command, "Display satellite interface settings."},
    {"show tuner", cb_showsatelliteinterface_command, "Display satellite interface settings."},
    {"show traffic", cb_showtraffic_command, "Display traffic statistics for all interfaces."},
    {"show lnb", cb_showlnb_command, "Display LNB control settings and status."},
    {"show pids", cb_showpids_command, "Display PIDs being processed and mapped. *See Note 1 below."},
    {"show map", cb_showmap_command, "Display destinations and PIDs mapped to them. *See Note 1 below."},
    {"show pat", cb_showpat_command, "Display contents of program association table (PAT). *See Note 1 below."},
    {"show cam", cb_showcam_command, "Display contents of CAM processing list. *See Note 2 below."},
    {"show video", cb_showvideo_command,
     "Displays information about video programs being forwarded. *See Note 1 below."},
    {"show guide", cb_showGuide_command, "Displays video program guide contents. *See Note 3 below."},
    {"show programs", cb_showPrograms_command,
     "Displays information about video programs being forwarded. *See Note 3 below."},
    {"add", nullptr, nullptr},
    {"add pid", nullptr, nullptr},
    {"add pid mpe", cb_addpidmpe_command, "Specify PIDs for MPE processing."},
    {"add pat", cb_addpat_command, "Add a program number to program association table (PAT). *See Note 1 below."},
    {"add cam", cb_addcam_command, "Add a program number to CAM processing list. *See Note 2 below."},
    {"add video", cb_addvidwiz_command,
     "Configures forwarding of video stream components to a destination. *See Note 1 below."},
    {"add vprogram", cb_addVProgram_command,
     "Configures forwarding of a video program to a destination. *See Note 3 below."},
    {"add dprogram", cb_addDProgram_command, "Configures receiver to process a data program. *See Note 3 below."},
    {"delete", nullptr, nullptr},
    {"delete pid", nullptr, nullptr},
    {"delete pid mpe", cb_delpidmpe_command, "Remove PIDs from the MPE processing list."},
    {"delete pat", cb_delpat_command,
     "Delete a program number from program association table (PAT). *See Note 1 below."},
    {"delete cam", cb_delcam_command, "Delete a program number from CAM processing list. *See Note 2 below."},
    {"delete video", cb_delvideoprogram_command,
     "Deletes configured forwarding of video stream components to a destination. *See Note 1 below."},
    {"delete vprogram", cb_delVProgram_command,
     "Deletes configured forwarding of a video program to a destination. *See Note 3 below."},
    {"delete dprogram", cb_delDProgram_command,
     "Configures receiver to stop processing a data program. *See Note 3 below."},
    {"set", nullptr, nullptr},
    {"set password", cb_setpassword_command, "Change receiver password."},
    {"set forwardall", cb_setFowardAll_command, "Set Forward All Flag"},
    {"set isi", cb_setISI_command, "Set Input Stream Identifier (ISI) value.  *See Note 4 below."},
    {"update", nullptr, nullptr},
    {"server", nullptr, nullptr},
    {"login", cb_login_command, "Connect and log in to a Quelo Receiver."},
    {"li", cb_login_command, "Connect and log in to a Quelo Receiver."},
    {"exit", cb_exit_command, "Exit TAVI command line shell."},
    {"logout", cb_logout_command, "Disconnect from a Quelo Receiver."},
    {"reboot", cb_reboot_command, "Reboot the receiver."},
    {"list", cb_list_command, "List all receivers on the local subnet."},
    {"save", cb_save_command, "Save receiver configuration to a file.  save <file-name>"},
    {"load", cb_load_command, "Load receiver configuration from a file. load <file-name>"},
    {"ip", nullptr, nullptr},
    {"ip address", cb_setip_command, "Set the IP address of the receiver's LAN interface."},
    {"gateway", cb_gateway_command, "Specify receiver default route/gateway."},
    {"unicast", nullptr, nullptr},
    {"unicast status", nullptr, nullptr},
    {"unicast status address", cb_usa_command, "Set IP address for unicast status packets."},
    {"unicast status port", cb_usp_command, "Set port for unicast status packets."},
    {"broadcast", nullptr, nullptr},
    {"broadcast status", nullptr, nullptr},
    {"broadcast status port", cb_bsp_command, "Set port for broadcast status packets."},
    {"igmp", cb_igmp_command, "Turn on/off IGMP on the receiver LAN interface."},
    {"symbolrate", cb_sym_command, "Set receiver tuner's symbol rate in MSPS."},
    {"frequency", cb_rfreq_command, "Set receive frequency in MHz."},
    {"mode", cb_receivermode_command, "Set mode of receiver to be either DVB-S or DVB-S2."},
    {"lnb", nullptr, nullptr},
    {"lnb power", cb_lnbpower_command, "Turn on or off receiver power to LNB."},
    {"lnb voltage", cb_lnbvoltage_command, "Specify voltage range used for LNB control."},
    {"lnb line", nullptr, nullptr},
    {"lnb line compensation", cb_linecompensation_command, "Turn on or off line compensation."},
    {"lnb polarization", cb_lnbpolarization_command, "Specify LNB polarization."},
    {"lnb tone", cb_lnbtone_command, "Turn on or off tone for LNB band selection."},
    {"lnb frequency", cb_lnbtonefrequency_command, "Specify frequency of tone used for LNB band selection."},
    {"map", nullptr, nullptr},
    {"map pid", cb_mappid_command,
     "Map PIDs to destinations specified with IP addresses and ports. *Only available on K41-X/K41M07/K62-X/K62M19 "
     "receivers. *See Note 1 below."},
    {"unmap", nullptr, nullptr},
    {"unmap pid", cb_unmappid_command, "Delete mappings of PIDs to destinations. *See Note 1 below."},
    {"cam", nullptr, nullptr},
    {"cam watchdog", cb_setCAMWatchdog_command, "Set the CAM watchdog interval in seconds. *See Note 2 below."},
    {"sleep", cb_sleep_command, "Sleeps given number of seconds."},
    {"gold", nullptr, nullptr},
    {"gold code", cb_setgoldcode_command,
     "Set modulator gold code in use for signal being received. *See Note 4 below."},
    {"isi", cb_ISI_command, "Enable or disable Input Stream Identifier (ISI) operation.  *See Note 4 below."},
    {"modcod", cb_modcod_command, "Set modulator MODCOD in use for signal being received. *See Note 4 below."},
    // Registered last: a child's registration recomputes the typed forms from its parent on,
    // each compared only with the words from there on, so "se" selects "server" and "c" "cam"
    // although "set" and "configure" come earlier.
    {"update firmware", cb_updatefirmware_command, "Update receiver firmware from code file.  *Only available on K83."},
};

}  // namespace

// Goes through the table once, from the top, and remembers each node under its full path so that
// later rows can hang below it. The parent need not be the row just before: "update firmware" is
// the last row, yet finds "update" registered far above.
void registerCommandTree(cli_def* cli) {
    // Holds the nodes by full path, for this call only; the nodes themselves belong to the shell.
    std::map<std::string, cli_command*> registered;
    for (const CommandRow& row : COMMAND_TREE) {
        const std::string path = row.path;
        // For "unicast status port" the last blank is at 14, so the parent is "unicast status" and
        // the word "port". A path without a blank, such as "show", is a top-level command.
        const size_t lastBlank = path.rfind(' ');
        // The lookup answers null for a path not registered yet, and a null parent means the top
        // level. A child placed above its container's row would therefore become a top-level
        // command without any error.
        cli_command* parent = lastBlank == std::string::npos ? nullptr : registered[path.substr(0, lastBlank)];
        const std::string word = lastBlank == std::string::npos ? path : path.substr(lastBlank + 1);
        // The shell copies the word and the help text, so the local string may go at the end of
        // the pass.
        registered[path] =
            cli_register_command(cli, parent, word.c_str(), row.callback, PRIVILEGE_UNPRIVILEGED, MODE_EXEC, row.help);
    }
    // "li" is the short form of "login", not a command of its own to list.
    if (registered["li"] != nullptr) {
        cli_hide_from_help(registered["li"]);
    }
    // These follow the command list that "help" prints.
    cli_set_help_notes(cli, HELP_NOTES);
}

namespace {

// Called by the shell at the moment it refuses a line; kept is the number of bytes it has room
// for. It goes to standard error, so that a script's normal output stays as it was.
void sayOverlongLineRefused(int kept) {
    fprintf(stderr, "tavi: a line of input is longer than %d bytes; it was not run.\n", kept);
}

// The shell loop; answers the run's status: 1 when standard output could not be written, the
// input ended inside a line, which was not run, or a script's line was refused as too long (each
// said on standard error), else 0.
int runShell(cli_def* cli) {
    // A failed write is looked at first: once output is lost, the state of the input no longer
    // matters and one message is enough.
    if (cli_loop(cli) != 0) {
        return reportWriteError(cli->output_errno);
    }
    // The loop also ends with 0 when the input stopped part-way through a line. The kind of line
    // decides only the wording; each of the unfinished kinds gives status 1, so a calling script
    // can tell that its last line had no effect.
    switch (cli_unfinished_line()) {
        case UNFINISHED_COMMAND_LINE:
            fputs("tavi: the last line of input has no line end; it was not run.\n", stderr);
            return 1;
        case UNFINISHED_SECRET_LINE:
            fputs("tavi: the last line of input has no line end; it was not taken as the password.\n", stderr);
            return 1;
        case UNFINISHED_ANSWER_LINE:
            // The shell asks for nothing but the choice of a listed receiver.
            fputs("tavi: the last line of input has no line end; it was not taken as the choice.\n", stderr);
            return 1;
        case OVERLONG_LINE:
            // Said when it was refused.
            return 1;
        case NO_UNFINISHED_LINE:
            break;
    }
    // Reached only when the loop ended without a write error and no line was left over or refused.
    return 0;
}

}  // namespace

// With no argument the shell starts at once. With one argument it starts if the login callback
// left loopOK set, and with more if the one-shot runner left loggedIn set. Each way out after
// vidsave passes through vidreset.
int tavicli(int argc, char** argv) {
    // Must come before vidsetup, which changes the settings that vidreset later puts back.
    vidsave();
    vidsetup(1, 0);
    cli_def* cli = cli_init();
    if (cli == nullptr) {
        // The terminal has already been changed here, so this early return has to restore it as
        // the normal end does.
        vidreset();
        return 1;
    }
    cli_set_banner(cli, BANNER);
    cli_set_hostname(cli, SHELL_HOST_NAME);
    // Set before any input is read, the first login's prompt included, since runShell prints
    // nothing of its own for a line refused as too long.
    cli_set_overlong_line_report(cli, sayOverlongLineRefused);
    registerCommandTree(cli);

    // Stays 0 when a single-argument login does not lead on to the shell; only the one-shot runner
    // or the shell loop changes it.
    int status = 0;
    bool shell = true;
    if (argc == 2) {
        // An array and not a literal, because the callback takes the command word as a writable
        // char pointer.
        char login[] = "login";
        // The idle timeout counts at this first prompt as at the shell's own, and its alarm
        // ends the run there as it says.
        cli_arm_idle_timer();
        // Runs the same callback as a typed "login" followed by the address: argv + 1 is its
        // argument list, with one entry.
        cb_login_command(cli, login, argv + 1, 1);
        shell = loopOK;
    } else if (argc > 2) {
        // The runner carries out the login switches as a one-shot run would. Its status is the
        // final one only if no login resulted.
        status = executeCommands(parseCmdline(argc, argv));
        shell = loggedIn;
        if (shell) {
            // Done only after a login, and before the loop starts, so that the first prompt
            // already carries the receiver.
            showReceiverInHostName(cli, true);
        }
    }
    if (shell) {
        // Replaces the one-shot runner's status: once the shell has run, the way it ended is what
        // counts.
        status = runShell(cli);
    }
    // Nothing may use cli after this. Both the shell and the terminal are released on the common
    // path, whether or not the loop ran.
    cli_done(cli);
    vidreset();
    return status;
}
