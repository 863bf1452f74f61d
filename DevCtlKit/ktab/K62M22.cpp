/*
 * Identifies device code 121 to K62Base, with the attributes of K62M21 plus the cipher version.
 */
#include "K62M22.h"

namespace {

const int DEVICE_CODE = 121;
// The first four blocks repeat K62M21's mask, so a change common to both needs two edits.
const unsigned FEATURE_BLOCKS = FPGA_VERSION_BLOCK |
                                CAM_BLOCK |
                                DESTINATIONS_AND_PAT_BLOCK |
                                CIPHER_KEY_BLOCK |
                                CIPHER_VERSION_BLOCK;

}  // namespace

K62M22::K62M22() {
    initAttributes();
}

K62M22::K62M22(unsigned char* packet) : K62Base(packet) {
    buildFromPacket(packet);
}

K62M22::~K62M22() = default;

int K62M22::typeIDCode() {
    return DEVICE_CODE;
}

int K62M22::receiverTypeCode() {
    return R_K62M22;
}

void K62M22::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
