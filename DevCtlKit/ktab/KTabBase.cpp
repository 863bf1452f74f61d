#include "KTabBase.h"

#include <cstring>

#include "KTabAttributes.h"
#include "WireFormat.h"

namespace {

const size_t DEVICE_CODE_BYTE = 32;  // in the status packets of every KTab family

// Fixed values of the protocol, not read from the receiver.
const struct {
    ReceiverParameter parameter;
    const char* text;
} FIXED_DEFINITIONS[] = {
    {SIZE_IP_REMAP_LIST, "16"},      {SIZE_CA_PROGRAM_LIST, "16"},         {SIZE_DESTINATION_LIST, "16"},
    {SIZE_MINI_PAT_LIST, "16"},      {SIZE_FIXED_KEY_LIST, "64"},          {MPE, "Supported"},
    {CODE_DOWNLOAD, "Supported"},    {NETWORK_CODE_DOWNLOAD, "Supported"}, {FACTORY_RESET, "Supported"},
    {AUTO_SYMBOL_RATE, "Supported"}, {AUTO_DVBS_TYPE, "Supported"},
};

// The network group is the same for both families.
const ParameterGroup networkParams(K62_NETWORK_GROUP);

}  // namespace

KTabBase::KTabBase() : ExchangeReceiver(m_sec) {
    memcpy(config_ports, KTAB_CONFIG_PORTS, sizeof config_ports);
}

KTabBase::KTabBase(unsigned char*) : KTabBase() {}

int KTabBase::numConfigPorts() {
    return I_NUM_CONFIG_PORTS;
}

uint16_t KTabBase::configPort(int i, ParameterSet) {
    return i >= 0 && i < I_NUM_CONFIG_PORTS ? config_ports[i] : 0;
}

void KTabBase::buildFromPacket(unsigned char* packet) {
    initAttributes();
    setFixedParameters(packet);
    createIndexedParameters();
}

void KTabBase::initAttributeTable(unsigned blocks) {
    writeKTabAttributes(parameterMask, blocks);
    Receiver::initAttributes();
}

StatusPoll KTabBase::statusPoll() const {
    return {I_STATUS_POLL_PORT, STATUS_REQUEST, sizeof STATUS_REQUEST, statusPacketSize(), DEVICE_CODE_BYTE};
}

bool KTabBase::connected(int timeout) {
    return answersStatusPoll(timeout);
}

bool KTabBase::login(std::string password) {
    KTabPIDMSG request{};
    put16(request.Opcode, TABLE_OP_READ);
    return loginByRead(password, request, PID_CONFIG_PORT, sizeof(KTabPIDMSG));
}

bool KTabBase::buildSetPasswordMessage(const char* password, const unsigned char* key, pstruct& creds,
                                       KTabSetPasswordMSG& msg) {
    if (password == nullptr || key == nullptr) {
        return false;
    }
    loadCredentials(creds, password);
    sealSetPasswordMessage(creds, key, msg);
    return true;
}

bool KTabBase::changePassword(char* password, unsigned char* key) {
    return sendPasswordChange<KTabSetPasswordMSG>(I_SET_PASSWORD_PORT, [&](pstruct& creds, KTabSetPasswordMSG& msg) {
        return buildSetPasswordMessage(password, key, creds, msg);
    });
}

bool KTabBase::checkStatusPacket(std::string ip, unsigned char* buffer) {
    return checkStatusPacket(ip, buffer, statusPacketSize());
}

bool KTabBase::checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) {
    return isOwnStatusPacket(statusPoll(), ip, buffer, length);
}

