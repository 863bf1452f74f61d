/*
 * Describes the K41Tab model with device code 104 through a few overrides; packet handling stays
 * in the base classes.
 */
#include "K41M15.h"

namespace {

const int DEVICE_CODE = 104;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                DESTINATIONS_AND_PAT_BLOCK |
                                FORWARD_ALL_BLOCK;

}  // namespace

K41M15::K41M15() {
    initAttributes();
}

K41M15::K41M15(unsigned char* packet) : K41TabBase(packet) {
    // The base constructor leaves the packet unread, so it is handed on here.
    buildFromPacket(packet);
}

K41M15::~K41M15() = default;

int K41M15::typeIDCode() {
    return DEVICE_CODE;
}

int K41M15::receiverTypeCode() {
    return R_K41M15;
}

void K41M15::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
