/*
 * Configures K62Base for device code 115 with the CAM, destination, forwarding and remap features
 * together; the model's differences sit in one mask and two codes.
 */
#include "K62M20.h"

namespace {

const int DEVICE_CODE = 115;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                FPGA_VERSION_BLOCK |
                                CAM_BLOCK |
                                DESTINATIONS_AND_PAT_BLOCK |
                                FORWARD_ALL_BLOCK |
                                IP_REMAP_BLOCK;

}  // namespace

K62M20::K62M20() {
    initAttributes();
}

K62M20::K62M20(unsigned char* packet) : K62Base(packet) {
    // Needed here, as K62Base's constructor does not read the packet.
    buildFromPacket(packet);
}

K62M20::~K62M20() = default;

int K62M20::typeIDCode() {
    return DEVICE_CODE;
}

int K62M20::receiverTypeCode() {
    return R_K62M20;
}

void K62M20::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
