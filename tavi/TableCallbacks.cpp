/*
 * Turns the words typed after a table command into numbers and addresses and runs the matching
 * command function. A callback first lets answeredUsageRequest answer a request for help, then
 * checks the words and parses them, and calls the command last, passing its result back. Callbacks
 * of the same shape share a helper and differ only in usage text and command function. Some
 * helpers call the command once with the whole list, others once per number, which decides how
 * much has been changed when a later word fails.
 */
#include <vector>

#include "ArgumentReaders.h"
#include "CallbackSupport.h"
#include "CommandOutput.h"
#include "TableCommands.h"
#include "VideoCommands.h"
#include "callbacks.h"

namespace {

// Stands in for the address that the dprogram commands do not ask for; it is passed together with
// port 0.
const char DATA_PROGRAM_ADDRESS[] = "0.0.0.0";
const char NO_PROGRAM_NUMBERS[] = "\nNo valid program numbers specified.";
const char NO_PIDS[] = "\nNo valid packet identifiers specified.";
// Lists typed after add cam, delete cam and the PID-list commands hold at most this many.
const int MOST_LISTED = 16;
// The required words are address, port, program number, scrambling indicator and four PIDs, at
// indexes 0 to 7.
const int ADD_VIDEO_WORDS = 8;
// Index of the optional ninth word, which is there only when argc is at least 9.
const int TELETEXT_WORD = 8;

// Shared by the show commands. They have no parameters, so words that are not a usage request are
// ignored.
int display(int argc, char** argv, const char* usage, int (*command)()) {
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    return command();
}

// The numbers from the first word on; false when not one could be read.
bool numberList(int argc, char** argv, std::vector<int>& values, int most) {
    return mygetIntOpts(argc, argv, 0, values, 1, most) > 0 && !values.empty();
}

// add cam and delete cam: each program number in turn, up to the first failure.
int eachProgram(int argc, char** argv, const char* usage, int (*command)(int, bool, LinkCheck)) {
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    std::vector<int> programs;
    if (!numberList(argc, argv, programs, MOST_LISTED)) {
        // An unreadable list ends with 0 here, while pidList returns -1 for the same case.
        printLine(NO_PROGRAM_NUMBERS);
        return 0;
    }
    int result = 0;
    // Each call is a complete change with its own lock and apply. For the numbers 5 6 7 with a
    // failure at 6, number 5 stays changed, 7 is not tried and the failure is returned.
    for (size_t k = 0; k < programs.size() && result == 0; ++k) {
        result = command(programs[k], true, LinkCheck::BY_COMMAND);
    }
    return result;
}

// Hands the whole list to the command in one call, so a single lock and read-back serve all the
// PIDs. How one bad PID affects the rest is up to the command.
int pidList(int argc, char** argv, const char* usage, int (*command)(const int*, int)) {
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    std::vector<int> pids;
    if (!numberList(argc, argv, pids, MOST_LISTED)) {
        printLine(NO_PIDS);
        return -1;
    }
    // numberList has made sure that there is at least one element. The pointer is good only during
    // the call, as the vector ends with this function.
    return command(pids.data(), static_cast<int>(pids.size()));
}

// map pid and unmap pid: address, port, then each PID in turn up to the first failure.
int eachPID(int argc, char** argv, const char* usage, int (*command)(int, const char*, int, bool, LinkCheck)) {
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    // Address, port and at least one PID are needed.
    if (argc < 3) {
        printLine(usage);
        return 0;
    }
    int port = 0;
    // The port is read before the loop, so a malformed one is refused before any PID has been
    // changed.
    if (mygetIntOpt(argc, argv, 1, port, true) < 0) {
        return -1;
    }
    int result = 0;
    for (int k = 2; k < argc && result == 0; ++k) {
        int pid = 0;
        // PIDs are parsed one at a time, between the changes. With the PIDs 100 101 x, both 100
        // and 101 have been processed by the time x gives -1. The address goes on as typed, and
        // the command checks it.
        result = mygetIntOpt(argc, argv, k, pid, true) < 0 ? -1 : command(pid, argv[0], port, true, LinkCheck::BY_COMMAND);
    }
    return result;
}

// add vprogram and delete vprogram: program number, address as typed, port.
int programToDestination(int argc, char** argv, const char* usage, int (*command)(int, const char*, int)) {
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    if (argc < 1) {
        printLine(usage);
        return 0;
    }
    int program = 0;
    int port = 0;
    // The words come as program, address, port, so the numbers are at indexes 0 and 2. If the
    // program number cannot be read, the port is not looked at.
    if (mygetIntOpt(argc, argv, 0, program, true) < 0 || mygetIntOpt(argc, argv, 2, port, true) < 0) {
        return -1;
    }
    return command(program, argv[1], port);
}

// add dprogram and delete dprogram: a program number alone.
int dataProgram(int argc, char** argv, const char* usage, int (*command)(int, const char*, int)) {
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    if (argc < 1) {
        printLine(usage);
        return 0;
    }
    int program = 0;
    if (mygetIntOpt(argc, argv, 0, program, true) < 0) {
        return -1;
    }
    // Runs the same command function as the vprogram callbacks, with the fixed address and port 0
    // in place of a typed destination.
    return command(program, DATA_PROGRAM_ADDRESS, 0);
}

}  // namespace

