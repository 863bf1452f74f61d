/*
 * Names device code 114 and its feature mask for K62Base, which decodes the status packet and
 * builds the attribute table.
 */
#include "K62M19.h"

namespace {

const int DEVICE_CODE = 114;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                FPGA_VERSION_BLOCK |
                                CAM_BLOCK |
                                IP_REMAP_BLOCK;

}  // namespace

K62M19::K62M19() {
    // A subclass's override would not run from here.
    initAttributes();
}

K62M19::K62M19(unsigned char* packet) : K62Base(packet) {
    buildFromPacket(packet);
}

K62M19::~K62M19() = default;

int K62M19::typeIDCode() {
    return DEVICE_CODE;
}

int K62M19::receiverTypeCode() {
    return R_K62M19;
}

void K62M19::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
