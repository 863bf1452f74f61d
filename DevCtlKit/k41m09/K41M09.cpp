/*
 * Describes one receiver model to the shared exchange code, mostly as tables, message layouts and
 * ports. A status packet identifies the receiver and supplies its fixed parameters, while the PID
 * table is read back with a message of its own. Settings wait as pending values until apply sends
 * them in three groups, each with a builder that can refuse an incomplete message. Polling,
 * signing and sending are left to the base class helpers, which work on the parameter store and
 * lists kept there.
 */
#include "K41M09.h"

#include <cstring>

#include "AttributeWords.h"
#include "IdentityFields.h"
#include "K41M09Models.h"
#include "K41M09StatusDecoder.h"
#include "TransportStreamPid.h"
#include "WireFormat.h"
#include "ktab/KTabTableMessages.h"

namespace {

// Holds two codes for the model: deviceCode is what the status packet carries, modelCode is what
// DEVICE_TYPE and receiverTypeCode report.
const ReceiverModelRow& ROW = K41M09Models::ROWS[0];
const size_t DEVICE_CODE_BYTE = offsetof(K41M09StatusMSG, DeviceType);
const uint16_t WRITTEN_PID_BIT = 0x2000;
const uint8_t K41M09_VITERBI_RATE = 8;

// No CAM and no FPGA.
const IdentityOffsets K41M09_IDENTITY = {
    offsetof(K41M09StatusMSG, DSPFirmWare), NO_IDENTITY_FIELD, NO_IDENTITY_FIELD, NO_IDENTITY_FIELD, NO_IDENTITY_FIELD,
    offsetof(K41M09StatusMSG, ReceiverMAC), offsetof(K41M09StatusMSG, MicroFirmWare),
};

// Pairs each attribute word with the parameters it applies to; initAttributes writes them into
// parameterMask. A parameter that the model gains needs an entry here as well as its decoding or
// message code.
const AttributeWords K41M09_ATTRIBUTES[] = {
    {0x1A13, {DEVICE_TYPE}},
    {0x1013, {DSP_VERSION, DSP_REVISION, RF_FIRMWARE_VERSION, SIZE_PID_LIST}},
    {0x080B, {RECEIVER_MAC}},
    {0x1083, {MPE, RESET_PACKET}},
    {0x200B, {STATUS_TIMESTAMP}},
    {0x2013,
     {FRONT_END_LOCK_LOSS, DATA_SYNC_LOSS, SIGNAL_STRENGTH_AS_PERCENTAGE, UNCORRECTABLES, DEMODULATOR_GAIN, AGCA, AGCN,
      PID_COUNT, DVB_ACCEPTED}},
    {0x220B, {VITERBI_RATE}},
    {0x2283, {SIGNAL_LOCK, DATA_LOCK, LNB_FAULT}},
    {0x2043, {VBER, CARRIER_TO_NOISE}},
    {0x2103,
     {TOTAL_DVB_PACKETS_ACCEPTED, TOTAL_DVB_PACKETS_RX_IN_ERROR, TOTAL_UNCORRECTABLE_TS_PACKETS,
      TOTAL_ETHERNET_PACKETS_OUT}},
    {0x2023,
     {ETHERNET_TRANSMIT, ETHERNET_RECEIVE, ETHERNET_TRANSMIT_ERROR, ETHERNET_PACKET_DROPPED, ETHERNET_RECEIVE_ERROR}},
    {0x480F, {RECEIVER_IP}},
    {0x400F, {SUBNET_MASK, DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP}},
    {0x4017, {UNICAST_STATUS_PORT, BROADCAST_STATUS_PORT}},
    {0x4287,
     {IGMP_ENABLE, CARRIER_OVER_LO, LNB_POWER, BAND, POLARITY, HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH}},
    {0x4047, {LBAND_FREQUENCY, LO_FREQUENCY}},
    {0x6047, {SYMBOL_RATE}},
    {0x4417, {PID}},
    {0x000D, {PASSWORD}},
};

const ListSpec K41M09_LISTS[] = {
    {PID, K41M09_PIDS, ParameterTable::SETTINGS, false, NULL_PID_TEXT},
};

// Parameter groups, in commit order.
const ReceiverParameter pidParams[] = {PID};
// These travel together in one RF message, so applyRFConfig requires the whole list to be known
// even when a single setting has changed.
const ReceiverParameter rfParams[] = {
    LBAND_FREQUENCY,   SYMBOL_RATE, LNB_POWER, BAND, POLARITY, HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH,
    LO_FREQUENCY,      CARRIER_OVER_LO,
};
// The network message carries the K62 network settings, in another layout.
const auto& networkParams = K62_NETWORK_GROUP;

uint16_t word(const ParameterValue& value) {
    return static_cast<uint16_t>(value.asShort());
}

}  // namespace

