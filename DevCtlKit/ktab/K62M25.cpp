/*
 * Presents device code 117 as a K62 model whose mask is that of K62M18 with the fixed keys block
 * added.
 */
#include "K62M25.h"

namespace {

const int DEVICE_CODE = 117;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                FPGA_VERSION_BLOCK |
                                DESTINATIONS_AND_PAT_BLOCK |
                                FORWARD_ALL_BLOCK |
                                FIXED_KEYS_BLOCK |
                                IP_REMAP_BLOCK;

}  // namespace

K62M25::K62M25() {
    // Without this call a default-built K62M25 would lack its model's attributes; the base
    // constructors cannot reach this override.
    initAttributes();
}

K62M25::K62M25(unsigned char* packet) : K62Base(packet) {
    buildFromPacket(packet);
}

K62M25::~K62M25() = default;

int K62M25::typeIDCode() {
    return DEVICE_CODE;
}

int K62M25::receiverTypeCode() {
    return R_K62M25;
}

void K62M25::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
