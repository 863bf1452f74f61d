/*
 * Changes and lists the receiver's PID list, destination map, CAM list and program association
 * table. A change hands a lock object to the preamble, checks its arguments, finds an entry,
 * stores new pending values and lets finishEdit complete the edit. The tables have a fixed size
 * and a free entry holds a marker value, so adding means overwriting the first marker and deleting
 * means writing it back. Each PID entry has a mask with one bit per destination, so mapping and
 * unmapping must keep the PID list and the destination list in step. The show functions take no
 * lock and print current values.
 */
#include "TableCommands.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "CommandOutput.h"
#include "CommandPreamble.h"
#include "TableSteps.h"
#include "TerminalText.h"
#include "ValueRules.h"

// As a value of RAW_FORWARD_FLAG, "0" marks an MPE PID and "1" a PID that is forwarded raw.
const std::string rclFalse = "0";
const std::string rclTrue = "1";
// Marks a free entry of the PID list.
const std::string nullPIDstr = NULL_PID_TEXT;

namespace {

// Together with port 0 this marks a free destination entry: mappid_command searches for the pair
// and unmappid_command writes it back.
const char FREE_ADDRESS[] = "0.0.0.0";
const size_t PIDS_PER_DISPLAY_LINE = 5;
const size_t PIDS_PER_MAP_LINE = 7;

bool validPID(int pid) {
    return withinRule(STORED_PID, pid);
}

// Puts an entry back to its free state. The mask has to go to 0 along with the PID, or the scan in
// unmappid_command would still count the entry as a user of its destination.
bool freePIDEntry(int p) {
    return storeEntry(PID, p, nullPIDstr) && storeEntryIfKept(RAW_FORWARD_FLAG, p, rclTrue) &&
           storeEntryIfKept(DESTINATION_MASK, p, "0");
}

// The current PIDs of the PID-list entries that pass, ascending.
template <typename Test>
std::vector<uint16_t> currentPIDs(Test passes) {
    std::vector<uint16_t> pids;
    int size = listSize(SIZE_PID_LIST);
    for (int i = 0; i < size; ++i) {
        // The test is given the entry's index, not its PID, so that it can look at the other
        // fields of the entry.
        if (passes(i)) {
            pids.push_back(entryNumber(PID, i, CURRENT));
        }
    }
    // Entries are filled wherever one is free, so their order says nothing about the order of the
    // numbers.
    std::sort(pids.begin(), pids.end());
    return pids;
}

// "\t%d" per PID, a line break before every sixth.
std::string pidColumns(const std::vector<uint16_t>& pids) {
    std::string line;
    for (size_t k = 0; k < pids.size(); ++k) {
        if (k > 0 && k % PIDS_PER_DISPLAY_LINE == 0) {
            line += "\n\t\t\t\t";
        }
        line += "\t" + std::to_string(pids[k]);
    }
    return line;
}

// The entries of a list whose current number is not 0, by ascending number; a number held
// twice shows the text of its lower entry both times.
template <typename Shown>
void printByNumber(ReceiverParameter sizeParameter, ReceiverParameter numberParameter, Shown line) {
    std::vector<std::pair<uint16_t, int>> held;
    int size = listSize(sizeParameter);
    for (int i = 0; i < size; ++i) {
        uint16_t number = entryNumber(numberParameter, i, CURRENT);
        if (number != 0) {
            held.emplace_back(number, i);
        }
    }
    // Pairs sort by number and then by entry, which puts the lowest entry first among equal
    // numbers.
    std::sort(held.begin(), held.end());
    for (size_t k = 0; k < held.size(); ++k) {
        int lowerEntry = k > 0 && held[k - 1].first == held[k].first ? held[k - 1].second : held[k].second;
        // Writing the entry back carries it along a run of duplicates. Number 5 in entries 2, 7
        // and 9 gives (5,2), (5,7), (5,9); the second becomes (5,2), and the third then copies 2
        // from it.
        held[k].second = lowerEntry;
        fputs(line(held[k].first, lowerEntry).c_str(), stdout);
    }
}

}  // namespace

// Negative when no entry holds the number. Called with NULL_PID, it finds the first free entry.
int pidIndex(int pid) {
    return firstEntryHolding(SIZE_PID_LIST, PID, pid);
}

// Called with 0, it finds a free entry, since 0 marks an unused one.
int camIndex(int progNum) {
    return firstEntryHolding(SIZE_CA_PROGRAM_LIST, CA_PROGRAM_NUMBER, progNum);
}

// As in the CAM list, searching for 0 finds a free entry.
int programIndex(int progNum) {
    return firstEntryHolding(SIZE_MINI_PAT_LIST, PROGRAM_NUMBER, progNum);
}

