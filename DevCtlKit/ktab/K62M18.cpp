/*
 * Fills in the model-specific answers for device code 113, leaving packet decoding and RF messages
 * to K62Base.
 */
#include "K62M18.h"

namespace {

const int DEVICE_CODE = 113;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                FPGA_VERSION_BLOCK |
                                DESTINATIONS_AND_PAT_BLOCK |
                                FORWARD_ALL_BLOCK |
                                IP_REMAP_BLOCK;

}  // namespace

K62M18::K62M18() {
    initAttributes();
}

K62M18::K62M18(unsigned char* packet) : K62Base(packet) {
    // A call from a base constructor could not reach K62M18's overrides, so the packet is taken in
    // here.
    buildFromPacket(packet);
}

K62M18::~K62M18() = default;

int K62M18::typeIDCode() {
    return DEVICE_CODE;
}

int K62M18::receiverTypeCode() {
    return R_K62M18;
}

void K62M18::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
