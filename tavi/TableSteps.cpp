/*
 * Gives the table commands their common stages: a preamble that stops at the first failed test,
 * reads and lookups over the receiver model's lists, and stores that end in an apply or a discard.
 * A command passes the preamble first, finds an index, stores entries at it and hands the combined
 * result to finishEdit. State lives in the shared hdev, which keeps a pending and a current set of
 * values: lookups by number or destination scan the pending set, while the forwarding reports read
 * the current one.
 */
#include "TableSteps.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "CommandPreamble.h"
#include "LoginCommands.h"
#include "ValueRules.h"
#include "WireFormat.h"

namespace {

const int MASK_BITS = 16;
// Destination 0 has the highest bit of the mask, so masks read from left to right in list order.
const uint16_t FIRST_DESTINATION_BIT = 0x8000;

// ALL_PARAMETERS stands for no particular need and passes without asking the model.
bool modelHas(ReceiverParameter needed) {
    if (needed == ALL_PARAMETERS || hdev->hasParameter(needed)) {
        return true;
    }
    printf("\nCommand not available for this receiver model.\n");
    return false;
}

// The login test, then the change's lock where the command holds it itself.
bool loggedInAndLocked(LinkCheck link, TableChangeLock* change) {
    // The order matters: without a login the lock is not tried, and under BY_CALLER it is not
    // taken a second time, because the caller already holds it.
    return checkLoggedIn() && (change == nullptr || link == LinkCheck::BY_CALLER || change->take());
}

}  // namespace

bool refreshed(Refresh refresh) {
    bool answered = true;
    if (refresh != Refresh::READ_BACK) {
        answered = hdev->getStatus();
        hdev->updateStatus();
    }
    // READ_BACK sends no getStatus, so answered is still true here and the list read alone
    // decides. After a failed getStatus the lists are not read at all, which spares a silent
    // receiver a second wait.
    if (answered && refresh != Refresh::STATUS) {
        if (refresh == Refresh::READ_BACK) {
            hdev->updateStatus();
        }
        answered = hdev->readCurrentSettings();
    }
    return answered || reportNotResponding();
}

bool tablePreamble(ReceiverParameter needed, Refresh refresh, LinkCheck link, TableChangeLock* change) {
    if (!loggedInAndLocked(link, change)) {
        return false;
    }
    if (link == LinkCheck::BY_COMMAND && !checkLink()) {
        return false;
    }
    if (!modelHas(needed)) {
        return false;
    }
    return link == LinkCheck::BY_CALLER || refreshed(refresh);
}

bool tablePreambleRefreshingFirst(ReceiverParameter needed, Refresh refresh, LinkCheck link,
                                  TableChangeLock* change) {
    if (!loggedInAndLocked(link, change)) {
        return false;
    }
    // Here the refresh comes before modelHas, so the model is judged by what the receiver has just
    // answered.
    if (link == LinkCheck::BY_COMMAND && (!checkLink() || !refreshed(refresh))) {
        return false;
    }
    return modelHas(needed);
}

int listSize(ReceiverParameter sizeParameter) {
    if (!hdev->hasParameter(sizeParameter)) {
        return 0;
    }
    int size = hdev->getParameter(sizeParameter, CURRENT).asShort();
    // A negative size counts as an empty list, so loops bounded by it do not run.
    return size > 0 ? size : 0;
}

uint16_t entryNumber(ReceiverParameter p, int index, ParameterSet set) {
    // The cast undoes the sign of a 16-bit value: a stored 40000 read as -25536 becomes 40000
    // again.
    return static_cast<uint16_t>(hdev->getIndexedParameter(p, index, set).asShort());
}

bool entryFlag(ReceiverParameter p, int index, ParameterSet set) {
    return hdev->getIndexedParameter(p, index, set).asFlag();
}

std::string entryText(ReceiverParameter p, int index, ParameterSet set) {
    return hdev->getIndexedParameter(p, index, set).asString();
}

int firstEntryHolding(ReceiverParameter sizeParameter, ReceiverParameter p, int number) {
    int size = listSize(sizeParameter);
    for (int i = 0; i < size; ++i) {
        // Entries read as 0 to 65535, so a negative number matches nothing, and 0 finds the first
        // entry holding zero.
        if (entryNumber(p, i, PENDING) == number) {
            return i;
        }
    }
    return -1;
}

int firstDestination(ReceiverParameter sizeParameter, ReceiverParameter ipParameter, ReceiverParameter portParameter,
                     const std::string& ip, int port) {
    int size = listSize(sizeParameter);
    for (int i = 0; i < size; ++i) {
        if (entryNumber(portParameter, i, PENDING) == port && (port == 0 || entryText(ipParameter, i, PENDING) == ip)) {
            return i;
        }
    }
    return -1;
}

uint16_t destinationBit(int d) {
    // Destination 0 gives 0x8000, 3 gives 0x1000 and 15 gives 0x0001. From 16 on the result is 0,
    // which matches no mask when ANDed.
    return d >= 0 && d < MASK_BITS ? static_cast<uint16_t>(FIRST_DESTINATION_BIT >> d) : 0;
}

std::vector<uint16_t> pidsForwardedTo(uint16_t bit) {
    std::vector<uint16_t> pids;
    int size = listSize(SIZE_PID_LIST);
    for (int i = 0; i < size; ++i) {
        if ((entryNumber(DESTINATION_MASK, i, CURRENT) & bit) != 0) {
            pids.push_back(entryNumber(PID, i, CURRENT));
        }
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::string currentDestinationText(ReceiverParameter ipParameter, ReceiverParameter portParameter, int d) {
    return entryText(ipParameter, d, CURRENT) + ":" + std::to_string(entryNumber(portParameter, d, CURRENT));
}

bool storeEntry(ReceiverParameter p, int index, const std::string& text) {
    return hdev->setIndexedParameter(p, index, text);
}

bool storeEntryIfKept(ReceiverParameter p, int index, const std::string& text) {
    return !hdev->hasParameter(p) || storeEntry(p, index, text);
}

void discardEdits() {
    hdev->cancel();
}

bool finishEdit(bool stored, bool doApply) {
    // Without doApply the stores stay pending for the caller's own apply. A failed store skips the
    // apply, so a half-stored edit is not sent.
    if (stored && (!doApply || hdev->apply(ALL_PARAMETERS))) {
        return true;
    }
    discardEdits();
    return false;
}

std::string typedAddress(const char* text) {
    // A null or invalid text gives the empty string, which callers test as the refusal. Comparing
    // in canonical form lets a differently typed address match the stored one.
    return text != nullptr && validIP(text) ? canonicalAddress(text) : std::string();
}

bool validProgramNumber(int progNum) {
    if (withinRule(STORED_PROGRAM_NUMBER, progNum)) {
        return true;
    }
    fputs(refusalOf(STORED_PROGRAM_NUMBER_REFUSAL, progNum).c_str(), stdout);
    return false;
}

std::string formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // The first vsnprintf, which only measures, uses up its argument list, so the second needs
    // this copy.
    va_copy(again, arguments);
    int length = vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0) {
        // One byte more than the length, for the terminator that vsnprintf writes; assign then
        // leaves it out of the string.
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}
