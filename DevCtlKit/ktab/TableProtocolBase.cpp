/*
 * Implements the exchange common to receivers of the table protocol: identifying a status packet,
 * creating the parameter lists, and reading or writing each table. Reads fetch a reply and hand it
 * to the matching store function; writes give sendGroup a parameter group, a port and a lambda
 * that builds the message from the store. apply and readCurrentSettings run these as ordered
 * steps. Attributes must be set up before parameters are stored, and the lists are created last,
 * which buildFromPacket takes care of.
 */
#include "TableProtocolBase.h"

#include <cstring>
#include <vector>

#include "TransportStreamPid.h"
#include "ValueNames.h"

namespace {

const size_t DEVICE_CODE_BYTE = 32;  // in the status packets of every table-protocol family

// Fixed values of the protocol, not read from the receiver.
const struct {
    // A model that lacks the parameter skips its row, because setCurrentParameter stores only what
    // the model has.
    ReceiverParameter parameter;
    // The list sizes repeat the KTAB_ counts of KTabMessages.h as text, for example "64" for
    // KTAB_FIXED_KEYS; change both together.
    const char* text;
} FIXED_DEFINITIONS[] = {
    {SIZE_IP_REMAP_LIST, "16"},      {SIZE_CA_PROGRAM_LIST, "16"},         {SIZE_DESTINATION_LIST, "16"},
    {SIZE_MINI_PAT_LIST, "16"},      {SIZE_FIXED_KEY_LIST, "64"},          {MPE, "Supported"},
    {CODE_DOWNLOAD, "Supported"},    {NETWORK_CODE_DOWNLOAD, "Supported"}, {FACTORY_RESET, "Supported"},
    {AUTO_SYMBOL_RATE, "Supported"}, {AUTO_DVBS_TYPE, "Supported"},
};

// Every list but the PID table's three, whose length is the family's.
const ListSpec FIXED_SIZE_LISTS[] = {
    {PID_DESTINATION_IP, KTAB_PID_DESTINATIONS, ParameterTable::SETTINGS, false, "0.0.0.0"},
    {PID_DESTINATION_PORT, KTAB_PID_DESTINATIONS, ParameterTable::SETTINGS, false, "0"},
    {PROGRAM_NUMBER, KTAB_PAT_ENTRIES, ParameterTable::SETTINGS, false, "0"},
    {PMT_PID, KTAB_PAT_ENTRIES, ParameterTable::SETTINGS, false, "0"},
    {CA_PROGRAM_NUMBER, KTAB_CA_PROGRAMS, ParameterTable::SETTINGS, false, "0"},
    {CA_PROGRAM_STATUS, KTAB_CA_PROGRAMS, ParameterTable::STATUS, true, ""},
    {FIXED_KEY_PID, KTAB_FIXED_KEYS, ParameterTable::SETTINGS, false, NULL_PID_TEXT},
    {FIXED_KEY_SIGN, KTAB_FIXED_KEYS, ParameterTable::SETTINGS, true, "0"},
    {FIXED_KEY, KTAB_FIXED_KEYS, ParameterTable::SETTINGS, false, "0000000000000000"},
    {ORIGINAL_IP, KTAB_IP_REMAP_RULES, ParameterTable::SETTINGS, false, "0.0.0.0"},
    {NEW_IP, KTAB_IP_REMAP_RULES, ParameterTable::SETTINGS, false, "0.0.0.0"},
    {IP_REMAP_MASK, KTAB_IP_REMAP_RULES, ParameterTable::SETTINGS, false, "0.0.0.0"},
    {IP_REMAP_TTL, KTAB_IP_REMAP_RULES, ParameterTable::SETTINGS, false, "0"},
    {IP_REMAP_ACTION, KTAB_IP_REMAP_RULES, ParameterTable::SETTINGS, true, CLEARED_REMAP_ACTION},
};

// Parameter groups of the tables, in commit order.
const ReceiverParameter pidParams[] = {
    PID,
    STREAM_DESTINATION_IP,
    STREAM_DESTINATION_PORT,
    RAW_FORWARD_FLAG,
    DESTINATION_MASK,
    PID_DESTINATION_IP,
    PID_DESTINATION_PORT,
    FORWARD_ALL_FLAG,
    FORWARD_NULLS_FLAG,
};
// Each group names the settings its message builder reads, so a field added to a builder needs its
// parameter here too.
const ReceiverParameter patParams[] = {PROGRAM_NUMBER, PMT_PID};
const ReceiverParameter fkParams[] = {FIXED_KEY_PID, FIXED_KEY, FIXED_KEY_SIGN};
const ReceiverParameter caParams[] = {CA_PROGRAM_NUMBER};
const ReceiverParameter watchdogParams[] = {CAM_WATCHDOG_INTERVAL};

// The network group is the same for every family of the protocol.
const ParameterGroup networkParams(K62_NETWORK_GROUP);

}  // namespace

