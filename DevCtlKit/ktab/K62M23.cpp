/*
 * Presents device code 122 as a K62 model that has the key server block where K62M21 has the
 * cipher key block.
 */
#include "K62M23.h"

namespace {

const int DEVICE_CODE = 122;
const unsigned FEATURE_BLOCKS = FPGA_VERSION_BLOCK |
                                CAM_BLOCK |
                                DESTINATIONS_AND_PAT_BLOCK |
                                KEY_SERVER_BLOCK;

}  // namespace

K62M23::K62M23() {
    initAttributes();
}

K62M23::K62M23(unsigned char* packet) : K62Base(packet) {
    buildFromPacket(packet);
}

K62M23::~K62M23() = default;

int K62M23::typeIDCode() {
    return DEVICE_CODE;
}

int K62M23::receiverTypeCode() {
    return R_K62M23;
}

void K62M23::initAttributes() {
    // The mask is ORed with the family block in K62Base.
    initModelAttributes(FEATURE_BLOCKS);
}
