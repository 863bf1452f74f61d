#include "KTabBase.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "KTabAttributes.h"
#include "Keycrypt.h"
#include "SocketWait.h"
#include "UdpSocket.h"
#include "WireFormat.h"

namespace {

const int EXCHANGE_TRIES = 4;
const long long MICROS_PER_MILLI = 1000;
const long long LOGIN_WAIT_MICROS = 1000 * MICROS_PER_MILLI;
// A flood of stale datagrams may hold up a poll by this much at most.
const long long DRAIN_LIMIT_MICROS = 1000 * MICROS_PER_MILLI;
const int RECONTACT_TIMEOUT_MS = 2000;
const int PASSWORD_CHARS = 8;
const size_t DATAGRAM_LIMIT = STATUS_PACKET_SIZE;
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

// The network group, in commit order; the same for both families.
const ReceiverParameter networkParams[] = {
    RECEIVER_IP,         SUBNET_MASK,           DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP,
    UNICAST_STATUS_PORT, BROADCAST_STATUS_PORT, IGMP_ENABLE,
};

// MAC text and the first 8 characters of the password; a MAC text that does not parse leaves
// zero bytes.
void loadCredentials(pstruct& creds, const std::string& macText, const char* password) {
    wipeCredentials(&creds);
    parseMac(macText, creds.macaddress);
    memcpy(creds.password, password, strnlen(password, PASSWORD_CHARS));
}

}  // namespace

KTabBase::KTabBase() : m_holdsCredentials(false) {
    memcpy(config_ports, KTAB_CONFIG_PORTS, sizeof config_ports);
}

KTabBase::KTabBase(unsigned char*) : KTabBase() {}

KTabBase::~KTabBase() {
    if (m_holdsCredentials) {
        wipeCredentials(&m_sec);
    }
}

int KTabBase::typeIDCode() {
    return 0;
}

int KTabBase::receiverTypeCode() {
    return R_UNKNOWN;
}

int KTabBase::numConfigPorts() {
    return I_NUM_CONFIG_PORTS;
}

uint16_t KTabBase::configPort(int i, ParameterSet) {
    return i >= 0 && i < I_NUM_CONFIG_PORTS ? config_ports[i] : 0;
}