// A class member, unlike the other groups, because applyPIDConfig is implemented in another source
// file and needs it.
const ParameterGroup TableProtocolBase::PID_GROUP = pidParams;

TableProtocolBase::TableProtocolBase() : ExchangeReceiver(m_sec) {
    // The byte count comes from the destination, so KTAB_CONFIG_PORTS must be at least as large as
    // config_ports.
    memcpy(config_ports, KTAB_CONFIG_PORTS, sizeof config_ports);
}

int TableProtocolBase::numConfigPorts() {
    return I_NUM_CONFIG_PORTS;
}

// An index outside 0 to I_NUM_CONFIG_PORTS - 1 gives 0 instead of reading past the array. The
// parameter set makes no difference here.
uint16_t TableProtocolBase::configPort(int i, ParameterSet) {
    return i >= 0 && i < I_NUM_CONFIG_PORTS ? config_ports[i] : 0;
}

// The order matters: attributes decide which parameters the model has, and setFixedParameters can
// store only those. Its result is not passed on, so a null or foreign packet still leaves a
// receiver with its lists created. Call it from the model's own constructor or later, since
// virtual calls made during a base constructor do not reach the model's overrides.
void TableProtocolBase::buildFromPacket(unsigned char* packet) {
    initAttributes();
    setFixedParameters(packet);
    createIndexedParameters();
}

// Gathers what the polling and packet checks need to know: the port, the request bytes, the exact
// reply size of the family and where the device code sits.
StatusPoll TableProtocolBase::statusPoll() const {
    return {I_STATUS_POLL_PORT, STATUS_REQUEST, sizeof STATUS_REQUEST, statusPacketSize(), DEVICE_CODE_BYTE};
}

bool TableProtocolBase::connected(int timeout) {
    return answersStatusPoll(timeout);
}

// Passes sendNewPassword as a member pointer, so the general password procedure can call back into
// this protocol's own message layout and port.
bool TableProtocolBase::changePassword(char* password, unsigned char* key) {
    return changePasswordThrough(&TableProtocolBase::sendNewPassword, password, key);
}

bool TableProtocolBase::sendNewPassword(const char* password, const unsigned char* key, pstruct& creds,
                                        KTabSetPasswordMSG& msg) {
    return sendPasswordChange(I_SET_PASSWORD_PORT, password, key, creds, msg);
}

// Takes the buffer to hold a full status packet of this family. Use the overload with a length
// when the number of bytes received may differ.
bool TableProtocolBase::checkStatusPacket(std::string ip, unsigned char* buffer) {
    return checkStatusPacket(ip, buffer, statusPacketSize());
}

bool TableProtocolBase::checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) {
    return isOwnStatusPacket(statusPoll(), ip, buffer, length);
}

