/*
 * Adds, removes and lists forwarded programs in two ways: by mapping single PIDs to destinations
 * through masks, or by entering a program number in the VPROGRAM list. A command that changes
 * tables holds a TableChangeLock for its whole run, stores pending entries and applies them once
 * at the end; a failed apply discards them. The PID-based commands build on those of
 * TableCommands.h, called with BY_CALLER and without apply, so that lock, link test, refresh and
 * apply stay with the command here. The show commands take no lock and print from the lists their
 * preamble or read has refreshed.
 */
#include "VideoCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "CommandOutput.h"
#include "CommandPreamble.h"
#include "TableCommands.h"
#include "TableSteps.h"
#include "TerminalText.h"
#include "ValueRules.h"

namespace {

const char FREE_ADDRESS[] = "0.0.0.0";

// One row of the Add Video sequence: run is called when taken is true, and failure is the text
// printed if it returns anything but 0. All rows share one signature, so each step function
// ignores the arguments it has no use for.
struct SetupStep {
    bool taken;
    int (*run)(const char* ipAddr, int port, int pgmNum, int pid);
    int pid;
    const char* failure;
};

// Like the other step functions, it passes false for doApply, so its entry waits for the single
// apply at the end of addvidwiz_command.
int addCAStep(const char*, int, int pgmNum, int) {
    return addcam_command(pgmNum, false, LinkCheck::BY_CALLER);
}

int addPATStep(const char*, int, int pgmNum, int pmtPID) {
    return addpat_command(pgmNum, pmtPID, false, LinkCheck::BY_CALLER);
}

int mapStep(const char* ipAddr, int port, int, int pid) {
    return mappid_command(pid, ipAddr, port, false, LinkCheck::BY_CALLER);
}

// Pairs a program number with an index in the destination list, not with an address; the text and
// the mask bit are derived from the index when the line is printed.
struct Video {
    uint16_t program;
    int destination;
};

// A destination carries a video when a PID forwarded to it is a PMT PID of the PAT; the
// first such PID in list order names the program.
std::vector<Video> forwardedVideos() {
    std::vector<Video> videos;
    int destinations = listSize(SIZE_DESTINATION_LIST);
    int pids = listSize(SIZE_PID_LIST);
    for (int d = 0; d < destinations; ++d) {
        // Port 0 marks an unused destination entry.
        if (entryNumber(PID_DESTINATION_PORT, d, CURRENT) == 0) {
            continue;
        }
        uint16_t bit = destinationBit(d);
        // A PID that is not forwarded here, or is no PMT PID, yields -1 and the scan goes on. The
        // break gives each destination at most one line. A destination past the sixteenth has bit
        // 0 and so yields no video.
        for (int i = 0; i < pids; ++i) {
            int program = (entryNumber(DESTINATION_MASK, i, CURRENT) & bit) != 0
                              ? getProgramNumber(entryNumber(PID, i, CURRENT))
                              : -1;
            if (program >= 0) {
                videos.push_back({static_cast<uint16_t>(program), d});
                break;
            }
        }
    }
    // The sort is stable, so a program sent to several destinations keeps them in list order.
    std::stable_sort(videos.begin(), videos.end(), [](const Video& a, const Video& b) { return a.program < b.program; });
    return videos;
}

std::string videoLine(const Video& video) {
    std::string line = formatted("  %4d", video.program);
    line += formatted("\t%-22s",
                      currentDestinationText(PID_DESTINATION_IP, PID_DESTINATION_PORT, video.destination).c_str());
    std::string pidField;
    // Each PID takes six columns, so four fill 24 of the field's 28. A fifth makes 30, which is
    // printed in full and pushes the CA columns to the right.
    for (uint16_t pid : pidsForwardedTo(destinationBit(video.destination))) {
        pidField += formatted("%6d", pid);
    }
    line += formatted("%-28s", pidField.c_str());
    // The index comes from the CA list, not from the PAT or the destination list, and is used only
    // on that list's status. A program without a CA entry shows N and N/A.
    int ca = camIndex(video.program);
    line += ca >= 0 ? "\tY  " + entryText(CA_PROGRAM_STATUS, ca, CURRENT) : std::string("\tN  N/A  ");
    return line + "\n";
}

void printKeyFlag(const char* label, ReceiverParameter flag) {
    printf("%s", label);
    printLine(hdev->getParameter(flag, CURRENT).asFlag() ? "Installed" : "Missing");
}

bool validPort(int port) {
    return withinRule(PORT_OR_NONE, port);
}

}  // namespace

