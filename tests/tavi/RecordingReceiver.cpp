#include "tavi/RecordingReceiver.h"

#include <algorithm>
#include <cstdio>

#include "ValueNames.h"

namespace {

// A port nothing listens on; connecting a UDP socket to it sends nothing.
const uint16_t UNUSED_PORT = 9;

std::string name(ReceiverParameter p) {
    return parameterName(p);
}

}  // namespace

RecordingReceiver::RecordingReceiver(std::vector<Word> words) : m_words(std::move(words)) {
    for (const Word& w : m_words) {
        if (w.second != 0 && (m_firstPresent == ALL_PARAMETERS || w.first < m_firstPresent)) {
            m_firstPresent = w.first;
        }
    }
    initAttributes();
    setFixedParameters(nullptr);
    createIndexedParameters();
}

RecordingReceiver::~RecordingReceiver() = default;

void RecordingReceiver::initAttributes() {
    std::fill(parameterMask, parameterMask + MAX_RECEIVER_PARAM, 0);
    for (const Word& w : m_words) {
        parameterMask[w.first] = w.second;
    }
    Receiver::initAttributes();
}

void RecordingReceiver::setCurrent(ReceiverParameter p, const std::string& text) {
    setCurrentParameter(p, text, 0);
}

std::string RecordingReceiver::pendingText(ReceiverParameter p) const {
    const ParameterValue* pending = pendingParameters[p];
    return pending != nullptr && pending->isSet() ? pending->getM_value() : "<unset>";
}

void RecordingReceiver::record(const std::string& event) {
    log.push_back(event);
    if (echoEvents) {
        printf("<%s>", event.c_str());
    }
}

bool RecordingReceiver::connected(int) {
    ++connectedCalls;
    return linkUp;
}

bool RecordingReceiver::setParameter(ReceiverParameter ParameterName, std::string ParamValue) {
    bool stored = Receiver::setParameter(ParameterName, ParamValue);
    record(stored ? "set " + name(ParameterName) + "=" + ParamValue : "refused " + name(ParameterName));
    return stored;
}

bool RecordingReceiver::cancelParameter(ReceiverParameter ParameterName) {
    record("cancel " + name(ParameterName));
    return Receiver::cancelParameter(ParameterName);
}

bool RecordingReceiver::getStatus() {
    record("getStatus");
    return statusAnswer;
}

void RecordingReceiver::setList(ReceiverParameter p, const std::vector<std::string>& entries) {
    ListEntries& entriesOfP = m_lists[p];
    entriesOfP.current.assign(entries.size(), ParameterValue());
    for (size_t i = 0; i < entries.size(); ++i) {
        entriesOfP.current[i].setM_value(entries[i]);
    }
    entriesOfP.pending = entriesOfP.current;
    entriesOfP.dirty.assign(entries.size(), false);
}

std::string RecordingReceiver::pendingEntry(ReceiverParameter p, int index) const {
    auto found = m_lists.find(p);
    if (found == m_lists.end() || index < 0 || index >= static_cast<int>(found->second.pending.size()) ||
        !found->second.pending[index].isSet()) {
        return "<unset>";
    }
    return found->second.pending[index].getM_value();
}

bool RecordingReceiver::listsDirty() const {
    for (const auto& entries : m_lists) {
        for (bool dirty : entries.second.dirty) {
            if (dirty) {
                return true;
            }
        }
    }
    return false;
}

RecordingReceiver::ListEntries* RecordingReceiver::list(ReceiverParameter p, int index) {
    auto found = m_lists.find(p);
    if (found == m_lists.end() || index < 0 || index >= static_cast<int>(found->second.current.size())) {
        return nullptr;
    }
    return &found->second;
}

std::string RecordingReceiver::dynamicParamFromStatus(ReceiverParameter p, unsigned char*, int index) {
    // updateStatus walks the present parameters in order; the first one marks a pass.
    if (p == m_firstPresent) {
        record("updateStatus");
    }
    // A status list keeps what the test set.
    if (ListEntries* entries = list(p, index)) {
        return entries->current[index].getM_value();
    }
    auto found = statusTexts.find(p);
    return found == statusTexts.end() ? std::string() : found->second;
}

