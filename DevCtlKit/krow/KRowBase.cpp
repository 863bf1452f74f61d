/*
 * Carries the KRow side of the table protocol: login, the PID table and the IP-remap rules. Reads
 * fetch a whole message and store it only on success, so a failed read changes no stored value
 * here. Writes go the other way, with a builder filling the message from the store and able to
 * call off the send.
 */
#include "KRowBase.h"

#include "KRowTableMessages.h"
#include "WireFormat.h"

namespace {

const ReceiverParameter ipRemapParams[] = {
    IP_REMAP_ENABLE, MCAST_SOURCE_REMAP, ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION,
};

// The first DSP firmware with multicast source remapping: 2.10.
const int MCAST_SOURCE_VERSION = 2;
const int MCAST_SOURCE_REVISION = 10;

}  // namespace

KRowBase::KRowBase() = default;

KRowBase::KRowBase(unsigned char*) : KRowBase() {}

int KRowBase::pidRoutes() const {
    return KROW_PID_ROUTES;
}

bool KRowBase::setFixedParameters(unsigned char* buffer) {
    if (!TableProtocolBase::setFixedParameters(buffer)) {
        return false;
    }
    // The version comes from the current values, so this must follow the base call. Major and
    // minor are compared as separate numbers: 2.9 loses the feature, while 2.10 and 3.0 keep it.
    if (receiverTypeCode() == R_K83M29) {
        int version = static_cast<int16_t>(getParameter(DSP_VERSION, CURRENT).asShort());
        int revision = static_cast<int16_t>(getParameter(DSP_REVISION, CURRENT).asShort());
        if (version < MCAST_SOURCE_VERSION || (version == MCAST_SOURCE_VERSION && revision < MCAST_SOURCE_REVISION)) {
            parameterMask[MCAST_SOURCE_REMAP] = 0;
        }
    }
    return true;
}

bool KRowBase::login(const std::string& password) {
    // Login is a PID table read; the reply has the request's layout, hence the same expected size.
    KRowPIDMSG request{};
    put16(request.Opcode, TABLE_OP_READ);
    return loginByRead(password, request, PID_CONFIG_PORT, sizeof(KRowPIDMSG));
}

bool KRowBase::readPIDTable() {
    KRowPIDMSG reply;
    if (!readList<KRowPIDMSG>(I_PID_PORT, reply)) {
        return false;
    }
    storeKRowPIDTable(store(), reply);
    return true;
}

bool KRowBase::readIPRemapRules() {
    KRowIPRemapMSG reply;
    if (!readList<KRowIPRemapMSG>(I_IP_REMAP_CONFIG_PORT, reply)) {
        return false;
    }
    storeKRowIPRemapRules(store(), reply);
    return true;
}

bool KRowBase::applyPIDConfig() {
    return sendGroup<KRowPIDMSG>(PID_GROUP, I_PID_PORT,
                                 [this](KRowPIDMSG& msg) { return buildKRowPIDMessage(store(), msg); });
}

bool KRowBase::applyIPRemapRules() {
    return sendGroup<KRowIPRemapMSG>(ipRemapParams, I_IP_REMAP_CONFIG_PORT,
                                     [this](KRowIPRemapMSG& msg) { return buildKRowIPRemapMessage(store(), msg); });
}
