/*
 * Carries out what the two video receivers share: which parameters and lists exist, how their
 * values are looked up, how status packets are recognised and decoded, and how login, password,
 * reset, RF and network messages go out. The constructor sets up the ports and attribute words
 * first, then takes the identity from a status packet and creates the lists. Later calls work on
 * that parameter store: status bytes pass through a decoder chosen by the model's row, and apply
 * sends changed settings group by group. Sockets, signing and change tracking are left to the base
 * class helpers, which get a port, a message type and often a callback that fills the message.
 */
#include "K62M26Base.h"

#include <cstring>

#include "AttributeWords.h"
#include "ProgramGuide.h"
#include "ReceiverSecrets.h"
#include "WireFormat.h"
#include "ktab/K62StatusDecoder.h"
#include "ktab/KTabTableMessages.h"

namespace {

// Used both for recognising polled packets (statusPoll) and for accepting the constructor's packet
// (setFixedParameters), so the two agree on where the device code sits.
const size_t DEVICE_CODE_BYTE = offsetof(K62StatusMSG, DeviceType);
const uint8_t K62M26_VITERBI_RATE = 0;
const uint16_t CAM_STATUS_WORD = 0x2213;

// Each row gives one attribute word to all the parameters behind it. CAM_STATUS is left out
// because only rows with K62M26_CAM_STATUS get it, in initAttributes.
const AttributeWords K62M26_ATTRIBUTES[] = {
    {0x1A13, {DEVICE_TYPE}},
    {0x080B, {RECEIVER_MAC}},
    {0x480F, {RECEIVER_IP}},
    {0x1013,
     {DSP_VERSION, DSP_REVISION, FPGA_VERSION, FPGA_REVISION, SIZE_VPROGRAM_LIST, SIZE_PROGRAM_GUIDE,
      SIZE_AUDIO_PID_LIST}},
    {0x1083, {CODE_DOWNLOAD, RESET_PACKET, FACTORY_RESET, TWENTY_ONE_VOLT_FIXED}},
    {0x200B, {STATUS_TIMESTAMP, CARRIER_FREQUENCY}},
    {0x2013,
     {DATA_SYNC_LOSS, SIGNAL_STRENGTH_AS_DBM, SIGNAL_STRENGTH_AS_PERCENTAGE, UNCORRECTABLES, FREQUENCY_OFFSET,
      DVB_ACCEPTED}},
    {0x2023,
     {ETHERNET_TRANSMIT, ETHERNET_RECEIVE, ETHERNET_PACKET_DROPPED, ETHERNET_RECEIVE_ERROR, DVB_SCRAMBLED, DVB_CLEAR}},
    {0x2043, {VBER, PER, CARRIER_TO_NOISE}},
    {0x2103, {TOTAL_DVB_PACKETS_ACCEPTED, TOTAL_UNCORRECTABLE_TS_PACKETS, TOTAL_ETHERNET_PACKETS_OUT}},
    {0x220B, {VITERBI_RATE, MODCOD}},
    {0x2283,
     {DVB_SIGNAL_TYPE, SIGNAL_LOCK, DATA_LOCK, LNB_FAULT, SPECTRAL_INVERSION_FLAG, PILOT_SYMBOL_FLAG, FRAME_LENGTH}},
    {0x0413,
     {PROGRAM_GUIDE_PROGRAM_NUMBER, PMT_VERSION, DATA_PID, VIDEO_PID, PCR_PID, AUDIO_PID, AUDIO_TYPE, PMT_PID}},
    {0x040B, {PROGRAM_GUIDE_PROGRAM_NAME}},
    {0x0423, {AUDIO_PID_LANGUAGE}},
    {0x0613, {PROGRAM_STREAM_TYPE, CA_SYSTEM_ID}},
    {0x0683, {CA_PROGRAM_SCRAMBLED_FLAG}},
    {0x440B, {PROGRAM_NAME}},
    {0x4417, {VPROGRAM_NUMBER, VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_PORT}},
    {0x400F, {SUBNET_MASK, DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP}},
    {0x4017, {UNICAST_STATUS_PORT, BROADCAST_STATUS_PORT, STREAM_DESTINATION_IP, STREAM_DESTINATION_PORT}},
    {0x4047, {LBAND_FREQUENCY, LO_FREQUENCY}},
    {0x6047, {SYMBOL_RATE}},
    {0x4217, {DVB_SIGNAL_TYPE_CONTROL}},
    {0x4287,
     {IGMP_ENABLE, CARRIER_OVER_LO, LNB_POWER, BAND, POLARITY, HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH,
      POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY, FORWARD_ALL_FLAG, FORWARD_NULLS_FLAG}},
    {0x000D, {PASSWORD}},
};

const ParameterTable::Kind PAIR = ParameterTable::SETTINGS;
const ParameterTable::Kind READ_ONLY = ParameterTable::STATUS;
// The audio lists are flat: 12 programs of 16 slots make 192 entries, with the slots of one
// program next to each other.
const int AUDIO_ENTRIES = K62M26_VIDEO_PROGRAMS * K62M26_AUDIO_PIDS;

// The lists of the KTab layout that these receivers lack are not made: they read as none.
const ListSpec K62M26_LISTS[] = {
    {PID_DESTINATION_IP, K62M26_PID_DESTINATIONS, PAIR, false, "0.0.0.0"},
    {PID_DESTINATION_PORT, K62M26_PID_DESTINATIONS, PAIR, false, "0"},
    {VPROGRAM_NUMBER, K62M26_VIDEO_PROGRAMS, PAIR, false, "0"},
    {VPROGRAM_DESTINATION_IP, K62M26_VIDEO_PROGRAMS, PAIR, false, "0.0.0.0"},
    {VPROGRAM_DESTINATION_PORT, K62M26_VIDEO_PROGRAMS, PAIR, false, "0"},
    {PROGRAM_NAME, K62M26_VIDEO_PROGRAMS, READ_ONLY, false, ""},
    {PROGRAM_GUIDE_PROGRAM_NUMBER, PROGRAM_GUIDE_ENTRIES, READ_ONLY, false, ""},
    {PROGRAM_GUIDE_PROGRAM_NAME, PROGRAM_GUIDE_ENTRIES, READ_ONLY, false, ""},
    {CA_SYSTEM_ID, K62M26_VIDEO_PROGRAMS, READ_ONLY, true, ""},
    {CA_PROGRAM_SCRAMBLED_FLAG, K62M26_VIDEO_PROGRAMS, READ_ONLY, true, ""},
    {PMT_PID, K62M26_VIDEO_PROGRAMS, READ_ONLY, false, ""},
    {PMT_VERSION, K62M26_VIDEO_PROGRAMS, READ_ONLY, false, ""},
    {PROGRAM_STREAM_TYPE, K62M26_VIDEO_PROGRAMS, READ_ONLY, true, ""},
    // One list answers DATA_PID and VIDEO_PID.
    {DATA_PID, K62M26_VIDEO_PROGRAMS, READ_ONLY, false, ""},
    {PCR_PID, K62M26_VIDEO_PROGRAMS, READ_ONLY, false, ""},
    {AUDIO_PID, AUDIO_ENTRIES, READ_ONLY, false, ""},
    {AUDIO_PID_LANGUAGE, AUDIO_ENTRIES, READ_ONLY, false, ""},
    {AUDIO_TYPE, AUDIO_ENTRIES, READ_ONLY, false, ""},
};

const ParameterGroup networkParams(K62_NETWORK_GROUP);
const ParameterGroup rfParams(K62_RF_GROUP);

bool guideList(ReceiverParameter p) {
    return p == PROGRAM_GUIDE_PROGRAM_NUMBER || p == PROGRAM_GUIDE_PROGRAM_NAME;
}

// These lists need a program and a slot index, so getIndexedParameter refuses them and
// getDblIndexedParameter takes nothing else.
bool audioList(ReceiverParameter p) {
    return p == AUDIO_PID || p == AUDIO_PID_LANGUAGE || p == AUDIO_TYPE;
}

// PROGRAM_NAME is created as a read-only list but is admitted here, because storeSection writes
// the names through setIndexedParameter.
bool settableList(ReceiverParameter p) {
    return p == VPROGRAM_NUMBER || p == VPROGRAM_DESTINATION_IP || p == VPROGRAM_DESTINATION_PORT ||
           p == PID_DESTINATION_IP || p == PID_DESTINATION_PORT || p == PROGRAM_NAME;
}

}  // namespace