bool RecordingReceiver::apply(ReceiverParameter) {
    record("apply");
    std::vector<std::string> sent;
    for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
        ReceiverParameter p = static_cast<ReceiverParameter>(i);
        if (dirtyFlags[p]) {
            sent.push_back(name(p) + "=" + pendingParameters[p]->getM_value());
        }
    }
    for (const auto& entries : m_lists) {
        for (size_t i = 0; i < entries.second.dirty.size(); ++i) {
            if (entries.second.dirty[i]) {
                sent.push_back(name(entries.first) + "[" + std::to_string(i) + "]=" +
                               entries.second.pending[i].getM_value());
            }
        }
    }
    applied.push_back(sent);
    if (!applyAnswer) {
        return false;
    }
    // Acknowledged: what was sent becomes current, as a model records it.
    for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
        ReceiverParameter p = static_cast<ReceiverParameter>(i);
        if (dirtyFlags[p]) {
            setCurrentParameter(p, pendingParameters[p]->getM_value(), 0);
            dirtyFlags[p] = false;
        }
    }
    for (auto& entries : m_lists) {
        for (size_t i = 0; i < entries.second.dirty.size(); ++i) {
            if (entries.second.dirty[i]) {
                entries.second.current[i] = entries.second.pending[i];
                entries.second.dirty[i] = false;
            }
        }
    }
    return true;
}

bool RecordingReceiver::readCurrentSettings() {
    record("readCurrentSettings");
    if (readBackAnswer) {
        for (auto& entries : m_lists) {
            entries.second.pending = entries.second.current;
            entries.second.dirty.assign(entries.second.dirty.size(), false);
        }
    }
    return readBackAnswer;
}

int RecordingReceiver::numConfigPorts() {
    return reconnectFails ? 1 : 0;
}

uint16_t RecordingReceiver::configPort(int, ParameterSet) {
    return UNUSED_PORT;
}

bool RecordingReceiver::setFixedParameters(unsigned char*) {
    return true;
}

bool RecordingReceiver::createIndexedParameters() {
    return true;
}

void RecordingReceiver::cancelIndexedParameters() {
    record("cancel lists");
    for (auto& entries : m_lists) {
        entries.second.pending = entries.second.current;
        entries.second.dirty.assign(entries.second.dirty.size(), false);
    }
}

void RecordingReceiver::clearIndexedParameters() {}

bool RecordingReceiver::checkStatusPacket(std::string, unsigned char*) {
    return false;
}

std::string RecordingReceiver::fixedParamFromStatus(ReceiverParameter, unsigned char*) {
    return std::string();
}

bool RecordingReceiver::setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) {
    std::string entry = name(ParameterName) + "[" + std::to_string(index) + "]";
    ListEntries* entries = list(ParameterName, index);
    if (entries == nullptr || refusedLists.count(ParameterName) != 0) {
        record("refused " + entry);
        return false;
    }
    // A status list entry is the receiver's to report: current at once, nothing to send.
    if (!parameterWriteable(ParameterName)) {
        entries->current[index].setM_value(ParameterValue);
        return true;
    }
    entries->pending[index].setM_value(ParameterValue);
    entries->dirty[index] = true;
    record("set " + entry + "=" + ParameterValue);
    return true;
}

const ParameterValue& RecordingReceiver::getIndexedParameter(ReceiverParameter ParameterName, int index,
                                                             ParameterSet parameter_set) {
    ListEntries* entries = list(ParameterName, index);
    if (entries == nullptr) {
        return nullParameter;
    }
    const ParameterValue& pending = entries->pending[index];
    return parameter_set == PENDING && pending.isSet() ? pending : entries->current[index];
}

void RecordingReceiver::clear(bool) {}

bool RecordingReceiver::reset() {
    return false;
}

bool RecordingReceiver::changePassword(char*, unsigned char*) {
    return false;
}

bool RecordingReceiver::getCAMProductInfo() {
    return false;
}

bool RecordingReceiver::getMMIMenu() {
    return false;
}

bool RecordingReceiver::closeMMI() {
    return false;
}

bool RecordingReceiver::getMMIMessage() {
    return false;
}

bool RecordingReceiver::sendMMIMenuOption(int) {
    return false;
}

bool RecordingReceiver::sendMMIListOption(int) {
    return false;
}

bool RecordingReceiver::sendMMICancel() {
    return false;
}

bool RecordingReceiver::sendMMIAnswer(std::string) {
    return false;
}