bool KTabBase::isOwnDeviceCode(int code) {
    return code == typeIDCode();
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

size_t KTabBase::statusLengthOf(const unsigned char* buffer) const {
    return buffer == m_status_packet ? m_status_length : 0;
}

bool KTabBase::connected(int timeout) {
    unsigned char scratch[STATUS_PACKET_SIZE];
    return pollStatus(scratch, timeout);
}

bool KTabBase::login(std::string password) {
    pstruct creds;
    loadCredentials(creds, getParameter(RECEIVER_MAC, CURRENT).asString(), password.c_str());
    KTabPIDMSG request{};
    put16(request.Opcode, TABLE_OP_READ);
    sign(request, creds);

    // A socket of its own, on the PID port itself: the login does not depend on the link.
    UdpSocket link = UdpSocket::connected(getParameter(RECEIVER_IP, CURRENT).asString(), PID_CONFIG_PORT);
    bool answered = false;
    for (int attempt = 0; link.isOpen() && !answered && attempt < EXCHANGE_TRIES; ++attempt) {
        if (send(link.fd(), &request, sizeof request, 0) != static_cast<ssize_t>(sizeof request) ||
            !waitReadable(link.fd(), LOGIN_WAIT_MICROS)) {
            continue;
        }
        // A reply of the full length, longer ones cut to it, is the receiver's yes.
        unsigned char reply[sizeof(KTabPIDMSG)];
        answered = recv(link.fd(), reply, sizeof reply, MSG_DONTWAIT) == static_cast<ssize_t>(sizeof reply);
    }

    // Only a password the receiver took signs later messages; a refused one is forgotten.
    if (answered) {
        m_sec = creds;
        m_holdsCredentials = true;
    }
    wipeCredentials(&creds);
    return answered;
}

bool KTabBase::buildSetPasswordMessage(const char* password, const unsigned char* key, pstruct& creds,
                                       KTabSetPasswordMSG& msg) {
    if (password == nullptr || key == nullptr) {
        return false;
    }
    loadCredentials(creds, getParameter(RECEIVER_MAC, CURRENT).asString(), password);
    msg = KTabSetPasswordMSG{};
    memcpy(msg.newPassword, creds.macaddress, sizeof creds.macaddress);
    memcpy(msg.newPassword + 8, creds.password, sizeof creds.password);
    sign(msg, creds);
    encrypt(key, msg.newPassword);
    encrypt(key, msg.newPassword + 8);
    return true;
}

bool KTabBase::changePassword(char* password, unsigned char* key) {
    pstruct creds;
    KTabSetPasswordMSG msg;
    bool acknowledged =
        buildSetPasswordMessage(password, key, creds, msg) && sendConfig(I_SET_PASSWORD_PORT, bytesOf(msg), sizeof msg);
    if (acknowledged) {
        m_sec = creds;
        m_holdsCredentials = true;
    }
    wipeCredentials(&creds);
    return acknowledged;
}

bool KTabBase::checkStatusPacket(std::string ip, unsigned char* buffer) {
    return checkStatusPacket(ip, buffer, statusPacketSize());
}

bool KTabBase::checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) {
    if (buffer == nullptr || length != statusPacketSize()) {
        return false;
    }
    bool fromReceiver =
        ip == getParameter(RECEIVER_IP, CURRENT).asString() || ip == getParameter(RECEIVER_IP, PENDING).asString();
    return fromReceiver && isOwnDeviceCode(buffer[DEVICE_CODE_BYTE]) &&
           fixedParamFromStatus(RECEIVER_MAC, buffer) == getParameter(RECEIVER_MAC, CURRENT).asString();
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

bool KTabBase::groupDirty(const ParameterGroup& group) const {
    for (ReceiverParameter p : group) {
        if (dirtyFlags[p]) {
            return true;
        }
    }
    return false;
}

void KTabBase::commitGroup(const ParameterGroup& group) {
    for (ReceiverParameter p : group) {
        // List members live in their tables, committed by the writer.
        const ParameterValue& pending = getParameter(p, PENDING);
        if (!parameterIsIndexed(p) && pending.isSet()) {
            std::string text = parameterIsEnumerated(p) ? std::to_string(pending.asShort()) : pending.asString();
            setCurrentParameter(p, text, 0);
        }
        dirtyFlags[p] = false;
    }
}

bool KTabBase::apply(ReceiverParameter ParameterName) {
    struct Step {
        ReceiverParameter needs;  // ALL_PARAMETERS: every model
        bool (KTabBase::*send)();
    };
    // The network step goes last: its acknowledgement may move the receiver to a new address.
    static const Step APPLY_ORDER[] = {
        {ALL_PARAMETERS, &KTabBase::applyPIDConfig},
        {SIZE_CA_PROGRAM_LIST, &KTabBase::applyCAConfig},
        {SIZE_MINI_PAT_LIST, &KTabBase::applyPATConfig},
        {ALL_PARAMETERS, &KTabBase::applyRFConfig},
        {CAM_WATCHDOG_INTERVAL, &KTabBase::applyCAMWatchdogInterval},
        {SIZE_FIXED_KEY_LIST, &KTabBase::applyFixedKeys},
        {SIZE_IP_REMAP_LIST, &KTabBase::applyIPRemapRules},
        {ALL_PARAMETERS, &KTabBase::applyNetworkConfig},
    };

    if (ParameterName == CAM_WATCHDOG_INTERVAL) {
        return !hasParameter(CAM_WATCHDOG_INTERVAL) || applyCAMWatchdogInterval();
    }
    if (ParameterName != ALL_PARAMETERS) {
        return false;
    }
    for (const Step& step : APPLY_ORDER) {
        bool applies = step.needs == ALL_PARAMETERS || hasParameter(step.needs);
        if (applies && !(this->*step.send)()) {
            return false;
        }
    }
    return true;
}

bool KTabBase::readCurrentSettings() {
    struct Reader {
        ReceiverParameter needs;  // ALL_PARAMETERS: every model
        bool (KTabBase::*read)();
    };
    static const Reader READ_ORDER[] = {
        {ALL_PARAMETERS, &KTabBase::readPIDTable},
        {SIZE_MINI_PAT_LIST, &KTabBase::readPATTable},
        {SIZE_CA_PROGRAM_LIST, &KTabBase::readCATable},
        {SIZE_CA_PROGRAM_LIST, &KTabBase::readCAMWatchdogInterval},
        {SIZE_FIXED_KEY_LIST, &KTabBase::readFixedKeys},
        {SIZE_IP_REMAP_LIST, &KTabBase::readIPRemapRules},
    };

    bool allRead = true;
    for (const Reader& reader : READ_ORDER) {
        if (reader.needs == ALL_PARAMETERS || hasParameter(reader.needs)) {
            allRead = (this->*reader.read)() && allRead;
        }
    }
    return allRead;
}

bool KTabBase::pollStatus(unsigned char* packet, int timeout) {
    int fd = configSocket(I_STATUS_POLL_PORT);
    size_t packetSize = statusPacketSize();
    if (packet == nullptr || fd < 0 || packetSize > DATAGRAM_LIMIT) {
        return false;
    }
    drainQueued(fd, monotonicMicros() + DRAIN_LIMIT_MICROS);
    unsigned char scratch[DATAGRAM_LIMIT];
    for (int attempt = 0; attempt < EXCHANGE_TRIES; ++attempt) {
        if (send(fd, STATUS_REQUEST, sizeof STATUS_REQUEST, 0) != static_cast<ssize_t>(sizeof STATUS_REQUEST) ||
            !waitReadable(fd, timeout * MICROS_PER_MILLI)) {
            continue;
        }
        ssize_t got = recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (got != static_cast<ssize_t>(packetSize) || !isOwnDeviceCode(scratch[DEVICE_CODE_BYTE]) ||
            !matches(RECEIVER_MAC, fixedParamFromStatus(RECEIVER_MAC, scratch), CURRENT)) {
            continue;
        }
        if (packet == m_status_packet) {
            storeStatusPacket(scratch, packetSize);
        } else {
            memcpy(packet, scratch, packetSize);
            memset(packet + packetSize, 0, DATAGRAM_LIMIT - packetSize);
        }
        return true;
    }
    return false;
}

bool KTabBase::recontact() {
    if (connected(RECONTACT_TIMEOUT_MS)) {
        return true;
    }
    QUELO_ERRORS error = Q_ERROR_SUCCESS;
    return _connect(RECONTACT_TIMEOUT_MS, error, PENDING, false) && connected(RECONTACT_TIMEOUT_MS);
}

bool KTabBase::applyNetworkConfig() {
    K62NetConfigMSG msg;
    if (!groupDirty(networkParams)) {
        return true;
    }
    // The receiver may answer only at its new address once it has taken the message.
    if (!buildNetworkMessage(msg) || !sendTable(I_NETWORK_PORT, msg) || !recontact()) {
        return false;
    }
    commitGroup(networkParams);
    return true;
}

bool KTabBase::applyRFSettings(const ParameterGroup& rfParams, uint8_t viterbiRate) {
    K62RFConfigMSG msg;
    if (!groupDirty(rfParams)) {
        return true;
    }
    buildRFMessage(msg, viterbiRate);
    if (!sendTable(I_RF_PORT, msg)) {
        return false;
    }
    commitGroup(rfParams);
    return true;
}

bool KTabBase::reset() {
    K62ResetMSG msg;
    return hasParameter(RESET_PACKET) && buildResetMessage(msg) && sendTable(I_RESET_PORT, msg);
}

void KTabBase::clear(bool clear_network) {
    for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
        ReceiverParameter p = static_cast<ReceiverParameter>(i);
        bool network = std::find(std::begin(networkParams), std::end(networkParams), p) != std::end(networkParams);
        if (clear_network || !network) {
            setParameter(p, "0");
        }
    }
    clearIndexedParameters();
}

bool KTabBase::getCAMProductInfo() {
    return false;
}

bool KTabBase::getMMIMenu() {
    return false;
}

bool KTabBase::closeMMI() {
    return false;
}

bool KTabBase::getMMIMessage() {
    return false;
}

bool KTabBase::sendMMIMenuOption(int) {
    return false;
}

bool KTabBase::sendMMIListOption(int) {
    return false;
}

bool KTabBase::sendMMICancel() {
    return false;
}

bool KTabBase::sendMMIAnswer(std::string) {
    return false;
}