// The callback signature puts the words before their count, while the helpers take the count
// first. The first two parameters are not used.
int cb_showpids_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv, "\nshow pids\nLists the PIDs currently specified to be MPE processed or mapped.",
                   showpids_command);
}

int cb_showmap_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv, "\nshow map\nLists the PIDs and destinations being mapped by the receiver.",
                   showmap_command);
}

int cb_showpat_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv, "\nshow pat\nDisplays contents of receivers program association table (PAT).",
                   showpat_command);
}

int cb_showcam_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv, "\nshow cam\nLists the program numbers being processed by the CAM.", showcam_command);
}

int cb_showvideo_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv, "\nshow video\nDisplays list of video programs being forwarded.", showvideo_command);
}

int cb_showGuide_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv, "\nshow guide\nDisplays the contents of the program guide.", showGuide_command);
}

int cb_showPrograms_command(cli_def*, char*, char** argv, int argc) {
    return display(argc, argv,
                   "\nshow programs\nLists the destinations and program numbers for video\nprograms being forwarded.",
                   showPrograms_command);
}

// The result is 0 as soon as one PID of the list was saved, even if others were refused.
int cb_addpidmpe_command(cli_def*, char*, char** argv, int argc) {
    return pidList(argc, argv,
                   "\nadd pid mpe <value-1> [<value-2> ... <value-n>]\n"
                   "Adds packet identifiers (PIDs) to the MPE processing list.",
                   addpidmpe_command);
}

// PIDs that are not in the list, or are not MPE PIDs, only get a message; the result depends on
// the final apply.
int cb_delpidmpe_command(cli_def*, char*, char** argv, int argc) {
    return pidList(argc, argv,
                   "\ndelete pid mpe <value-1> [<value-2> ... <value-n>]\n"
                   "Removes packet identifiers (PIDs) from the MPE processing list.",
                   delpidmpe_command);
}

// A number already in the CAM list counts as success, so the numbers after it are still added.
int cb_addcam_command(cli_def*, char*, char** argv, int argc) {
    return eachProgram(argc, argv,
                       "\nadd cam <value-1> [<value-2> ... <value-n>]\nAdds program numbers to the CAM processing list.",
                       addcam_command);
}

// A number missing from the CAM list counts as a failure, so the numbers after it are not removed.
int cb_delcam_command(cli_def*, char*, char** argv, int argc) {
    return eachProgram(
        argc, argv, "\ndelete cam <value-1> [<value-2> ... <value-n>]\nRemoves program numbers from the CAM processing list.",
        delcam_command);
}

int cb_addpat_command(cli_def*, char*, char** argv, int argc) {
    const char usage[] =
        "\nadd pat <program-number> <pmt-pid>\nAdd an entry to receiver's program association table (PAT).";
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    // Exactly two words are accepted; a third one brings up the usage text instead of being
    // ignored.
    if (argc != 2) {
        printLine(usage);
        return 0;
    }
    int program = 0;
    int pmtPID = 0;
    // Here success means that the answer equals the index of the word asked for, 0 and then 1. The
    // other callbacks only test for a negative answer.
    if (mygetIntOpt(argc, argv, 0, program, false) != 0 || mygetIntOpt(argc, argv, 1, pmtPID, false) != 1) {
        return -1;
    }
    return addpat_command(program, pmtPID, true);
}

int cb_delpat_command(cli_def*, char*, char** argv, int argc) {
    if (answeredUsageRequest(argc, argv,
                             "\ndelete pat <program-number> \n"
                             "Remove an entry from receiver's program association table (PAT).")) {
        return 0;
    }
    std::vector<int> programs;
    if (!numberList(argc, argv, programs, -1)) {
        printLine(NO_PROGRAM_NUMBERS);
        return -1;
    }
    // Only the first number is acted on, so "delete pat 3 4" removes program 3. numberList has
    // made sure that it exists.
    return delpat_command(programs[0], true);
}

