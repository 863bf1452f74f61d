// KTabBase: the list tables, their read-back and their writes.

#include "KTabBase.h"

namespace {

const ListSpec KTAB_LISTS[] = {
    {PID, KTAB_PID_ROUTES, ParameterTable::SETTINGS, false, "8191"},
    {RAW_FORWARD_FLAG, KTAB_PID_ROUTES, ParameterTable::SETTINGS, true, "0"},
    {DESTINATION_MASK, KTAB_PID_ROUTES, ParameterTable::SETTINGS, false, "0"},
    {PID_DESTINATION_IP, KTAB_PID_DESTINATIONS, ParameterTable::SETTINGS, false, "0.0.0.0"},
    {PID_DESTINATION_PORT, KTAB_PID_DESTINATIONS, ParameterTable::SETTINGS, false, "0"},
    {PROGRAM_NUMBER, KTAB_PAT_ENTRIES, ParameterTable::SETTINGS, false, "0"},
    {PMT_PID, KTAB_PAT_ENTRIES, ParameterTable::SETTINGS, false, "0"},
    {CA_PROGRAM_NUMBER, KTAB_CA_PROGRAMS, ParameterTable::SETTINGS, false, "0"},
    {CA_PROGRAM_STATUS, KTAB_CA_PROGRAMS, ParameterTable::STATUS, true, ""},
    {FIXED_KEY_PID, KTAB_FIXED_KEYS, ParameterTable::SETTINGS, false, "8191"},
    {FIXED_KEY_SIGN, KTAB_FIXED_KEYS, ParameterTable::SETTINGS, true, "0"},
    {FIXED_KEY, KTAB_FIXED_KEYS, ParameterTable::SETTINGS, false, "0000000000000000"},
    {ORIGINAL_IP, KTAB_IP_REMAP_RULES, ParameterTable::SETTINGS, false, "0.0.0.0"},
    {NEW_IP, KTAB_IP_REMAP_RULES, ParameterTable::SETTINGS, false, "0.0.0.0"},
    {IP_REMAP_MASK, KTAB_IP_REMAP_RULES, ParameterTable::SETTINGS, false, "0.0.0.0"},
    {IP_REMAP_TTL, KTAB_IP_REMAP_RULES, ParameterTable::SETTINGS, false, "0"},
    {IP_REMAP_ACTION, KTAB_IP_REMAP_RULES, ParameterTable::SETTINGS, true, "No Action"},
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
const ReceiverParameter patParams[] = {PROGRAM_NUMBER, PMT_PID};
const ReceiverParameter fkParams[] = {FIXED_KEY_PID, FIXED_KEY, FIXED_KEY_SIGN};
const ReceiverParameter ipRemapParams[] = {
    IP_REMAP_ENABLE, ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION,
};
const ReceiverParameter caParams[] = {CA_PROGRAM_NUMBER};
const ReceiverParameter watchdogParams[] = {CAM_WATCHDOG_INTERVAL};

}  // namespace

bool KTabBase::createIndexedParameters() {
    m_lists.create(KTAB_LISTS);
    return true;
}

bool KTabBase::readPIDTable() {
    KTabPIDMSG reply;
    if (!readList<KTabPIDMSG>(I_PID_PORT, reply)) {
        return false;
    }
    storePIDTable(store(), reply);
    return true;
}

bool KTabBase::readPATTable() {
    KTabPATMSG reply;
    if (!readList<KTabPATMSG>(I_PAT_CONFIG_PORT, reply)) {
        return false;
    }
    storePATTable(store(), reply);
    return true;
}

bool KTabBase::readCATable() {
    KTabCAProgramStatusMSG reply;
    if (!readList<KTabCAProgramMSG>(I_PROGRAM_CONFIG_PORT, reply)) {
        return false;
    }
    storeCATable(store(), reply);
    return true;
}

bool KTabBase::readCAMWatchdogInterval() {
    KTabCAMWatchdogMSG reply;
    if (!readList<KTabCAMWatchdogMSG>(I_CAM_WATCHDOG_PORT, reply)) {
        return false;
    }
    storeCAMWatchdogInterval(store(), reply);
    return true;
}

bool KTabBase::readFixedKeys() {
    KTabFKMSG reply;
    if (!readList<KTabFKMSG>(I_FK_CONFIG_PORT, reply)) {
        return false;
    }
    storeFixedKeys(store(), reply);
    return true;
}

bool KTabBase::readIPRemapRules() {
    KTabIPRemapMSG reply;
    if (!readList<KTabIPRemapMSG>(I_IP_REMAP_CONFIG_PORT, reply)) {
        return false;
    }
    storeIPRemapRules(store(), reply);
    return true;
}

bool KTabBase::applyPIDConfig() {
    return sendGroup<KTabPIDMSG>(pidParams, I_PID_PORT,
                                 [this](KTabPIDMSG& msg) { return buildPIDMessage(store(), msg); });
}

bool KTabBase::applyPATConfig() {
    return sendGroup<KTabPATMSG>(patParams, I_PAT_CONFIG_PORT,
                                 [this](KTabPATMSG& msg) { return buildPATMessage(store(), msg); });
}

bool KTabBase::applyCAConfig() {
    return sendGroup<KTabCAProgramMSG>(caParams, I_PROGRAM_CONFIG_PORT,
                                       [this](KTabCAProgramMSG& msg) { return buildCAMessage(store(), msg); });
}

bool KTabBase::applyCAMWatchdogInterval() {
    return sendGroup<KTabCAMWatchdogMSG>(watchdogParams, I_CAM_WATCHDOG_PORT, [this](KTabCAMWatchdogMSG& msg) {
        buildCAMWatchdogMessage(store(), msg);
        return true;
    });
}

bool KTabBase::applyFixedKeys() {
    return sendGroup<KTabFKMSG>(fkParams, I_FK_CONFIG_PORT,
                                [this](KTabFKMSG& msg) { return buildFixedKeyMessage(store(), msg); });
}

bool KTabBase::applyIPRemapRules() {
    return sendGroup<KTabIPRemapMSG>(ipRemapParams, I_IP_REMAP_CONFIG_PORT,
                                     [this](KTabIPRemapMSG& msg) { return buildIPRemapMessage(store(), msg); });
}
