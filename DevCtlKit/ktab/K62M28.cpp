/*
 * Presents device code 119 as a K62 model with firmware download features and no FPGA version
 * block.
 */
#include "K62M28.h"

namespace {

const int DEVICE_CODE = 119;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                NETWORK_CODE_DOWNLOAD_BLOCK;

}  // namespace

K62M28::K62M28() {
    initAttributes();
}

K62M28::K62M28(unsigned char* packet) : K62Base(packet) {
    buildFromPacket(packet);
}

K62M28::~K62M28() = default;

int K62M28::typeIDCode() {
    return DEVICE_CODE;
}

int K62M28::receiverTypeCode() {
    return R_K62M28;
}

void K62M28::initAttributes() {
    // K62_FAMILY_BLOCK is added by initModelAttributes.
    initModelAttributes(FEATURE_BLOCKS);
}
