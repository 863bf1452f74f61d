/*
 * Gives the K41Tab base the identity and feature mask of device code 108.
 */
#include "K41M16.h"

namespace {

const int DEVICE_CODE = 108;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                RF_FIRMWARE_VERSION_BLOCK |
                                IP_REMAP_BLOCK;

}  // namespace

K41M16::K41M16() {
    initAttributes();
}

K41M16::K41M16(unsigned char* packet) : K41TabBase(packet) {
    buildFromPacket(packet);
}

K41M16::~K41M16() = default;

int K41M16::typeIDCode() {
    return DEVICE_CODE;
}

int K41M16::receiverTypeCode() {
    return R_K41M16;
}

void K41M16::initAttributes() {
    // The family block is left out of the mask because initModelAttributes ORs it in.
    initModelAttributes(FEATURE_BLOCKS);
}
