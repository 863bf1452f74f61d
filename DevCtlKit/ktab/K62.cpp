/*
 * Defines the K62 family model with device code 112, whose feature mask becomes an attribute table
 * in the default constructor.
 */
#include "K62.h"

namespace {

const int DEVICE_CODE = 112;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                FPGA_VERSION_BLOCK |
                                IP_REMAP_BLOCK;

}  // namespace

K62::K62() {
    initAttributes();
}

K62::K62(unsigned char* packet) : K62Base(packet) {
    buildFromPacket(packet);
}

K62::~K62() = default;

int K62::typeIDCode() {
    return DEVICE_CODE;
}

int K62::receiverTypeCode() {
    return R_K62;
}

void K62::initAttributes() {
    // K62Base adds K62_FAMILY_BLOCK to the mask.
    initModelAttributes(FEATURE_BLOCKS);
}
