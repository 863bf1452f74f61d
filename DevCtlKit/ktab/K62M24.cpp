/*
 * Presents device code 116 as a K62 model, adding the fixed keys block to the mask used by K62.
 */
#include "K62M24.h"

namespace {

const int DEVICE_CODE = 116;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                FPGA_VERSION_BLOCK |
                                FIXED_KEYS_BLOCK |
                                IP_REMAP_BLOCK;

}  // namespace

K62M24::K62M24() {
    initAttributes();
}

K62M24::K62M24(unsigned char* packet) : K62Base(packet) {
    // Follows the base constructor, which passes over the packet's contents.
    buildFromPacket(packet);
}

K62M24::~K62M24() = default;

int K62M24::typeIDCode() {
    return DEVICE_CODE;
}

int K62M24::receiverTypeCode() {
    return R_K62M24;
}

void K62M24::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