int destinationIndex(const std::string& destIP, int destPort) {
    return firstDestination(SIZE_DESTINATION_LIST, PID_DESTINATION_IP, PID_DESTINATION_PORT, destIP, destPort);
}

int destinationCount() {
    int size = listSize(SIZE_DESTINATION_LIST);
    int used = 0;
    for (int d = 0; d < size; ++d) {
        // The port alone decides whether an entry is in use. Pending values are read, so edits
        // that are stored but not yet applied count too.
        if (entryNumber(PID_DESTINATION_PORT, d, PENDING) != 0) {
            ++used;
        }
    }
    return used;
}

int addpidmpe_command(const int* newpid, int newpidCount) {
    // Declared first so that it lives until the function returns: its destructor releases the lock
    // only after the last apply.
    TableChangeLock change;
    // Turns to 0 at the first PID saved and stays there, so a later failure does not hide an
    // earlier success. If every PID was already listed, the result is still -1.
    int result = -1;
    if (!tablePreamble(PID, Refresh::READ_BACK, LinkCheck::BY_COMMAND, &change)) {
        return result;
    }
    for (int k = 0; newpid != nullptr && k < newpidCount; ++k) {
        int pid = newpid[k];
        if (pidIndex(pid) >= 0) {
            printf("\nPID %d already in list.\n", pid);
            continue;
        }
        int p = pidIndex(NULL_PID);
        if (p < 0) {
            printf("\nPID list is full.  %d not added.\n", pid);
            // Stops the loop, because without a free entry none of the following PIDs could be
            // added either.
            break;
        }
        if (!validPID(pid)) {
            fputs(refusalOf(STORED_PID_REFUSAL, pid).c_str(), stdout);
            continue;
        }
        // The flag and the mask are written along with the PID, so nothing from the entry's
        // earlier use remains.
        bool stored = storeEntry(PID, p, std::to_string(pid)) && storeEntryIfKept(RAW_FORWARD_FLAG, p, rclFalse) &&
                      storeEntryIfKept(DESTINATION_MASK, p, "0");
        // Each PID is applied on its own, so those saved before a failure stay in the list.
        if (finishEdit(stored, true)) {
            printLine("PID list saved successfully.");
            result = 0;
        } else {
            printLine("\nError saving PID list.");
        }
    }
    return result;
}

int delpidmpe_command(const int* delpids, int delpidCount) {
    TableChangeLock change;
    if (!tablePreamble(PID, Refresh::READ_BACK, LinkCheck::BY_COMMAND, &change)) {
        return -1;
    }
    for (int k = 0; delpids != nullptr && k < delpidCount; ++k) {
        int pid = delpids[k];
        int p = pidIndex(pid);
        if (p < 0) {
            printf("\nCould not remove pid %d\n", pid);
        } else if (entryFlag(RAW_FORWARD_FLAG, p, CURRENT)) {
            // A raw PID belongs to the destination map. It is removed through unmappid_command,
            // which also frees a destination that is no longer used.
            printf("\nPID %d not deleted as it is not an MPE PID.\n", pid);
        } else {
            freePIDEntry(p);
            printf("\nRemoved pid %d\n", pid);
        }
    }
    // One apply covers all the removals of the loop. It also runs when no PID matched, and its
    // outcome alone decides the result.
    if (!finishEdit(true, true)) {
        return failedWith("\nError saving PID list.");
    }
    return 0;
}