bool KTabBase::setFixedParameters(unsigned char* buffer) {
    if (buffer == nullptr || !isOwnDeviceCode(buffer[DEVICE_CODE_BYTE])) {
        return false;
    }
    // setCurrentParameter stores only what the model has.
    setCurrentParameter(DEVICE_TYPE, std::to_string(receiverTypeCode()), 0);
    for (ReceiverParameter p : {RECEIVER_MAC, DSP_VERSION, DSP_REVISION, RF_FIRMWARE_VERSION, FPGA_VERSION,
                                FPGA_REVISION, CAM_VERSION, CAM_REVISION}) {
        setCurrentParameter(p, fixedParamFromStatus(p, buffer), 0);
    }
    setCurrentParameter(SIZE_PID_LIST, std::to_string(KTAB_PID_ROUTES), 0);
    for (const auto& definition : FIXED_DEFINITIONS) {
        setCurrentParameter(definition.parameter, definition.text, 0);
    }
    return true;
}

bool KTabBase::apply(ReceiverParameter ParameterName) {
    // The network step goes last: its acknowledgement may move the receiver to a new address.
    static const ExchangeStep<KTabBase> APPLY_ORDER[] = {
        {ALL_PARAMETERS, &KTabBase::applyPIDConfig},
        {SIZE_CA_PROGRAM_LIST, &KTabBase::applyCAConfig},
        {SIZE_MINI_PAT_LIST, &KTabBase::applyPATConfig},
        {ALL_PARAMETERS, &KTabBase::applyRFConfig},
        {CAM_WATCHDOG_INTERVAL, &KTabBase::applyCAMWatchdogInterval},
        {SIZE_FIXED_KEY_LIST, &KTabBase::applyFixedKeys},
        {SIZE_IP_REMAP_LIST, &KTabBase::applyIPRemapRules},
        {CIPHER_SABER_ITERATIONS, &KTabBase::applyCipherSaber},
        {CS_SERVER_IP, &KTabBase::applyCSServer},
        {ALL_PARAMETERS, &KTabBase::applyNetworkConfig},
    };

    if (ParameterName == CAM_WATCHDOG_INTERVAL) {
        return !hasParameter(CAM_WATCHDOG_INTERVAL) || applyCAMWatchdogInterval();
    }
    return ParameterName == ALL_PARAMETERS && applySteps(APPLY_ORDER);
}

bool KTabBase::readCurrentSettings() {
    static const ExchangeStep<KTabBase> READ_ORDER[] = {
        {ALL_PARAMETERS, &KTabBase::readPIDTable},
        {SIZE_MINI_PAT_LIST, &KTabBase::readPATTable},
        {SIZE_CA_PROGRAM_LIST, &KTabBase::readCATable},
        {SIZE_CA_PROGRAM_LIST, &KTabBase::readCAMWatchdogInterval},
        {SIZE_FIXED_KEY_LIST, &KTabBase::readFixedKeys},
        {SIZE_IP_REMAP_LIST, &KTabBase::readIPRemapRules},
        {CIPHER_SABER_ITERATIONS, &KTabBase::readCipherSaber},
        {CS_SERVER_IP, &KTabBase::readCSServer},
    };
    return readSteps(READ_ORDER);
}

bool KTabBase::pollStatus(unsigned char* packet, int timeout) {
    return pollExactStatus(statusPoll(), packet, timeout);
}

bool KTabBase::applyNetworkConfig() {
    return sendNetworkGroup<K62NetConfigMSG>(networkParams, I_NETWORK_PORT,
                                             [this](K62NetConfigMSG& msg) { return buildNetworkMessage(store(), msg); });
}

bool KTabBase::applyRFSettings(const ParameterGroup& rfParams, uint8_t viterbiRate) {
    return sendGroup<K62RFConfigMSG>(rfParams, I_RF_PORT, [this, &rfParams, viterbiRate](K62RFConfigMSG& msg) {
        if (!groupKnown(rfParams)) {
            return false;
        }
        buildRFMessage(store(), msg, viterbiRate);
        return true;
    });
}

bool KTabBase::reset() {
    K62ResetMSG msg;
    return hasParameter(RESET_PACKET) && buildResetMessage(msg) && sendTable(I_RESET_PORT, msg);
}

void KTabBase::clear(bool clear_network) {
    clearSettings(networkParams, clear_network);
    // A key file named "0" is no key file: a cleared receiver keeps its key.
    setParameter(CIPHER_SABER_KEY_FILE, "");
}