// Looks the PID up among the pending PAT entries and returns the program of the first match, or -1
// when it is no PMT PID. Program 0 is a possible result, so callers must test for a negative
// value.
int getProgramNumber(int pid) {
    int i = firstEntryHolding(SIZE_MINI_PAT_LIST, PMT_PID, pid);
    return i >= 0 ? entryNumber(PROGRAM_NUMBER, i, PENDING) : -1;
}

// Called with 0 it finds the first free entry, since a removed program leaves its number as 0.
int vprogramIndex(int progNum) {
    return firstEntryHolding(SIZE_VPROGRAM_LIST, VPROGRAM_NUMBER, progNum);
}

int programGuideIndex(int pgm) {
    return firstEntryHolding(SIZE_PROGRAM_GUIDE, PROGRAM_GUIDE_PROGRAM_NUMBER, pgm);
}

// The model test comes first because some models keep VPROGRAM numbers without destinations.
int vdestinationIndex(const std::string& destIP, int destPort) {
    if (!hdev->hasParameter(VPROGRAM_DESTINATION_IP)) {
        return failedWith("\nCommand not available for this receiver model.");
    }
    return firstDestination(SIZE_VPROGRAM_LIST, VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_PORT, destIP, destPort);
}

int addvidwiz_command(const char* ipAddr, int port, int pgmNum, bool scrambled, int pmtPID, int videoPID,
                      int audioPID, int pcrPID, int telexPID) {
    // The whole login is checked: steps signed with refused credentials must not go out.
    TableChangeLock change;
    // Taken before any other test and held until the function returns, so the steps below can run
    // as BY_CALLER.
    if (!change.take()) {
        return -1;
    }
    if (!hdev->hasParameter(PMT_PID)) {
        return failedWith("\nCommand not available for this receiver model.");
    }
    // This one link test and refresh serve all the steps, which look up their entries in the lists
    // it leaves.
    if (!checkLink() || !refreshed(Refresh::STATUS)) {
        return -1;
    }
    // Steps run in this order, with CA first when scrambled. A PCR PID equal to the video PID is
    // skipped because the video step has already mapped it: video 256 with PCR 256 maps once, with
    // PCR 257 twice. A telex PID of 0 or below means there is none.
    const SetupStep steps[] = {
        {scrambled, addCAStep, 0, "Error adding program to CAM processing list."},
        {true, addPATStep, pmtPID, "Error creating PAT entry."},
        {true, mapStep, pmtPID, "Error mapping PMT PID."},
        {true, mapStep, videoPID, "Error mapping video PID."},
        {true, mapStep, audioPID, "Error mapping audio PID."},
        {pcrPID != videoPID, mapStep, pcrPID, "Error mapping PCR PID."},
        {telexPID > 0, mapStep, telexPID, "Error mapping telex PID."},
    };
    const char* failure = nullptr;
    for (const SetupStep& step : steps) {
        // The first failing step ends the sequence, and its text is the one reported.
        if (step.taken && step.run(ipAddr, port, pgmNum, step.pid) != 0) {
            failure = step.failure;
            break;
        }
    }
    if (failure == nullptr) {
        // Sends the stores of all the steps together; up to here they were only pending.
        if (hdev->apply(ALL_PARAMETERS)) {
            printLine("Add Video command processed successfully.");
            return 0;
        }
        failure = "\nError processing Add Video command.";
    }
    printLine(failure);
    // Whatever the read-back brings, none of the set-up's stores stays pending.
    discardEdits();
    // Runs after the discard, to bring the lists back to what the receiver holds. The results are
    // not tested because the command has already failed.
    hdev->updateStatus();
    hdev->readCurrentSettings();
    return -1;
}