int mappid_command(int pid, const char* ipAddr, int port, bool doApply, LinkCheck link) {
    TableChangeLock change;
    if (!tablePreamble(PID_DESTINATION_IP, Refresh::STATUS, link, &change)) {
        return -1;
    }
    // An empty result means that the typed address was not accepted; it is tested below, after the
    // PID.
    std::string address = typedAddress(ipAddr);
    if (!validPID(pid)) {
        return failedWith("\nInvalid PID value specified for map pid command.");
    }
    if (address.empty()) {
        return failedWith("\nInvalid IP address destination specified for map pid command.");
    }
    if (!withinRule(DESTINATION_PORT, port)) {
        return failedWith("\nInvalid port destination specified for map pid command.");
    }
    int d = destinationIndex(address, port);
    int destinations = listSize(SIZE_DESTINATION_LIST);
    // A free entry is needed only for a new destination. With the table full, a PID can still be
    // mapped to a destination already in it.
    if (d < 0 && destinationCount() >= destinations) {
        printf("\nDestination IP map table is full (max %d entries).\nCan't create map to new destination.\n",
               destinations);
        return -1;
    }
    int p = pidIndex(pid);
    // One flag per entry says MPE or raw, so a PID cannot be both; changing it here would take the
    // PID out of MPE processing.
    if (p >= 0 && !entryFlag(RAW_FORWARD_FLAG, p, CURRENT)) {
        printf("\nPID %d is already specified as an MPE PID and cannot be mapped.\n\a", pid);
        return -1;
    }
    bool stored = true;
    if (p < 0) {
        p = pidIndex(NULL_PID);
        if (p < 0) {
            return failedWith("\nCannot map another PID.  Maximum number PIDs already in use.");
        }
        // The mask is not written here. The bit is added below to what the free entry holds, which
        // is 0 after freePIDEntry.
        stored = storeEntry(PID, p, std::to_string(pid)) && storeEntryIfKept(RAW_FORWARD_FLAG, p, rclTrue);
    }
    if (stored && d < 0) {
        // If no entry holds exactly this pair, d stays negative and stored becomes false, so
        // neither the stores nor destinationBit get a negative index.
        d = destinationIndex(FREE_ADDRESS, 0);
        stored = d >= 0 && storeEntry(PID_DESTINATION_IP, d, address) &&
                 storeEntry(PID_DESTINATION_PORT, d, std::to_string(port));
    }
    if (stored) {
        // The new bit is added to those already set, so the PID keeps its other destinations: mask
        // 5 with bit 8 becomes 13. Reading the pending mask also keeps bits that were stored
        // without an apply.
        uint16_t mask = entryNumber(DESTINATION_MASK, p, PENDING) | destinationBit(d);
        stored = storeEntry(DESTINATION_MASK, p, std::to_string(mask));
    }
    if (!finishEdit(stored, doApply)) {
        return failedWith("\nError mapping PID.");
    }
    printLine("PID mapped successfully.");
    return 0;
}

int unmappid_command(int pid, const char* ipAddr, int port, bool doApply, LinkCheck link) {
    TableChangeLock change;
    if (!tablePreambleRefreshingFirst(PID_DESTINATION_IP, Refresh::STATUS, link, &change)) {
        return -1;
    }
    std::string address = typedAddress(ipAddr);
    if (!validPID(pid)) {
        return failedWith("\nInvalid PID value specified for unmap pid command.");
    }
    if (address.empty()) {
        printf("\nInvalid IP address destination specified for unmap pid command: %s.\n",
               terminalText(ipAddr != nullptr ? ipAddr : "").c_str());
        return -1;
    }
    // An unmap names a port as a list holds it, 0 included.
    if (!withinRule(PORT_OR_NONE, port)) {
        return failedWith("\nInvalid port destination specified for unmap pid command.");
    }
    int d = destinationIndex(address, port);
    if (d < 0) {
        return failedWith("\nNo destination for the given IP address and port exists.");
    }
    int p = pidIndex(pid);
    uint16_t bit = destinationBit(d);
    // A PID that is not listed gets mask 0, so that no entry is read at a negative index.
    uint16_t mask = p >= 0 ? entryNumber(DESTINATION_MASK, p, CURRENT) : 0;
    // A PID not in the list, an MPE PID and a PID mapped only elsewhere all end with the same
    // message.
    if (p < 0 || !entryFlag(RAW_FORWARD_FLAG, p, CURRENT) || (mask & bit) == 0) {
        return failedWith("\nPID not currently mapped to given destination.");
    }
    // The complement is computed as an int, and the cast brings it back to 16 bits. Mask 13
    // without bit 8 leaves 5.
    uint16_t remaining = mask & static_cast<uint16_t>(~bit);
    // A raw PID without a destination has no further use, so its whole entry is freed when the
    // last bit goes.
    bool stored = remaining == 0 ? freePIDEntry(p) : storeEntry(DESTINATION_MASK, p, std::to_string(remaining));
    bool stillUsed = false;
    int size = listSize(SIZE_PID_LIST);
    for (int i = 0; i < size && !stillUsed; ++i) {
        // Must run after the store above and read pending masks. The current mask of entry p still
        // has the bit, so with current values the destination would always seem to be in use.
        stillUsed = (entryNumber(DESTINATION_MASK, i, PENDING) & bit) != 0;
    }
    // The destination entry is shared by all PIDs that have its bit, so it is freed only when none
    // is left.
    if (stored && !stillUsed) {
        stored = storeEntry(PID_DESTINATION_IP, d, FREE_ADDRESS) && storeEntry(PID_DESTINATION_PORT, d, "0");
    }
    if (!finishEdit(stored, doApply)) {
        return failedWith("\nError: Map entry not removed successfully.");
    }
    printLine("Map entry successfully removed.");
    return 0;
}

