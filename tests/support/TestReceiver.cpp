/*
 * Keeps a receiver's settings in memory and scripts its answers, so that the code of Receiver runs
 * against chosen data. The attribute words given to the constructor decide which parameters exist
 * and which of them get lists. Writes go to pending copies and mark them dirty, while reads prefer
 * a set pending copy and fall back to the current one. Status and poll calls answer from public
 * fields that a test fills beforehand, and several calls leave a count or a log to check
 * afterwards.
 */
#include "support/TestReceiver.h"

#include <algorithm>
#include <cstring>

// The masks are filled before the lists are made. Virtual calls in a constructor reach this
// class's own versions, so an override in a class derived from this one does not run here.
TestReceiver::TestReceiver(std::vector<Word> words, int listSize) : m_words(std::move(words)), m_listSize(listSize) {
    initAttributes();
    setFixedParameters(nullptr);
    createIndexedParameters();
}

TestReceiver::~TestReceiver() = default;

namespace {

std::unique_ptr<ParameterValue> newEntry(ReceiverParameter p, uint16_t word) {
    if (word & PARAM_ENUMERATED) {
        return std::make_unique<EnumeratedReceiverParameter>(p);
    }
    return std::make_unique<ParameterValue>();
}

}  // namespace

// Parameters without a word get mask 0. If a parameter is given twice, its last word wins.
void TestReceiver::initAttributes() {
    std::fill(parameterMask, parameterMask + MAX_RECEIVER_PARAM, 0);
    for (const Word& w : m_words) {
        parameterMask[w.first] = w.second;
    }
    Receiver::initAttributes();
}

bool TestReceiver::setFixedParameters(unsigned char*) {
    return true;
}

// The three vectors grow together, so an index that is valid in one is valid in all; list() relies
// on this and checks only the size of current.
void TestReceiver::addEntry(List& l, ReceiverParameter p, uint16_t word) {
    l.current.push_back(newEntry(p, word));
    l.pending.push_back(newEntry(p, word));
    l.dirty.push_back(false);
}

// A parameter given twice as indexed gets its entries twice: with a list size of 32 it ends with
// 64. A size of 0 leaves an empty list, in which every index is out of range.
bool TestReceiver::createIndexedParameters() {
    for (const Word& w : m_words) {
        if (w.second & PARAM_INDEXED) {
            List& l = m_lists[w.first];
            for (int i = 0; i < m_listSize; ++i) {
                addEntry(l, w.first, w.second);
            }
        }
    }
    return true;
}

// Looks up with find, so asking for an unknown parameter does not create a list. With 32 entries,
// index 31 gives the list, while 32 and -1 give null.
const TestReceiver::List* TestReceiver::list(ReceiverParameter p, int index) const {
    auto found = m_lists.find(p);
    if (found == m_lists.end() || index < 0 || static_cast<size_t>(index) >= found->second.current.size()) {
        return nullptr;
    }
    return &found->second;
}

TestReceiver::List* TestReceiver::list(ReceiverParameter p, int index) {
    // Casting const away is sound because this overload is called only on a non-const object.
    return const_cast<List*>(static_cast<const TestReceiver*>(this)->list(p, index));
}

std::string TestReceiver::pendingText(ReceiverParameter p) const {
    const ParameterValue* pending = pendingParameters[p];
    return pending != nullptr && pending->isSet() ? pending->getM_value() : "<unset>";
}

// Leaves the pending copy and the dirty mark alone, and ignores an index past the end.
void TestReceiver::setCurrentEntry(ReceiverParameter p, int index, const std::string& text) {
    if (List* l = list(p, index)) {
        l->current[static_cast<size_t>(index)]->setM_value(text);
    }
}

// Replaces the whole list, so dirty marks are dropped and references to its old entries become
// invalid. The kind of entry follows the parameter's mask; one without a word gets plain entries.
void TestReceiver::setList(ReceiverParameter p, const std::vector<std::string>& entries) {
    List& l = m_lists[p];
    l = List();
    for (const std::string& text : entries) {
        addEntry(l, p, parameterMask[p]);
        l.current.back()->setM_value(text);
        l.pending.back()->setM_value(text);
    }
}

