/*
 * Supplies the device code, model code and feature mask that set this model up.
 */
#include "K41M07.h"

namespace {

const int DEVICE_CODE = 103;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                CAM_BLOCK;

}  // namespace

K41M07::K41M07() {
    // Called from this body because a base constructor would not reach this override.
    initAttributes();
}

K41M07::K41M07(unsigned char* packet) : K41TabBase(packet) {
    buildFromPacket(packet);
}

K41M07::~K41M07() = default;

int K41M07::typeIDCode() {
    return DEVICE_CODE;
}

int K41M07::receiverTypeCode() {
    return R_K41M07;
}

void K41M07::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