// Unmaps the PIDs forwarded to one destination, then drops the program's CA and PAT entries if no
// other destination still gets its PMT PID. The edits are stored as pending and sent by one apply.
int delvideoprogram_command(const char* destIPAddr, int destPort, int pgmNum) {
    TableChangeLock change;
    if (!tablePreamble(PID_DESTINATION_IP, Refresh::STATUS, LinkCheck::BY_COMMAND, &change)) {
        return -1;
    }
    std::string address = typedAddress(destIPAddr);
    if (address.empty()) {
        return failedWith("\nInvalid IP address destination specified for delete video commands.");
    }
    if (!withinRule(DESTINATION_PORT, destPort)) {
        return failedWith("\nInvalid port destination specified for delete video command.");
    }
    if (!validProgramNumber(pgmNum)) {
        return -1;
    }
    // Both forms must agree for a match, hence the canonical address. The port rule has been
    // checked before, since port 0 would find a free entry instead.
    int d = destinationIndex(address, destPort);
    if (d < 0) {
        return failedWith("\nError deleting video program.  IP destination not currently mapped.");
    }
    uint16_t bit = destinationBit(d);
    int patEntry = programIndex(pgmNum);
    // Without a PAT entry this is -1, which no 16-bit PID equals, so pmtMask stays 0 and the CA
    // and PAT entries are left alone.
    int programPMT = patEntry >= 0 ? entryNumber(PMT_PID, patEntry, PENDING) : -1;
    // Keeps the whole mask of the PMT PID, to see who else receives it. For destination 0 the bit
    // is 0x8000: a mask of 0x8000 means it is the last one, while 0xA000 means destination 2 still
    // needs the program's entries.
    uint16_t pmtMask = 0;
    int pids = listSize(SIZE_PID_LIST);
    for (int i = 0; i < pids; ++i) {
        // Masks and PIDs are read from the current copy, so the pending edits made by
        // unmappid_command during the loop do not change what the loop sees.
        uint16_t mask = entryNumber(DESTINATION_MASK, i, CURRENT);
        if ((mask & bit) == 0) {
            continue;
        }
        uint16_t pid = entryNumber(PID, i, CURRENT);
        if (pid == programPMT) {
            pmtMask = mask;
        }
        // Goes by the destination's bit alone, so PIDs that do not belong to pgmNum are unmapped
        // from it too.
        unmappid_command(pid, address.c_str(), destPort, false, LinkCheck::BY_CALLER);
    }
    // The program's CA and PAT entries go only with the last destination of its PMT PID.
    if (pmtMask != 0 && pmtMask == bit) {
        // The entry is looked up first, so a program without CA does not run into a delete of
        // something absent.
        if (camIndex(pgmNum) >= 0) {
            delcam_command(pgmNum, false, LinkCheck::BY_CALLER);
        }
        if (programIndex(pgmNum) >= 0) {
            delpat_command(pgmNum, false, LinkCheck::BY_CALLER);
        }
    }
    if (!finishEdit(true, true)) {
        return failedWith("\nError processing Delete Video command.");
    }
    return 0;
}

int showvideo_command() {
    if (!tablePreamble(PID_DESTINATION_IP, Refresh::STATUS, LinkCheck::BY_COMMAND)) {
        return -1;
    }
    printLine("\nProgram\t  Destination\t\t\t PIDs\t\t       CA   Status\n");
    for (const Video& video : forwardedVideos()) {
        fputs(videoLine(video).c_str(), stdout);
    }
    // The key lines appear only on models that keep both flags.
    if (hdev->hasParameter(RSA_FLAG) && hdev->hasParameter(CS_FLAG)) {
        printKeyFlag("\n  RSA Key:\t", RSA_FLAG);
        printKeyFlag("   CS Key: \t", CS_FLAG);
        printf("\n");
    }
    return 0;
}

// Port 0 asks for a data program, kept without a destination; a higher port needs a valid address.
// The checks run before any store, so a refusal leaves nothing pending.
int addVProgram_command(int newPgm, const char* ipAddr, int port) {
    TableChangeLock change;
    if (!tablePreamble(SIZE_VPROGRAM_LIST, Refresh::READ_BACK, LinkCheck::BY_COMMAND, &change) || !validProgramNumber(newPgm)) {
        return -1;
    }
    // Only a warning: a program absent from the guide is still added.
    if (programGuideIndex(newPgm) < 0) {
        printf("\nWARNING: Program number %d is not in program guide.\n", newPgm);
    }
    if (!validPort(port)) {
        return failedWith("\nInvalid port destination specified.");
    }
    // For a data program the typed address is ignored, even when null.
    std::string address = port > 0 ? typedAddress(ipAddr) : FREE_ADDRESS;
    if (address.empty()) {
        return failedWith("\nInvalid IP address destination specified.");
    }
    if (port > 0) {
        int i = vdestinationIndex(address, port);
        // A refusal by vdestinationIndex comes back as an index too. Asking the model again tells
        // it from a destination that is merely unused; the message is already printed.
        if (!hdev->hasParameter(VPROGRAM_DESTINATION_IP)) {
            return -1;
        }
        if (i >= 0) {
            // A destination carries one program. The same program again counts as success without
            // a store or apply, a different one as an error.
            uint16_t held = entryNumber(VPROGRAM_NUMBER, i, CURRENT);
            if (held == newPgm) {
                printLine("\nProgram is already being forwarded to the given destination.");
                return 0;
            }
            printf("\nDestination is already being used for program %d.\n", held);
            return -1;
        }
    } else if (vprogramIndex(newPgm) >= 0) {
        // The lookup goes by number alone, so an entry that forwards this program to a destination
        // also blocks it as a data program.
        printf("\nData program %d already being processed.\n", newPgm);
        return -1;
    }
    // An entry is free when its program number is 0; its address and port are not looked at.
    int i = vprogramIndex(0);
    if (i < 0) {
        printf("\nVideo Program destination list is full.  %d not added.\n", newPgm);
        return -1;
    }
    // A model that keeps program numbers alone still takes data programs.
    bool stored = storeEntryIfKept(VPROGRAM_DESTINATION_IP, i, address) &&
                  storeEntryIfKept(VPROGRAM_DESTINATION_PORT, i, std::to_string(port)) &&
                  storeEntry(VPROGRAM_NUMBER, i, std::to_string(newPgm));
    // A refused store stops the ones after it, and finishEdit then discards those already made.
    if (!finishEdit(stored, true)) {
        return failedWith("\nError adding program.");
    }
    printLine("Program added successfully.");
    return 0;
}