// The row is kept by reference and must outlive the object, as the static ROWS tables do. Virtual
// calls made here run this class's versions, not overrides of a class derived from it.
K62M26Base::K62M26Base(const ReceiverModelRow& row, pstruct& credentials, unsigned char* packet)
    : ExchangeReceiver(credentials), m_row(row) {
    memcpy(config_ports, KTAB_CONFIG_PORTS, sizeof config_ports);
    // Has to precede setFixedParameters: setCurrentParameter stores only parameters the model has,
    // and the attribute words are what give it them.
    initAttributes();
    setFixedParameters(packet);
    createIndexedParameters();
}

// The number the device puts in its status packet, 128 or 130 in the family's rows. DEVICE_TYPE is
// stored from receiverTypeCode instead.
int K62M26Base::typeIDCode() {
    return m_row.deviceCode;
}

int K62M26Base::receiverTypeCode() {
    return m_row.modelCode;
}

void K62M26Base::initAttributes() {
    writeAttributeWords(parameterMask, K62M26_ATTRIBUTES);
    if (m_row.featureBlocks & K62M26_CAM_STATUS) {
        parameterMask[CAM_STATUS] = CAM_STATUS_WORD;
    }
    // Runs last so that it works on a complete mask, CAM_STATUS included.
    Receiver::initAttributes();
}

