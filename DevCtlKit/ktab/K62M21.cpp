/*
 * Identifies device code 120 to K62Base and selects its attributes, cipher key upload among them.
 */
#include "K62M21.h"

namespace {

const int DEVICE_CODE = 120;
// Unlike K62M18 to K62M20, this mask has no code download and reset block.
const unsigned FEATURE_BLOCKS = FPGA_VERSION_BLOCK |
                                CAM_BLOCK |
                                DESTINATIONS_AND_PAT_BLOCK |
                                CIPHER_KEY_BLOCK;

}  // namespace

K62M21::K62M21() {
    initAttributes();
}

K62M21::K62M21(unsigned char* packet) : K62Base(packet) {
    buildFromPacket(packet);
}

K62M21::~K62M21() = default;

int K62M21::typeIDCode() {
    return DEVICE_CODE;
}

int K62M21::receiverTypeCode() {
    return R_K62M21;
}

void K62M21::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