int cb_mappid_command(cli_def*, char*, char** argv, int argc) {
    return eachPID(argc, argv,
                   "\nmap pid <ip-address> <port> <pid1> [<pid2>...]\n"
                   "Configure receiver to forward a stream identified by <pid> \nto the provided IP address and port.",
                   mappid_command);
}

// Stops at the first PID that is not mapped to the destination; PIDs unmapped before it stay
// unmapped.
int cb_unmappid_command(cli_def*, char*, char** argv, int argc) {
    return eachPID(argc, argv,
                   "\nunmap pid <ip-address> <port> <pid1> [<pid2>...]\n"
                   "Configure receiver to stop forwarding a stream identified by \n"
                   "a PID, IP address and port combination.",
                   unmappid_command);
}

int cb_addvidwiz_command(cli_def*, char*, char** argv, int argc) {
    const char usage[] =
        "\nadd video <ip address> <port> <Prog Number> <[S]crambled/[C]lear> \n"
        "\t<PMT PID> <Video PID> <Audio PID> <PCR PID> [<telex PID>] \n"
        "Configures forwarding of a video program's components to a destination.";
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    if (argc < ADD_VIDEO_WORDS) {
        printLine(usage);
        return 0;
    }
    int port = 0;
    int program = 0;
    // Reads the numbers ahead of the indicator first, so the earliest bad word is the one that
    // ends the command.
    if (mygetIntOpt(argc, argv, 1, port, true) < 0 || mygetIntOpt(argc, argv, 2, program, true) < 0) {
        return -1;
    }
    // Only the first letter counts, in either case: "S", "scrambled" and "Clear" all work. An
    // empty word yields the terminating zero and is refused.
    char indicator = argv[3][0];
    bool scrambled = indicator == 'S' || indicator == 's';
    if (!scrambled && indicator != 'C' && indicator != 'c') {
        printLine("Invalid value for scrambled indicator.  Must be <S> or <C>.");
        return -1;
    }
    // Filled from words 4 to 7 in the order PMT, video, audio, PCR. The call at the end depends on
    // that order.
    int pids[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        if (mygetIntOpt(argc, argv, 4 + k, pids[k], true) < 0) {
            return -1;
        }
    }
    // Stays 0 when no teletext PID is typed, and the command is then called with 0.
    int telexPID = 0;
    // With eight words the test on argc is false and nothing is read; with nine, index 8 is parsed
    // and must be a number.
    if (argc > TELETEXT_WORD && mygetIntOpt(argc, argv, TELETEXT_WORD, telexPID, true) < 0) {
        return -1;
    }
    return addvidwiz_command(argv[0], port, program, scrambled, pids[0], pids[1], pids[2], pids[3], telexPID);
}

int cb_delvideoprogram_command(cli_def*, char*, char** argv, int argc) {
    const char usage[] =
        "\ndelete video <ip address> <port> <Prog Number> \n"
        "Deletes configuration for forwarding a video program's components\nto a destination.";
    if (answeredUsageRequest(argc, argv, usage)) {
        return 0;
    }
    if (argc < 1) {
        printLine(usage);
        return 0;
    }
    int port = 0;
    int program = 0;
    // Here the program number comes last, after address and port, unlike in delete vprogram, where
    // it comes first.
    if (mygetIntOpt(argc, argv, 1, port, true) < 0 || mygetIntOpt(argc, argv, 2, program, true) < 0) {
        return -1;
    }
    return delvideoprogram_command(argv[0], port, program);
}

int cb_addVProgram_command(cli_def*, char*, char** argv, int argc) {
    return programToDestination(argc, argv,
                                "\nadd vprogram <Prog Number> <ip address> <port> \n"
                                "Creates configuration for forwarding a video program\nto a destination.",
                                addVProgram_command);
}

int cb_delVProgram_command(cli_def*, char*, char** argv, int argc) {
    return programToDestination(argc, argv,
                                "\ndelete program <Prog Number> <ip address> <port> \n"
                                "Deletes configuration for forwarding a video program\nto a destination.",
                                delVProgram_command);
}

// Shares addVProgram_command with add vprogram; only the fixed destination differs.
int cb_addDProgram_command(cli_def*, char*, char** argv, int argc) {
    return dataProgram(argc, argv, "\nadd dprogram <Prog Number> \nCreates configuration for processing a data program.",
                       addVProgram_command);
}

// Passes the same fixed destination as add dprogram, so both name the entry in the same way.
int cb_delDProgram_command(cli_def*, char*, char** argv, int argc) {
    return dataProgram(argc, argv,
                       "\ndelete dprogram <Prog Number> \nDeletes configuration for processing a data program.",
                       delVProgram_command);
}