bool K62M26Base::createIndexedParameters() {
    m_lists.create(K62M26_LISTS);
    return true;
}

int K62M26Base::numConfigPorts() {
    return I_NUM_CONFIG_PORTS;
}

// The ports are the same for pending and current settings, so the set is ignored. An index out of
// range gives 0.
uint16_t K62M26Base::configPort(int i, ParameterSet) {
    return i >= 0 && i < I_NUM_CONFIG_PORTS ? config_ports[i] : 0;
}

const ParameterValue& K62M26Base::getIndexedParameter(ReceiverParameter ParameterName, int index,
                                                      ParameterSet parameter_set) {
    if (audioList(ParameterName)) {
        return nullParameter;
    }
    // VIDEO_PID has no list of its own; without this mapping it would find no entries.
    ReceiverParameter list = ParameterName == VIDEO_PID ? DATA_PID : ParameterName;
    const ParameterValue& entry = ExchangeReceiver::getIndexedParameter(list, index, parameter_set);
    // A guide entry the receiver never reported is no entry.
    return guideList(list) && !entry.isSet() ? nullParameter : entry;
}

const ParameterValue& K62M26Base::getDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                                         ParameterSet parameter_set) {
    // Both indexes are checked before they are combined. Otherwise slot 16 of program 0 would
    // quietly read entry 16, which is slot 0 of program 1.
    bool inside = index1 >= 0 && index1 < K62M26_VIDEO_PROGRAMS && index2 >= 0 && index2 < K62M26_AUDIO_PIDS;
    if (!audioList(ParameterName) || !inside) {
        return nullParameter;
    }
    // Program 2, slot 5 is entry 2 * 16 + 5 = 37, the layout in which storeProgramInfo writes.
    return ExchangeReceiver::getIndexedParameter(ParameterName, index1 * K62M26_AUDIO_PIDS + index2, parameter_set);
}

// Lists outside settableList are refused before the base class sees them, so a caller cannot
// overwrite what was read from the stream, the program names excepted.
bool K62M26Base::setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) {
    return settableList(ParameterName) && ExchangeReceiver::setIndexedParameter(ParameterName, index, ParameterValue);
}

void K62M26Base::clear(bool clear_network) {
    clearSettings(networkParams, clear_network);
}

// The one description of the status exchange, shared by pollStatus and both checkStatusPacket
// forms, so that polled packets and packets handed in are judged by the same size and device code
// position.
StatusPoll K62M26Base::statusPoll() const {
    return {I_STATUS_POLL_PORT, STATUS_REQUEST, sizeof STATUS_REQUEST, K62M26_STATUS_SIZE, DEVICE_CODE_BYTE};
}

bool K62M26Base::connected(int timeout) {
    return answersStatusPoll(timeout);
}

bool K62M26Base::pollStatus(unsigned char* packet, int timeout) {
    return pollExactStatus(statusPoll(), packet, timeout);
}

// No length is given here, so the caller's promise of a whole packet stands in for it.
bool K62M26Base::checkStatusPacket(std::string ip, unsigned char* buffer) {
    return checkStatusPacket(ip, buffer, K62M26_STATUS_SIZE);
}

bool K62M26Base::checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) {
    return isOwnStatusPacket(statusPoll(), ip, buffer, length);
}