int addcam_command(int progNum, bool doApply, LinkCheck link) {
    TableChangeLock change;
    if (!tablePreamble(SIZE_CA_PROGRAM_LIST, Refresh::STATUS, link, &change)) {
        return -1;
    }
    // Asked only after the preamble has succeeded.
    if (!hdev->hasParameter(CA_PROGRAM_NUMBER)) {
        return failedWith("\nError adding program number.  Device does not support CAM functions.");
    }
    if (!validProgramNumber(progNum)) {
        return -1;
    }
    if (camIndex(progNum) >= 0) {
        printf("\nProgram number %d already in CAM list.\n", progNum);
        // Already listed counts as success, so a caller working through several numbers goes on to
        // the next.
        return 0;
    }
    int i = camIndex(0);
    if (i < 0) {
        printf("\nCAM processing list is full.  Program number %d not added.\n", progNum);
        return -1;
    }
    // The store's outcome is passed on rather than tested here, so a failed store and a failed
    // apply share one message.
    if (!finishEdit(storeEntry(CA_PROGRAM_NUMBER, i, std::to_string(progNum)), doApply)) {
        return failedWith("\nError adding program number to CAM processing list.");
    }
    printLine("Program number added to CAM processing list.");
    return 0;
}

int delcam_command(int progNum, bool doApply, LinkCheck link) {
    TableChangeLock change;
    if (!tablePreamble(SIZE_CA_PROGRAM_LIST, Refresh::STATUS, link, &change)) {
        return -1;
    }
    if (!hdev->hasParameter(CA_PROGRAM_NUMBER)) {
        return failedWith("\nError deleting program number.  Device does not support CAM functions.");
    }
    if (!validProgramNumber(progNum)) {
        return -1;
    }
    int i = camIndex(progNum);
    if (i < 0) {
        printf("\nProgram number %d not in CAM list.\n", progNum);
        // Unlike adding a number that is already there, removing one that is missing is a failure.
        return -1;
    }
    // Writing 0 frees the entry where it is; the other entries do not move.
    if (!finishEdit(storeEntry(CA_PROGRAM_NUMBER, i, "0"), doApply)) {
        return failedWith("\nError removing program number from CAM processing list.");
    }
    printLine("Program number removed from CAM processing list.");
    return 0;
}

int addpat_command(int progNum, int pid, bool doApply, LinkCheck link) {
    TableChangeLock change;
    if (!tablePreamble(SIZE_MINI_PAT_LIST, Refresh::STATUS, link, &change) || !validProgramNumber(progNum)) {
        return -1;
    }
    int i = programIndex(progNum);
    if (!validPID(pid)) {
        // The PID is checked before the search result is used, so a bad PID is refused even when
        // the program already has an entry.
        fputs(refusalOf(STORED_PMT_PID_REFUSAL, pid).c_str(), stdout);
        return -1;
    }
    if (i >= 0) {
        printf("\nProgram Association Table already has an entry for program number %d.\n", progNum);
        // The existing entry keeps its PMT PID even if another one was typed. To change it, the
        // entry has to be deleted first.
        return 0;
    }
    i = programIndex(0);
    if (i < 0) {
        return failedWith("\nProgram Association Table is full.  New entry not created.");
    }
    // Both fields are stored before the single finishEdit, so the number and its PMT PID are
    // applied together.
    bool stored = storeEntry(PROGRAM_NUMBER, i, std::to_string(progNum)) && storeEntry(PMT_PID, i, std::to_string(pid));
    if (!finishEdit(stored, doApply)) {
        return failedWith("\nError adding program entry to PAT.");
    }
    printLine("Program entry added to PAT");
    return 0;
}

int delpat_command(int progNum, bool doApply, LinkCheck link) {
    TableChangeLock change;
    if (!tablePreamble(SIZE_MINI_PAT_LIST, Refresh::STATUS, link, &change) || !validProgramNumber(progNum)) {
        return -1;
    }
    int i = programIndex(progNum);
    if (i < 0) {
        printf("\nNo entry in PAT for program number %d.\n", progNum);
        return -1;
    }
    // Program number 0 is what makes the entry free for programIndex(0); the PMT PID is cleared
    // with it so that no old value stays behind.
    if (!finishEdit(storeEntry(PROGRAM_NUMBER, i, "0") && storeEntry(PMT_PID, i, "0"), doApply)) {
        return failedWith("\nError deleting PAT entry.");
    }
    printLine("Program entry deleted from PAT");
    return 0;
}

