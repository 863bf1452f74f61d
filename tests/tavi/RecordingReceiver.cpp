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
    return true;
}

std::string RecordingReceiver::dynamicParamFromStatus(ReceiverParameter p, unsigned char*, int) {
    // updateStatus walks the present parameters in order; the first one marks a pass.
    if (p == m_firstPresent) {
        record("updateStatus");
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
    return true;
}

bool RecordingReceiver::readCurrentSettings() {
    record("readCurrentSettings");
    return true;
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

void RecordingReceiver::cancelIndexedParameters() {}

void RecordingReceiver::clearIndexedParameters() {}

bool RecordingReceiver::checkStatusPacket(std::string, unsigned char*) {
    return false;
}

std::string RecordingReceiver::fixedParamFromStatus(ReceiverParameter, unsigned char*) {
    return std::string();
}

bool RecordingReceiver::setIndexedParameter(ReceiverParameter, int, std::string) {
    return false;
}

const ParameterValue& RecordingReceiver::getIndexedParameter(ReceiverParameter, int, ParameterSet) {
    return nullParameter;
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