K41M09::K41M09() : ExchangeReceiver(m_sec) {
    memcpy(config_ports, KTAB_CONFIG_PORTS, sizeof config_ports);
}

// Delegates first, so the port table is filled before anything else runs. The virtual calls
// resolve to this class's own versions during construction. A null packet or one with another
// device code leaves the fixed parameters unset, while the attributes and the PID list are still
// created.
K41M09::K41M09(unsigned char* packet) : K41M09() {
    initAttributes();
    setFixedParameters(packet);
    createIndexedParameters();
}

int K41M09::typeIDCode() {
    return ROW.deviceCode;
}

int K41M09::receiverTypeCode() {
    return ROW.modelCode;
}

void K41M09::initAttributes() {
    writeAttributeWords(parameterMask, K41M09_ATTRIBUTES);
    Receiver::initAttributes();
}

bool K41M09::createIndexedParameters() {
    m_lists.create(K41M09_LISTS);
    return true;
}

int K41M09::numConfigPorts() {
    return I_NUM_CONFIG_PORTS;
}

// The ports are constants of the model, so the parameter set makes no difference; an index outside
// the table gives 0.
uint16_t K41M09::configPort(int i, ParameterSet) {
    return i >= 0 && i < I_NUM_CONFIG_PORTS ? config_ports[i] : 0;
}

// The poll and the packet check both take their description from here, so they agree on the port,
// the 180-byte length and the position of the device code, byte 32 just after ProductID.
StatusPoll K41M09::statusPoll() const {
    return {I_STATUS_POLL_PORT, STATUS_REQUEST, sizeof STATUS_REQUEST, sizeof(K41M09StatusMSG), DEVICE_CODE_BYTE};
}

bool K41M09::connected(int timeout) {
    return answersStatusPoll(timeout);
}

bool K41M09::pollStatus(unsigned char* packet, int timeout) {
    return pollExactStatus(statusPoll(), packet, timeout);
}

// Without a length from the caller the full packet size is assumed, so a shorter buffer must go
// through the other overload.
bool K41M09::checkStatusPacket(std::string ip, unsigned char* buffer) {
    return checkStatusPacket(ip, buffer, sizeof(K41M09StatusMSG));
}

bool K41M09::checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) {
    return isOwnStatusPacket(statusPoll(), ip, buffer, length);
}

bool K41M09::setFixedParameters(unsigned char* buffer) {
    // The device code is tested before anything is stored, so a packet from another model changes
    // no parameter.
    if (buffer == nullptr || buffer[DEVICE_CODE_BYTE] != ROW.deviceCode) {
        return false;
    }
    setCurrentParameter(DEVICE_TYPE, std::to_string(ROW.modelCode), 0);
    for (ReceiverParameter p : {RECEIVER_MAC, DSP_VERSION, DSP_REVISION, RF_FIRMWARE_VERSION}) {
        setCurrentParameter(p, fixedParamFromStatus(p, buffer), 0);
    }
    setCurrentParameter(SIZE_PID_LIST, std::to_string(K41M09_PIDS), 0);
    return true;
}

std::string K41M09::fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) {
    return identityFieldText(p, buffer, K41M09_IDENTITY);
}

// One decoder serves all instances, being const and created on first use. The unnamed index is not
// needed, as decode takes only the parameter, the packet and its length.
std::string K41M09::dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int) {
    static const K41M09StatusDecoder decoder;
    return decoder.decode(p, buffer, statusLengthOf(buffer));
}

// Uses a PID table read to try the password: loginByRead gets the request and the size of the
// reply to expect, 56 bytes.
bool K41M09::login(const std::string& password) {
    K41M09PIDRequestMSG request{};
    put16(request.Opcode, TABLE_OP_READ);
    return loginByRead(password, request, PID_CONFIG_PORT, sizeof(K41M09PIDMSG));
}

