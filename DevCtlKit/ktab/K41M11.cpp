/*
 * Defines the model by two codes and a feature mask; the rest is inherited.
 */
#include "K41M11.h"

namespace {

const int DEVICE_CODE = 107;
// Each block is OR-ed in, so adding or dropping a feature changes only this mask.
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                FPGA_VERSION_BLOCK |
                                FIXED_KEYS_BLOCK;

}  // namespace

K41M11::K41M11() {
    initAttributes();
}

K41M11::K41M11(unsigned char* packet) : K41TabBase(packet) {
    buildFromPacket(packet);
}

K41M11::~K41M11() = default;

int K41M11::typeIDCode() {
    return DEVICE_CODE;
}

int K41M11::receiverTypeCode() {
    return R_K41M11;
}

void K41M11::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
