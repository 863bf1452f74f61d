#ifndef TABLESTEPS_H
#define TABLESTEPS_H

// The steps the table commands share: their preamble with its refresh, list entries read as
// the unsigned 16-bit numbers they are, and the discard of a failed edit.

#include <cstdint>
#include <string>
#include <vector>

#include "ReceiverParameter.h"
#include "TableChangeLock.h"
#include "TableCommands.h"

enum class Refresh {
    STATUS,           // getStatus, then updateStatus
    READ_BACK,        // updateStatus, then the model's list read-back
    STATUS_AND_READ,  // both
};

// Login test, link test, the model test for `needed`, then the refresh; the link test and
// the refresh only when the command tests the link itself. A refresh that gets no answer ends
// the command as a failed link does: old lists are never edited or shown as the receiver's.
// A command that changes a table gives its lock, taken after the login test where the command
// tests the link itself (otherwise its caller holds it), so that nothing is sent without it.
bool tablePreamble(ReceiverParameter needed, Refresh refresh, LinkCheck link, TableChangeLock* change = nullptr);
// The same with the refresh before the model test.
bool tablePreambleRefreshingFirst(ReceiverParameter needed, Refresh refresh, LinkCheck link,
                                  TableChangeLock* change = nullptr);
// The refresh alone, with its failure text.
bool refreshed(Refresh refresh);

// A list's size from the current copy; 0 when the model lacks the list.
int listSize(ReceiverParameter sizeParameter);
uint16_t entryNumber(ReceiverParameter p, int index, ParameterSet set);
bool entryFlag(ReceiverParameter p, int index, ParameterSet set);
std::string entryText(ReceiverParameter p, int index, ParameterSet set);
// The first index below the list size whose entry of p reads `number`, or -1.
int firstEntryHolding(ReceiverParameter sizeParameter, ReceiverParameter p, int number);
// The first destination entry of a list (its address and port parameters) whose pending port
// is `port` and, unless port is 0, whose pending address text is `ip`; -1 when none.
int firstDestination(ReceiverParameter sizeParameter, ReceiverParameter ipParameter, ReceiverParameter portParameter,
                     const std::string& ip, int port);
// The mask bit of destination d (0 for one no mask can address).
uint16_t destinationBit(int d);
// The current PIDs of the PID-list entries whose current mask has the bit, ascending.
std::vector<uint16_t> pidsForwardedTo(uint16_t bit);
// "address:port" of destination d's current entry.
std::string currentDestinationText(ReceiverParameter ipParameter, ReceiverParameter portParameter, int d);

// Stores the entry; false when the model refused it.
bool storeEntry(ReceiverParameter p, int index, const std::string& text);
// Stores the entry only where the model keeps p; true where it does not.
bool storeEntryIfKept(ReceiverParameter p, int index, const std::string& text);
// A failed edit leaves nothing pending that a later apply would send.
void discardEdits();
// The apply that ends an edit with doApply; a failed one discards the edit.
bool finishEdit(bool stored, bool doApply);

// An address as typed, in the form the lists keep; "" when it is not a valid one.
std::string typedAddress(const char* text);
// A program number an editing command may store; prints why not otherwise.
bool validProgramNumber(int progNum);
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