int delVProgram_command(int pgm, const char* ipAddr, int port) {
    TableChangeLock change;
    if (!tablePreamble(SIZE_VPROGRAM_LIST, Refresh::READ_BACK, LinkCheck::BY_COMMAND, &change) || !validProgramNumber(pgm)) {
        return -1;
    }
    if (!validPort(port)) {
        return failedWith("\nInvalid port destination specified.");
    }
    std::string address = port > 0 ? typedAddress(ipAddr) : FREE_ADDRESS;
    if (address.empty()) {
        return failedWith("\nInvalid IP address destination specified.");
    }
    // With a port the destination picks the entry; with port 0 the first entry holding the program
    // does, whatever its destination.
    int i = port > 0 ? vdestinationIndex(address, port) : vprogramIndex(pgm);
    if (i < 0) {
        return -1;
    }
    // Keeps a wrong program number from removing another program that uses the destination. If the
    // entry holds 5 and the user typed 7, nothing is changed.
    if (entryNumber(VPROGRAM_NUMBER, i, CURRENT) != pgm) {
        printf("\nProgram %d not being forwarded to %s:%d.\n", pgm, address.c_str(), port);
        return -1;
    }
    // The number 0 is what makes the entry free for the next add. Address and port are cleared
    // only on models that keep them.
    bool stored = storeEntry(VPROGRAM_NUMBER, i, "0") && storeEntryIfKept(VPROGRAM_DESTINATION_IP, i, FREE_ADDRESS) &&
                  storeEntryIfKept(VPROGRAM_DESTINATION_PORT, i, "0");
    if (!finishEdit(stored, true)) {
        printf("\nError removing program %d.\n", pgm);
        return -1;
    }
    printf(port == 0 ? "\nData program %d removed.\n" : "\nProgram %d removed from given destination.\n", pgm);
    return 0;
}

int showPrograms_command() {
    if (!tablePreamble(SIZE_VPROGRAM_LIST, Refresh::STATUS, LinkCheck::BY_COMMAND)) {
        return -1;
    }
    printLine("\n\tDestination\t\tProgram\t\tCA Status\n");
    int size = listSize(SIZE_VPROGRAM_LIST);
    for (int i = 0; i < size; ++i) {
        uint16_t program = entryNumber(VPROGRAM_NUMBER, i, CURRENT);
        // Free entries are skipped, so gaps left by removed programs do not show.
        if (program == 0) {
            continue;
        }
        // Port 0 marks a data program, which has no destination to print.
        std::string destination = entryNumber(VPROGRAM_DESTINATION_PORT, i, CURRENT) == 0
                                      ? "Data"
                                      : currentDestinationText(VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_PORT, i);
        // The CA flag is read at the same index as the program number, so no lookup in the CA
        // program list is needed.
        printf("\t%-22s\t%5d\t\t%s\n", destination.c_str(), program,
               entryText(CA_PROGRAM_SCRAMBLED_FLAG, i, CURRENT).c_str());
    }
    printf("\n");
    return 0;
}

int showGuide_command() {
    if (!commandPreamble(SIZE_PROGRAM_GUIDE)) {
        return -1;
    }
    // Comes before the size and the entries are read, so that the loop runs over the guide as just
    // requested.
    hdev->readStreamInfo();
    printLine("\n\t\tProgram Guide Contents\n");
    int size = listSize(SIZE_PROGRAM_GUIDE);
    for (int i = 0; i < size; ++i) {
        // The guide is printed from the pending copy, the same one programGuideIndex searches.
        // Entries with number 0 are empty and left out.
        uint16_t program = entryNumber(PROGRAM_GUIDE_PROGRAM_NUMBER, i, PENDING);
        if (program != 0) {
            // Names come from the broadcast: no control byte reaches the terminal.
            printf("%d\t%-40s\t\n", program,
                   terminalText(entryText(PROGRAM_GUIDE_PROGRAM_NAME, i, PENDING)).c_str());
        }
    }
    printf("\n");
    return 0;
}
