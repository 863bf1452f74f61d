// KTabBase: the PID table with its per-PID routing and the IP-remap table.

#include "KTabBase.h"

namespace {

// Names every setting that buildIPRemapMessage reads; keep the two in step.
const ReceiverParameter ipRemapParams[] = {
    IP_REMAP_ENABLE, ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION,
};

}  // namespace

// A failed read returns before the store is touched, so earlier values stay.
bool KTabBase::readPIDTable() {
    KTabPIDMSG reply;
    if (!readList<KTabPIDMSG>(I_PID_PORT, reply)) {
        return false;
    }
    storePIDTable(store(), reply);
    return true;
}

// Also refreshes the enable word, not just the rules.
bool KTabBase::readIPRemapRules() {
    KTabIPRemapMSG reply;
    if (!readList<KTabIPRemapMSG>(I_IP_REMAP_CONFIG_PORT, reply)) {
        return false;
    }
    storeIPRemapRules(store(), reply);
    return true;
}

// The lambda fills the message from the store as it stands when sendGroup calls it.
bool KTabBase::applyPIDConfig() {
    return sendGroup<KTabPIDMSG>(PID_GROUP, I_PID_PORT,
                                 [this](KTabPIDMSG& msg) { return buildPIDMessage(store(), msg); });
}

bool KTabBase::applyIPRemapRules() {
    return sendGroup<KTabIPRemapMSG>(ipRemapParams, I_IP_REMAP_CONFIG_PORT,
                                     [this](KTabIPRemapMSG& msg) { return buildIPRemapMessage(store(), msg); });
}
