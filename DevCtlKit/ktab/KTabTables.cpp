// KTabBase: the list tables, their read-back and their writes.

#include "KTabBase.h"

namespace {

struct ListSpec {
    ReceiverParameter parameter;
    int size;
    ParameterTable::Kind kind;
    bool enumerated;
    const char* clearedText;
};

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
    m_tables.clear();
    for (const ListSpec& spec : KTAB_LISTS) {
        m_tables.emplace_back(spec.parameter, spec.size, spec.kind, spec.enumerated, spec.clearedText);
    }
    return true;
}

ParameterTable* KTabBase::table(ReceiverParameter p) {
    for (ParameterTable& list : m_tables) {
        if (list.parameter() == p) {
            return &list;
        }
    }
    return nullptr;
}

const ParameterValue& KTabBase::getIndexedParameter(ReceiverParameter ParameterName, int index,
                                                    ParameterSet parameter_set) {
    ParameterTable* list = table(ParameterName);
    if (list == nullptr || !list->inRange(index)) {
        return nullParameter;
    }
    return list->entry(index, parameter_set);
}

bool KTabBase::setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) {
    ParameterTable* list = table(ParameterName);
    if (list == nullptr || !list->inRange(index)) {
        return false;
    }
    list->setPending(index, ParameterValue);
    if (!list->isStatus()) {
        dirtyFlags[ParameterName] = true;
    }
    return true;
}

// A status list has no pending copy, so neither touches it.
void KTabBase::cancelIndexedParameters() {
    for (ParameterTable& list : m_tables) {
        list.cancel();
    }
}

void KTabBase::clearIndexedParameters() {
    for (ParameterTable& list : m_tables) {
        list.clear();
    }
}

bool KTabBase::tablesComplete(std::initializer_list<ReceiverParameter> lists) {
    for (ReceiverParameter p : lists) {
        ParameterTable* list = table(p);
        if (list == nullptr || !list->pendingComplete()) {
            return false;
        }
    }
    return true;
}

const ParameterValue& KTabBase::pendingEntry(ReceiverParameter p, int index) {
    return getIndexedParameter(p, index, PENDING);
}

void KTabBase::storeEntry(ReceiverParameter p, int index, const std::string& text) {
    ParameterTable* list = table(p);
    if (list != nullptr && list->inRange(index)) {
        list->storeRead(index, text);
    }
}

void KTabBase::commitTables(std::initializer_list<ReceiverParameter> lists) {
    for (ReceiverParameter p : lists) {
        if (ParameterTable* list = table(p)) {
            list->commit();
        }
    }
}

bool KTabBase::readPIDTable() {
    KTabPIDMSG reply;
    if (!readTable<KTabPIDMSG>(I_PID_PORT, TABLE_OP_READ, reply)) {
        return false;
    }
    storePIDTable(reply);
    return true;
}

bool KTabBase::readPATTable() {
    KTabPATMSG reply;
    if (!readTable<KTabPATMSG>(I_PAT_CONFIG_PORT, TABLE_OP_READ, reply)) {
        return false;
    }
    storePATTable(reply);
    return true;
}

bool KTabBase::readCATable() {
    KTabCAProgramStatusMSG reply;
    if (!readTable<KTabCAProgramMSG>(I_PROGRAM_CONFIG_PORT, TABLE_OP_READ, reply)) {
        return false;
    }
    storeCATable(reply);
    return true;
}

bool KTabBase::readCAMWatchdogInterval() {
    KTabCAMWatchdogMSG reply;
    if (!readTable<KTabCAMWatchdogMSG>(I_CAM_WATCHDOG_PORT, TABLE_OP_READ, reply)) {
        return false;
    }
    storeCAMWatchdogInterval(reply);
    return true;
}

bool KTabBase::readFixedKeys() {
    KTabFKMSG reply;
    if (!readTable<KTabFKMSG>(I_FK_CONFIG_PORT, TABLE_OP_READ, reply)) {
        return false;
    }
    storeFixedKeys(reply);
    return true;
}

bool KTabBase::readIPRemapRules() {
    KTabIPRemapMSG reply;
    if (!readTable<KTabIPRemapMSG>(I_IP_REMAP_CONFIG_PORT, TABLE_OP_READ, reply)) {
        return false;
    }
    storeIPRemapRules(reply);
    return true;
}

bool KTabBase::applyPIDConfig() {
    KTabPIDMSG msg;
    if (!groupDirty(pidParams)) {
        return true;
    }
    if (!buildPIDMessage(msg) || !sendTable(I_PID_PORT, msg)) {
        return false;
    }
    commitTables({PID, RAW_FORWARD_FLAG, DESTINATION_MASK, PID_DESTINATION_IP, PID_DESTINATION_PORT});
    commitGroup(pidParams);
    return true;
}

bool KTabBase::applyPATConfig() {
    KTabPATMSG msg;
    if (!groupDirty(patParams)) {
        return true;
    }
    if (!buildPATMessage(msg) || !sendTable(I_PAT_CONFIG_PORT, msg)) {
        return false;
    }
    commitTables({PROGRAM_NUMBER, PMT_PID});
    commitGroup(patParams);
    return true;
}

bool KTabBase::applyCAConfig() {
    KTabCAProgramMSG msg;
    if (!groupDirty(caParams)) {
        return true;
    }
    if (!buildCAMessage(msg) || !sendTable(I_PROGRAM_CONFIG_PORT, msg)) {
        return false;
    }
    commitTables({CA_PROGRAM_NUMBER});
    dirtyFlags[CA_PROGRAM_NUMBER] = false;
    return true;
}

bool KTabBase::applyCAMWatchdogInterval() {
    KTabCAMWatchdogMSG msg;
    if (!groupDirty(watchdogParams)) {
        return true;
    }
    buildCAMWatchdogMessage(msg);
    if (!sendTable(I_CAM_WATCHDOG_PORT, msg)) {
        return false;
    }
    commitGroup(watchdogParams);
    return true;
}

bool KTabBase::applyFixedKeys() {
    KTabFKMSG msg;
    if (!groupDirty(fkParams)) {
        return true;
    }
    if (!buildFixedKeyMessage(msg) || !sendTable(I_FK_CONFIG_PORT, msg)) {
        return false;
    }
    commitTables({FIXED_KEY_PID, FIXED_KEY_SIGN, FIXED_KEY});
    commitGroup(fkParams);
    return true;
}

bool KTabBase::applyIPRemapRules() {
    KTabIPRemapMSG msg;
    if (!groupDirty(ipRemapParams)) {
        return true;
    }
    if (!buildIPRemapMessage(msg) || !sendTable(I_IP_REMAP_CONFIG_PORT, msg)) {
        return false;
    }
    commitTables({ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION});
    commitGroup(ipRemapParams);
    return true;
}