std::string TestReceiver::pendingEntry(ReceiverParameter p, int index) const {
    const List* l = list(p, index);
    if (l == nullptr || !l->pending[static_cast<size_t>(index)]->isSet()) {
        return "<unset>";
    }
    return l->pending[static_cast<size_t>(index)]->getM_value();
}

bool TestReceiver::listsDirty() const {
    for (const auto& entry : m_lists) {
        for (bool dirty : entry.second.dirty) {
            if (dirty) {
                return true;
            }
        }
    }
    return false;
}

// CA_PROGRAM_STATUS is taken first and stored under whatever index is given, without a list or a
// writeable check. For the others a refused write changes nothing, and an accepted one marks both
// the entry and the parameter dirty.
bool TestReceiver::setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) {
    if (ParameterName == CA_PROGRAM_STATUS) {
        caProgramStates[index] = ParameterValue;
        return true;
    }
    List* l = list(ParameterName, index);
    if (l == nullptr || !parameterWriteable(ParameterName)) {
        return false;
    }
    l->pending[static_cast<size_t>(index)]->setM_value(ParameterValue);
    l->dirty[static_cast<size_t>(index)] = true;
    dirtyFlags[ParameterName] = true;
    return true;
}

// Asking for PENDING yields the current entry while the pending one is unset. The result refers to
// the stored entry itself, or to nullParameter if there is none.
const ParameterValue& TestReceiver::getIndexedParameter(ReceiverParameter ParameterName, int index,
                                                        ParameterSet parameter_set) {
    List* l = list(ParameterName, index);
    if (l == nullptr) {
        return nullParameter;
    }
    const ParameterValue& pending = *l->pending[static_cast<size_t>(index)];
    if (parameter_set == PENDING && pending.isSet()) {
        return pending;
    }
    return *l->current[static_cast<size_t>(index)];
}

void TestReceiver::cancelIndexedParameters() {
    ++cancelIndexedCalls;
    restorePendingEntries();
}

void TestReceiver::restorePendingEntries() {
    for (auto& entry : m_lists) {
        List& l = entry.second;
        for (size_t i = 0; i < l.current.size(); ++i) {
            l.pending[i]->setM_value(l.current[i]->getM_value());
            // The set mark is copied after the text, so an entry whose current copy was never read
            // ends up unset whatever storing the text did to its mark.
            l.pending[i]->setM_isSet(l.current[i]->isSet());
            l.dirty[i] = false;
        }
    }
}

// Changes pending copies only and leaves the entries' dirty marks as they were. For VPROGRAM_PID
// it reaches just the index pairs already stored, since that map has no entries made in advance.
void TestReceiver::clearIndexedParameters() {
    for (auto& entry : m_lists) {
        auto cleared = clearedTexts.find(entry.first);
        for (auto& pending : entry.second.pending) {
            pending->setM_value(cleared != clearedTexts.end() ? cleared->second : "0");
        }
    }
    for (auto& pid : m_programPIDs) {
        pid.second.second.setM_value("8191");
    }
}

void TestReceiver::setCurrentDblEntry(int index1, int index2, const std::string& text) {
    m_programPIDs[{index1, index2}].first.setM_value(text);
}

// A pair exists only once one of the two setters has stored it; before that the answer is
// nullParameter.
const ParameterValue& TestReceiver::getDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                                           ParameterSet parameter_set) {
    auto found = m_programPIDs.find({index1, index2});
    if (ParameterName != VPROGRAM_PID || !hasParameter(VPROGRAM_PID) || found == m_programPIDs.end()) {
        return nullParameter;
    }
    const ParameterValue& pending = found->second.second;
    return parameter_set == PENDING && pending.isSet() ? pending : found->second.first;
}