bool K41M09::changePassword(char* password, unsigned char* key) {
    return changePasswordThrough(&K41M09::sendNewPassword, password, key);
}

bool K41M09::sendNewPassword(const char* password, const unsigned char* key, pstruct& creds,
                             K41M09SetPasswordMSG& msg) {
    return sendPasswordChange(I_SET_PASSWORD_PORT, password, key, creds, msg);
}

bool K41M09::reset() {
    K41M09ResetMSG msg;
    // The order matters: nothing is built for a receiver without RESET_PACKET, and nothing is sent
    // unless the message was built.
    return hasParameter(RESET_PACKET) && buildResetMessage(msg) && sendTable(I_RESET_PORT, msg);
}

void K41M09::clear(bool clear_network) {
    clearSettings(networkParams, clear_network);
}

// Only the PID table is read back here; RF and network settings are not refreshed by this call.
bool K41M09::readCurrentSettings() {
    return readPIDTable();
}

bool K41M09::readPIDTable() {
    K41M09PIDRequestMSG request{};
    put16(request.Opcode, TABLE_OP_READ);
    K41M09PIDMSG reply;
    // A failed read returns before any entry is stored, so the list keeps its earlier values.
    if (!readTable(I_PID_PORT, request, reply)) {
        return false;
    }
    for (int i = 0; i < K41M09_PIDS; ++i) {
        // The mask removes the bit that buildPIDMessage adds: 0x2100 on the wire is stored as
        // "256".
        m_lists.storeRead(PID, i, std::to_string(get16(reply.PIDTableEntry[i]) & PID_MASK));
    }
    return true;
}

// Settings can only be sent together: any single parameter name answers false and sends nothing.
// The network message, which can change the receiver's own IP address, goes last.
bool K41M09::apply(ReceiverParameter ParameterName) {
    static const ExchangeStep<K41M09> APPLY_ORDER[] = {
        {ALL_PARAMETERS, &K41M09::applyPIDConfig},
        {ALL_PARAMETERS, &K41M09::applyRFConfig},
        {ALL_PARAMETERS, &K41M09::applyNetworkConfig},
    };
    return ParameterName == ALL_PARAMETERS && applySteps(APPLY_ORDER);
}

bool K41M09::buildPIDMessage(K41M09PIDMSG& msg) {
    // An entry never read back, set or cleared would go out as an enabled PID 0.
    if (!m_lists.complete({PID})) {
        return false;
    }
    // Clears the whole message, including Random and Signature, which are filled in after this
    // method returns.
    msg = K41M09PIDMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    for (int i = 0; i < K41M09_PIDS; ++i) {
        uint16_t pid = word(getIndexedParameter(PID, i, PENDING));
        // The message carries the full table, so all sixteen entries are written even if one
        // changed. PID 256 goes out as 0x2100, but the null PID goes out without the bit.
        put16(msg.PIDTableEntry[i], pid == NULL_PID ? pid : static_cast<uint16_t>(pid | WRITTEN_PID_BIT));
    }
    return true;
}

bool K41M09::applyPIDConfig() {
    return sendGroup<K41M09PIDMSG>(pidParams, I_PID_PORT, [this](K41M09PIDMSG& msg) { return buildPIDMessage(msg); });
}

bool K41M09::applyRFConfig() {
    return sendGroup<K41M09RFConfigMSG>(rfParams, I_RF_PORT, [this](K41M09RFConfigMSG& msg) {
        // Refuses to build while any RF setting is unknown, because the message has a field for
        // each and would otherwise send a value nobody chose.
        if (!groupKnown(rfParams)) {
            return false;
        }
        // The Viterbi rate is not in rfParams, so the model's fixed value is passed in.
        buildRFMessage(store(), msg, K41M09_VITERBI_RATE);
        return true;
    });
}

// Needs no groupKnown test of its own: the result of buildNetworkMessage is passed on, and false
// stops the send.
bool K41M09::applyNetworkConfig() {
    return sendNetworkGroup<K41M09NetConfigMSG>(networkParams, I_NETWORK_PORT,
                                                [this](K41M09NetConfigMSG& msg) { return buildNetworkMessage(store(), msg); });
}