int showpids_command() {
    if (!tablePreamble(PID, Refresh::READ_BACK, LinkCheck::BY_COMMAND)) {
        return -1;
    }
    // Leaves before the two headings are printed when the receiver counts no PIDs.
    if (hdev->getParameter(PID_COUNT, CURRENT).asShort() <= 0) {
        printLine("\n\tPacket Stream Identifier (PID) list is empty.");
        return 0;
    }
    // Free entries have to be filtered out: freePIDEntry leaves their raw flag at 1, so they would
    // otherwise show up as null PIDs in the raw list.
    auto inUse = [](int i) { return entryNumber(PID, i, CURRENT) != NULL_PID; };
    std::vector<uint16_t> mpe = currentPIDs([&](int i) { return inUse(i) && !entryFlag(RAW_FORWARD_FLAG, i, CURRENT); });
    std::vector<uint16_t> raw = currentPIDs([&](int i) { return inUse(i) && entryFlag(RAW_FORWARD_FLAG, i, CURRENT); });
    std::string text = "\n\tMPE PIDs being processed:" + pidColumns(mpe) + "\n";
    text += "\n\tPIDs being forwarded raw:" + pidColumns(raw) + "\n";
    fputs(text.c_str(), stdout);
    return 0;
}

int showmap_command() {
    if (!tablePreamble(PID_DESTINATION_IP, Refresh::STATUS, LinkCheck::BY_COMMAND)) {
        return -1;
    }
    printLine("\n\t   Destination\t\t\t\tPIDs\n");
    int size = listSize(SIZE_DESTINATION_LIST);
    for (int d = 0; d < size; ++d) {
        // Port 0 marks a free entry, which gets no line.
        if (entryNumber(PID_DESTINATION_PORT, d, CURRENT) == 0) {
            continue;
        }
        std::string line = formatted("\t%-22s", currentDestinationText(PID_DESTINATION_IP, PID_DESTINATION_PORT, d).c_str());
        // Goes from destination to PIDs through the bit, since the destination entry itself holds
        // no PIDs.
        std::vector<uint16_t> pids = pidsForwardedTo(destinationBit(d));
        for (size_t k = 0; k < pids.size(); ++k) {
            // Nine PIDs give seven on the first line and two on the next, which is indented to
            // stay in the PID column.
            if (k > 0 && k % PIDS_PER_MAP_LINE == 0) {
                line += "\n\t\t\t";
            }
            line += formatted("%4d\t", pids[k]);
        }
        printLine(line);
    }
    return 0;
}

int showcam_command() {
    // The preamble and the refresh are separate steps here, so a device without CAM support is
    // turned away before anything is refreshed.
    if (!commandPreamble(SIZE_CA_PROGRAM_LIST)) {
        return -1;
    }
    if (!hdev->hasParameter(CA_PROGRAM_NUMBER)) {
        return failedWith("\nDevice does not support CAM functions.");
    }
    if (!refreshed(Refresh::STATUS)) {
        return -1;
    }
    printLine("\nConditional Access Module\n");
    printf("    CAM Card Status: %s\n\n", hdev->getParameter(CAM_STATUS, CURRENT).asString().c_str());
    // The cast reads the short as unsigned, so a stored -1 prints as 65535 and not as a negative
    // interval.
    printf("    Watchdog Interval: %d seconds\n\n",
           static_cast<uint16_t>(hdev->getParameter(CAM_WATCHDOG_INTERVAL, CURRENT).asShort()));
    printLine("    CA Processed\tStatus");
    printLine("      Programs\n");
    // The callback gets the entry as well as the number, because the status is stored under the
    // same index.
    printByNumber(SIZE_CA_PROGRAM_LIST, CA_PROGRAM_NUMBER, [](uint16_t number, int entry) {
        return formatted("\t%4d\t\t%s\n", number, entryText(CA_PROGRAM_STATUS, entry, CURRENT).c_str());
    });
    printf("\n");
    return 0;
}

int showpat_command() {
    if (!tablePreamble(SIZE_MINI_PAT_LIST, Refresh::STATUS_AND_READ, LinkCheck::BY_COMMAND)) {
        return -1;
    }
    printLine("\nProgram Association Table Contents:\n");
    printLine("\tProgram\t\t  PMT PID");
    // Rows come in order of program number, not of table position; the entry index fetches the PMT
    // PID that belongs to each.
    printByNumber(SIZE_MINI_PAT_LIST, PROGRAM_NUMBER, [](uint16_t number, int entry) {
        return formatted("\t   %d\t\t   %d\n", number, entryNumber(PMT_PID, entry, CURRENT));
    });
    return 0;
}
