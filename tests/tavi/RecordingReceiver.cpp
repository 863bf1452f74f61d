/*
 * Plays the receiver in command tests: it logs the calls that read, store, cancel and send,
 * answers as the test has set it to, and leaves the storing itself to TestReceiver. Stored values
 * stay pending and marked dirty until apply gathers them into one list of name=value texts. If the
 * test lets the apply succeed, the pending values become current and the marks are cleared;
 * otherwise both stay until they are cancelled.
 */
#include "tavi/RecordingReceiver.h"

#include <cstdio>
#include <utility>

#include "ValueNames.h"

namespace {

// A port nothing listens on; connecting a UDP socket to it sends nothing.
const uint16_t UNUSED_PORT = 9;

std::string name(ReceiverParameter p) {
    return parameterName(p);
}

}  // namespace

RecordingReceiver::RecordingReceiver(std::vector<Word> words) : TestReceiver(std::move(words), 0) {
    // ALL_PARAMETERS means that none has been found yet, so the loop ends at the first present
    // parameter in enum order.
    for (int i = 0; i < MAX_RECEIVER_PARAM && m_firstPresent == ALL_PARAMETERS; ++i) {
        if (hasParameter(static_cast<ReceiverParameter>(i))) {
            m_firstPresent = static_cast<ReceiverParameter>(i);
        }
    }
}

RecordingReceiver::~RecordingReceiver() = default;

void RecordingReceiver::record(const std::string& event) {
    log.push_back(event);
    if (echoEvents) {
        // Goes to standard output, so a test can check the order of events against the command's
        // own text.
        printf("<%s>", event.c_str());
    }
}

bool RecordingReceiver::connected(int) {
    ++connectedCalls;
    return linkUp;
}

bool RecordingReceiver::reset() {
    return resetAnswer;
}

bool RecordingReceiver::setParameter(ReceiverParameter ParameterName, std::string ParamValue) {
    bool stored = TestReceiver::setParameter(ParameterName, ParamValue);
    record(stored ? "set " + name(ParameterName) + "=" + ParamValue : "refused " + name(ParameterName));
    return stored;
}

bool RecordingReceiver::cancelParameter(ReceiverParameter ParameterName) {
    record("cancel " + name(ParameterName));
    return TestReceiver::cancelParameter(ParameterName);
}

bool RecordingReceiver::getStatus() {
    record("getStatus");
    return statusAnswer;
}

std::string RecordingReceiver::dynamicParamFromStatus(ReceiverParameter p, unsigned char*, int index) {
    // updateStatus walks the present parameters in order; the first one marks a pass.
    if (p == m_firstPresent) {
        record("updateStatus");
    }
    // A status list keeps what the test set.
    if (const List* entries = list(p, index)) {
        return entries->current[static_cast<size_t>(index)]->getM_value();
    }
    auto found = statusTexts.find(p);
    // A parameter for which the test set no text reads as empty.
    return found == statusTexts.end() ? std::string() : found->second;
}

// The argument is ignored: whatever is dirty is sent.
bool RecordingReceiver::apply(ReceiverParameter) {
    record("apply");
    // A list store marks its parameter dirty too; its entries are sent one by one below.
    std::vector<std::string> sent;
    for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
        ReceiverParameter p = static_cast<ReceiverParameter>(i);
        if (dirtyFlags[p] && !parameterIsIndexed(p)) {
            sent.push_back(name(p) + "=" + pendingParameters[p]->getM_value());
        }
    }
    for (const auto& entries : lists()) {
        for (size_t i = 0; i < entries.second.dirty.size(); ++i) {
            if (entries.second.dirty[i]) {
                sent.push_back(name(entries.first) + "[" + std::to_string(i) + "]=" +
                               entries.second.pending[i]->getM_value());
            }
        }
    }
    // Kept before the answer is looked at, so a failed apply still shows what it tried to send.
    // With nothing dirty an empty list is added.
    applied.push_back(sent);
    if (!applyAnswer) {
        return false;
    }
    // Acknowledged: what was sent becomes current, as a model records it.
    for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
        ReceiverParameter p = static_cast<ReceiverParameter>(i);
        if (dirtyFlags[p] && !parameterIsIndexed(p)) {
            setCurrentParameter(p, pendingParameters[p]->getM_value(), 0);
        }
        // Outside the condition, so that a list parameter's own mark is cleared too; its entries
        // have separate marks, cleared below.
        dirtyFlags[p] = false;
    }
    for (auto& entries : lists()) {
        for (size_t i = 0; i < entries.second.dirty.size(); ++i) {
            if (entries.second.dirty[i]) {
                entries.second.current[i]->setM_value(entries.second.pending[i]->getM_value());
                entries.second.dirty[i] = false;
            }
        }
    }
    return true;
}

bool RecordingReceiver::readCurrentSettings() {
    record("readCurrentSettings");
    if (readBackAnswer) {
        restorePendingEntries();
    }
    return readBackAnswer;
}

int RecordingReceiver::numConfigPorts() {
    // One port gives the reconnect something to try and fail on; with none there is nothing to
    // try.
    return reconnectFails ? 1 : 0;
}

uint16_t RecordingReceiver::configPort(int, ParameterSet) {
    return UNUSED_PORT;
}

void RecordingReceiver::cancelIndexedParameters() {
    record("cancel lists");
    TestReceiver::cancelIndexedParameters();
}

bool RecordingReceiver::setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) {
    const std::string entry = name(ParameterName) + "[" + std::to_string(index) + "]";
    // Either there is no such list entry, or the test has named the parameter in refusedLists.
    const bool refused = list(ParameterName, index) == nullptr || refusedLists.count(ParameterName) != 0;
    // A status list entry is the receiver's to report: current at once, nothing to send.
    if (!refused && !parameterWriteable(ParameterName)) {
        // Returns without logging, so the "set" events show only values that are waiting to be
        // sent.
        setCurrentEntry(ParameterName, index, ParameterValue);
        return true;
    }
    // A refused entry does not reach TestReceiver, so nothing is left pending for it.
    if (refused || !TestReceiver::setIndexedParameter(ParameterName, index, ParameterValue)) {
        record("refused " + entry);
        return false;
    }
    record("set " + entry + "=" + ParameterValue);
    return true;
}