bool K62M26Base::setFixedParameters(unsigned char* buffer) {
    // Returns before anything is stored, so a packet of another device leaves no partial identity
    // behind.
    if (buffer == nullptr || !isOwnDeviceCode(buffer[DEVICE_CODE_BYTE])) {
        return false;
    }
    setCurrentParameter(DEVICE_TYPE, std::to_string(receiverTypeCode()), 0);
    // setCurrentParameter stores only what the model has: neither model has the CAM versions.
    for (ReceiverParameter p :
         {RECEIVER_MAC, DSP_VERSION, DSP_REVISION, FPGA_VERSION, FPGA_REVISION, CAM_VERSION, CAM_REVISION}) {
        setCurrentParameter(p, fixedParamFromStatus(p, buffer), 0);
    }
    // The list sizes are constants of the family, not packet contents. They match the sizes
    // K62M26_LISTS was created with.
    setCurrentParameter(SIZE_VPROGRAM_LIST, std::to_string(K62M26_VIDEO_PROGRAMS), 0);
    setCurrentParameter(SIZE_PROGRAM_GUIDE, std::to_string(PROGRAM_GUIDE_ENTRIES), 0);
    setCurrentParameter(SIZE_AUDIO_PID_LIST, std::to_string(K62M26_AUDIO_PIDS), 0);
    return true;
}

std::string K62M26Base::fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) {
    return K62StatusDecoder::identityText(p, buffer);
}

std::string K62M26Base::dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) {
    // Both decoders are built once and shared by all receivers of the family. They differ only in
    // whether the frequency word is read as signed, which the row decides: K62M27 signed, K62M26
    // unsigned.
    static const K62StatusDecoder unsignedFrequency({K62M26_STATUS_SIZE, false});
    static const K62StatusDecoder signedFrequency({K62M26_STATUS_SIZE, true});
    const K62StatusDecoder& decoder = (m_row.featureBlocks & K62M26_SIGNED_FREQUENCY) ? signedFrequency
                                                                                       : unsignedFrequency;
    return decoder.decode(p, buffer, statusLengthOf(buffer), index);
}

// Sends the same request as readVProgramList, so trying a password changes nothing on the
// receiver.
bool K62M26Base::login(const std::string& password) {
    K62M26VProgramListMSG request{};
    put16(request.Opcode, TABLE_OP_READ);
    return loginByRead(password, request, VIDEO_PROGRAM_PORT, sizeof(K62M26VProgramListMSG));
}

bool K62M26Base::changePassword(char* password, unsigned char* key) {
    // sendNewPassword is handed over as a member pointer, so that the base class can supply the
    // credentials and message buffers it works in.
    return changePasswordThrough(&K62M26Base::sendNewPassword, password, key);
}

bool K62M26Base::sendNewPassword(const char* password, const unsigned char* key, pstruct& creds,
                                 K62M26SetPasswordMSG& msg) {
    return sendPasswordChange(I_SET_PASSWORD_PORT, password, key, creds, msg);
}

bool K62M26Base::reset() {
    K62M26ResetMSG msg;
    // The order matters: a model without RESET_PACKET builds nothing, and a message that could not
    // be built is not sent.
    return hasParameter(RESET_PACKET) && buildResetMessage(msg) && sendTable(I_RESET_PORT, msg);
}

bool K62M26Base::factoryReset() {
    K62M26DefaultConfigMSG msg{};
    bool known = ReceiverSecrets::factoryResetCode(msg.configVerificationCode);
    // The lookup writes straight into the message, so its result has to be checked before the
    // send.
    return known && sendTable(I_DEFAULT_CONFIG_PORT, msg);
}

bool K62M26Base::apply(ReceiverParameter ParameterName) {
    // The network step goes last: its acknowledgement may move the receiver to a new address.
    static const ExchangeStep<K62M26Base> APPLY_ORDER[] = {
        {ALL_PARAMETERS, &K62M26Base::applyVProgramConfig},
        {ALL_PARAMETERS, &K62M26Base::applyRFConfig},
        {ALL_PARAMETERS, &K62M26Base::applyNetworkConfig},
    };
    // Only ALL_PARAMETERS is accepted. A single parameter name gives false and sends nothing.
    return ParameterName == ALL_PARAMETERS && applySteps(APPLY_ORDER);
}

bool K62M26Base::applyRFConfig() {
    return sendGroup<K62M26RFConfigMSG>(rfParams, I_RF_PORT, [this](K62M26RFConfigMSG& msg) {
        // The message carries RF settings together, not just the changed one, so an unknown value
        // in the group stops it before it is built.
        if (!groupKnown(rfParams)) {
            return false;
        }
        buildRFMessage(store(), msg, K62M26_VITERBI_RATE);
        return true;
    });
}

bool K62M26Base::applyNetworkConfig() {
    // There is no groupKnown check as for RF; the result of buildNetworkMessage decides whether
    // the message can go.
    return sendNetworkGroup<K62M26NetConfigMSG>(
        networkParams, I_NETWORK_PORT, [this](K62M26NetConfigMSG& msg) { return buildNetworkMessage(store(), msg); });
}