// The first index is bounded by the constructor's list size, which setList does not change. With
// the default of 32, pair 31, 7 is accepted, while 32, 0 and 0, 8 are refused.
bool TestReceiver::setDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                          std::string ParamValue) {
    if (ParameterName != VPROGRAM_PID || !hasParameter(VPROGRAM_PID) || index1 < 0 || index1 >= m_listSize ||
        index2 < 0 || index2 >= PIDS_PER_PROGRAM) {
        return false;
    }
    m_programPIDs[{index1, index2}].second.setM_value(ParamValue);
    dirtyFlags[VPROGRAM_PID] = true;
    return true;
}

bool TestReceiver::connected(int) {
    return false;
}

bool TestReceiver::apply(ReceiverParameter) {
    return false;
}

void TestReceiver::clear(bool clear_network) {
    ++clearCalls;
    for (const Word& w : m_words) {
        const bool network = w.first == RECEIVER_IP || w.first == SUBNET_MASK || w.first == DEFAULT_GATEWAY_IP;
        // Indexed parameters are left to clearIndexedParameters below. With clear_network false,
        // RECEIVER_IP is skipped, while a parameter outside the three network ones is still set to
        // "0".
        if (!(w.second & PARAM_INDEXED) && (clear_network || !network)) {
            setParameter(w.first, "0");
        }
    }
    clearIndexedParameters();
}

bool TestReceiver::reset() {
    return false;
}

bool TestReceiver::readCurrentSettings() {
    return false;
}

bool TestReceiver::changePassword(char*, unsigned char*) {
    return false;
}

bool TestReceiver::getCAMProductInfo() {
    ++camProductInfoCalls;
    // The count is raised before the hook runs, so the hook already sees this call in it.
    if (onCamProductInfo) {
        onCamProductInfo();
    }
    return true;
}

bool TestReceiver::getMMIMenu() {
    return false;
}

bool TestReceiver::closeMMI() {
    return false;
}

bool TestReceiver::getMMIMessage() {
    return false;
}

bool TestReceiver::sendMMIMenuOption(int) {
    return false;
}

bool TestReceiver::sendMMIListOption(int) {
    return false;
}

bool TestReceiver::sendMMICancel() {
    return false;
}

bool TestReceiver::sendMMIAnswer(std::string) {
    return false;
}

// The timeout is logged even when the poll fails. A reply longer than STATUS_PACKET_SIZE is cut to
// fit, and a shorter one leaves the rest of the packet unchanged.
bool TestReceiver::pollStatus(unsigned char* packet, int timeout) {
    pollTimeouts.push_back(timeout);
    if (pollAnswer) {
        memcpy(packet, pollReply.data(), std::min(pollReply.size(), static_cast<size_t>(STATUS_PACKET_SIZE)));
    }
    return pollAnswer;
}

// Logs rejected senders too; the buffer is read only when the sender matches.
bool TestReceiver::checkStatusPacket(std::string ip, unsigned char* buffer) {
    checkedSenders.push_back(ip);
    return ip == statusSender && buffer[0] == statusMark;
}

std::string TestReceiver::fixedParamFromStatus(ReceiverParameter, unsigned char*) {
    return std::string();
}

std::string TestReceiver::dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) {
    // Calling an empty std::function would throw, so a test without a decoder gets an empty text.
    return decoder ? decoder(p, buffer, index) : std::string();
}

int TestReceiver::numConfigPorts() {
    return static_cast<int>(currentPorts.size());
}

// The pending list replaces the current one as a whole, never port by port: with current 5000,
// 5001 and pending 6000, PENDING index 1 gives 0, not 5001. numConfigPorts counts the current list
// whichever set is asked for.
uint16_t TestReceiver::configPort(int i, ParameterSet parameter_set) {
    const std::vector<uint16_t>& ports = parameter_set == PENDING && !pendingPorts.empty() ? pendingPorts : currentPorts;
    return i >= 0 && static_cast<size_t>(i) < ports.size() ? ports[static_cast<size_t>(i)] : 0;
}