// Stores nothing when the packet is null or its device code belongs to another model. The buffer
// must reach past byte 32, and as far as the fields fixedParamFromStatus reads.
bool TableProtocolBase::setFixedParameters(unsigned char* buffer) {
    if (buffer == nullptr || !isOwnDeviceCode(buffer[DEVICE_CODE_BYTE])) {
        return false;
    }
    // setCurrentParameter stores only what the model has.
    setCurrentParameter(DEVICE_TYPE, std::to_string(receiverTypeCode()), 0);
    for (ReceiverParameter p : {RECEIVER_MAC, DSP_VERSION, DSP_REVISION, RF_FIRMWARE_VERSION, FPGA_VERSION,
                                FPGA_REVISION, CAM_VERSION, CAM_REVISION}) {
        setCurrentParameter(p, fixedParamFromStatus(p, buffer), 0);
    }
    // The route count comes from the family, so it cannot sit in FIXED_DEFINITIONS with the other
    // sizes.
    setCurrentParameter(SIZE_PID_LIST, std::to_string(pidRoutes()), 0);
    for (const auto& definition : FIXED_DEFINITIONS) {
        setCurrentParameter(definition.parameter, definition.text, 0);
    }
    return true;
}

// Joins the three route lists, whose length is known only from pidRoutes(), with the 14 fixed-size
// ones, giving 17 in all. The entries of a list are thus in place before any table is read into
// it.
bool TableProtocolBase::createIndexedParameters() {
    std::vector<ListSpec> lists = {
        {PID, pidRoutes(), ParameterTable::SETTINGS, false, NULL_PID_TEXT},
        {RAW_FORWARD_FLAG, pidRoutes(), ParameterTable::SETTINGS, true, "0"},
        {DESTINATION_MASK, pidRoutes(), ParameterTable::SETTINGS, false, "0"},
    };
    lists.insert(lists.end(), std::begin(FIXED_SIZE_LISTS), std::end(FIXED_SIZE_LISTS));
    m_lists.create(lists.data(), lists.size());
    return true;
}

// Accepts either ALL_PARAMETERS, which runs the ordered steps, or CAM_WATCHDOG_INTERVAL, which can
// be sent alone. Any other single parameter returns false and sends nothing.
bool TableProtocolBase::apply(ReceiverParameter ParameterName) {
    // The network step goes last: its acknowledgement may move the receiver to a new address.
    static const ExchangeStep<TableProtocolBase> APPLY_ORDER[] = {
        {ALL_PARAMETERS, &TableProtocolBase::applyPIDConfig},
        {SIZE_CA_PROGRAM_LIST, &TableProtocolBase::applyCAConfig},
        {SIZE_MINI_PAT_LIST, &TableProtocolBase::applyPATConfig},
        {ALL_PARAMETERS, &TableProtocolBase::applyRFConfig},
        {CAM_WATCHDOG_INTERVAL, &TableProtocolBase::applyCAMWatchdogInterval},
        {SIZE_FIXED_KEY_LIST, &TableProtocolBase::applyFixedKeys},
        {SIZE_IP_REMAP_LIST, &TableProtocolBase::applyIPRemapRules},
        {ALL_PARAMETERS, &TableProtocolBase::applyKeySettings},
        {ALL_PARAMETERS, &TableProtocolBase::applyNetworkConfig},
    };

    if (ParameterName == CAM_WATCHDOG_INTERVAL) {
        // A model without the watchdog setting reports success, as there is nothing to send.
        return !hasParameter(CAM_WATCHDOG_INTERVAL) || applyCAMWatchdogInterval();
    }
    return ParameterName == ALL_PARAMETERS && applySteps(APPLY_ORDER);
}

// Reads tables only. The network and RF settings have no step here, although apply writes them.
bool TableProtocolBase::readCurrentSettings() {
    static const ExchangeStep<TableProtocolBase> READ_ORDER[] = {
        {ALL_PARAMETERS, &TableProtocolBase::readPIDTable},
        {SIZE_MINI_PAT_LIST, &TableProtocolBase::readPATTable},
        {SIZE_CA_PROGRAM_LIST, &TableProtocolBase::readCATable},
        {SIZE_CA_PROGRAM_LIST, &TableProtocolBase::readCAMWatchdogInterval},
        {SIZE_FIXED_KEY_LIST, &TableProtocolBase::readFixedKeys},
        {SIZE_IP_REMAP_LIST, &TableProtocolBase::readIPRemapRules},
        {ALL_PARAMETERS, &TableProtocolBase::readKeySettings},
    };
    return readSteps(READ_ORDER);
}

