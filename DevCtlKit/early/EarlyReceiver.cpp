/*
 * Builds a receiver object from one status packet and afterwards judges status packets against
 * what that packet said. Construction writes the attribute table, then takes the device code and
 * MAC from the packet, provided the code matches the model's row. The link check compares the
 * stored status packet with the same values. Calls that would configure the receiver, reset it or
 * read its settings answer false without sending anything.
 */
#include "EarlyReceiver.h"

#include "AttributeWords.h"
#include "WireFormat.h"

namespace {

const size_t DEVICE_CODE_BYTE = 32;
const size_t MAC_OFFSET = 48;

const AttributeWords EARLY_ATTRIBUTES[] = {
    {0x1A13, {DEVICE_TYPE}},
    {0x1013, {DSP_VERSION, DSP_REVISION, RF_FIRMWARE_VERSION, SIZE_PID_LIST}},
    {0x080B, {RECEIVER_MAC}},
    {0x480F, {RECEIVER_IP}},
    {0x400F, {SUBNET_MASK, DEFAULT_GATEWAY_IP}},
    {0x4017, {BROADCAST_STATUS_PORT}},
};

const ReceiverParameter EARLY_NETWORK[] = {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, BROADCAST_STATUS_PORT};

}  // namespace

// No login of these models ever fills the record.
EarlyReceiver::EarlyReceiver(const EarlyModelRow& row, unsigned char* packet) : ExchangeReceiver(m_sec), m_row(row) {
    // Virtual calls made in a constructor stop at this class, so an override in a class derived
    // from it would not run here. A packet that setFixedParameters refuses still leaves an object,
    // but one without device type or MAC.
    initAttributes();
    setFixedParameters(packet);
    createIndexedParameters();
}

int EarlyReceiver::typeIDCode() {
    return m_row.deviceCode;
}

int EarlyReceiver::receiverTypeCode() {
    return m_row.modelCode;
}

void EarlyReceiver::initAttributes() {
    // This zeroes the whole mask before filling it, so it must come before the base step or it
    // would erase any word set there.
    writeAttributeWords(parameterMask, EARLY_ATTRIBUTES);
    Receiver::initAttributes();
}

bool EarlyReceiver::setFixedParameters(unsigned char* buffer) {
    if (buffer == nullptr || buffer[DEVICE_CODE_BYTE] != m_row.deviceCode) {
        return false;
    }
    setCurrentParameter(DEVICE_TYPE, std::to_string(m_row.modelCode), 0);
    // Of these four, the packet supplies only the MAC; fixedParamFromStatus gives an empty text
    // for the others.
    for (ReceiverParameter p : {RECEIVER_MAC, DSP_VERSION, DSP_REVISION, RF_FIRMWARE_VERSION}) {
        setCurrentParameter(p, fixedParamFromStatus(p, buffer), 0);
    }
    setCurrentParameter(SIZE_PID_LIST, std::to_string(m_row.pidListSize), 0);
    return true;
}

std::string EarlyReceiver::fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) {
    return p == RECEIVER_MAC && buffer != nullptr ? macText(buffer + MAC_OFFSET) : "";
}

std::string EarlyReceiver::dynamicParamFromStatus(ReceiverParameter, unsigned char*, int) {
    return "";
}

bool EarlyReceiver::createIndexedParameters() {
    return false;
}

bool EarlyReceiver::checkStatusPacket(std::string ip, unsigned char* buffer) {
    // This overload has no length to test, so the caller must guarantee 54 readable bytes.
    return checkStatusPacket(ip, buffer, EARLY_STATUS_SIZE);
}

bool EarlyReceiver::checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) {
    // The length test stands before the read of byte 32. A longer packet passes too: 60 bytes are
    // accepted, 53 are not.
    return buffer != nullptr && length >= EARLY_STATUS_SIZE && ip == getParameter(RECEIVER_IP, CURRENT).asString() &&
           buffer[DEVICE_CODE_BYTE] == m_row.deviceCode &&
           getParameter(RECEIVER_MAC, CURRENT).asString() == fixedParamFromStatus(RECEIVER_MAC, buffer);
}

// Nothing can be asked of these receivers: the link stands on the status packet the object
// was found with, and only on one that is this receiver's.
bool EarlyReceiver::connected(int) {
    // The object's own address is passed in, so the address test holds by itself; length, device
    // code and MAC decide.
    return m_status_length > 0 &&
           checkStatusPacket(getParameter(RECEIVER_IP, CURRENT).asString(), m_status_packet, m_status_length);
}

bool EarlyReceiver::apply(ReceiverParameter) {
    return false;
}

bool EarlyReceiver::reset() {
    return false;
}

bool EarlyReceiver::readCurrentSettings() {
    return false;
}

bool EarlyReceiver::changePassword(char*, unsigned char*) {
    return false;
}

// Every writeable setting, the network ones included: the models have no other.
void EarlyReceiver::clear(bool) {
    clearSettings(EARLY_NETWORK, true);
}

int EarlyReceiver::numConfigPorts() {
    return 0;
}

uint16_t EarlyReceiver::configPort(int, ParameterSet) {
    return 0;
}