// Sends nothing and reports success, so the key step does not make apply fail where there is no
// key to send.
bool TableProtocolBase::applyKeySettings() {
    return true;
}

// The counterpart for reading: success with nothing stored.
bool TableProtocolBase::readKeySettings() {
    return true;
}

bool TableProtocolBase::pollStatus(unsigned char* packet, int timeout) {
    return pollExactStatus(statusPoll(), packet, timeout);
}

bool TableProtocolBase::readPATTable() {
    KTabPATMSG reply;
    if (!readList<KTabPATMSG>(I_PAT_CONFIG_PORT, reply)) {
        return false;
    }
    storePATTable(store(), reply);
    return true;
}

bool TableProtocolBase::readCATable() {
    KTabCAProgramStatusMSG reply;
    // The template argument is the request layout, which here differs from the reply: a signed
    // 56-byte request is answered by an unsigned 66-byte message with the status words. The other
    // reads use one layout for both.
    if (!readList<KTabCAProgramMSG>(I_PROGRAM_CONFIG_PORT, reply)) {
        return false;
    }
    storeCATable(store(), reply);
    return true;
}

bool TableProtocolBase::readCAMWatchdogInterval() {
    KTabCAMWatchdogMSG reply;
    if (!readList<KTabCAMWatchdogMSG>(I_CAM_WATCHDOG_PORT, reply)) {
        return false;
    }
    storeCAMWatchdogInterval(store(), reply);
    return true;
}

bool TableProtocolBase::readFixedKeys() {
    KTabFKMSG reply;
    if (!readList<KTabFKMSG>(I_FK_CONFIG_PORT, reply)) {
        return false;
    }
    storeFixedKeys(store(), reply);
    return true;
}

bool TableProtocolBase::applyPATConfig() {
    return sendGroup<KTabPATMSG>(patParams, I_PAT_CONFIG_PORT,
                                 [this](KTabPATMSG& msg) { return buildPATMessage(store(), msg); });
}

bool TableProtocolBase::applyCAConfig() {
    return sendGroup<KTabCAProgramMSG>(caParams, I_PROGRAM_CONFIG_PORT,
                                       [this](KTabCAProgramMSG& msg) { return buildCAMessage(store(), msg); });
}

bool TableProtocolBase::applyCAMWatchdogInterval() {
    return sendGroup<KTabCAMWatchdogMSG>(watchdogParams, I_CAM_WATCHDOG_PORT, [this](KTabCAMWatchdogMSG& msg) {
        buildCAMWatchdogMessage(store(), msg);
        // The builder returns nothing, so the lambda supplies the success that sendGroup expects.
        return true;
    });
}

// A false from the builder, for an incomplete list or a failed encipherment, means there is no
// message to send.
bool TableProtocolBase::applyFixedKeys() {
    return sendGroup<KTabFKMSG>(fkParams, I_FK_CONFIG_PORT,
                                [this](KTabFKMSG& msg) { return buildFixedKeyMessage(store(), msg); });
}

// Goes through sendNetworkGroup rather than sendGroup because the group includes RECEIVER_IP, the
// address the exchange itself uses. The builder refuses the message when one of its four addresses
// does not parse.
bool TableProtocolBase::applyNetworkConfig() {
    return sendNetworkGroup<K62NetConfigMSG>(networkParams, I_NETWORK_PORT,
                                             [this](K62NetConfigMSG& msg) { return buildNetworkMessage(store(), msg); });
}

bool TableProtocolBase::reset() {
    K62ResetMSG msg;
    // The order of the tests matters: msg is uninitialised until buildResetMessage fills it, and
    // nothing is sent when the model has no reset or the command word cannot be had.
    return hasParameter(RESET_PACKET) && buildResetMessage(msg) && sendTable(I_RESET_PORT, msg);
}

// Hands over the network group separately, so that clear_network can decide about the settings
// through which the receiver is reached.
void TableProtocolBase::clear(bool clear_network) {
    clearSettings(networkParams, clear_network);
}
