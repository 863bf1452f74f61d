/*
 * Supplies the K41Tab base with device code 106, a receiver type and a feature mask, from which
 * the default constructor builds the attribute table.
 */
#include "K41M14.h"

namespace {

const int DEVICE_CODE = 106;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                FPGA_VERSION_BLOCK |
                                DESTINATIONS_AND_PAT_BLOCK |
                                FORWARD_ALL_BLOCK |
                                FIXED_KEYS_BLOCK;

}  // namespace

K41M14::K41M14() {
    // During construction this virtual call runs K41M14's own version.
    initAttributes();
}

K41M14::K41M14(unsigned char* packet) : K41TabBase(packet) {
    buildFromPacket(packet);
}

K41M14::~K41M14() = default;

int K41M14::typeIDCode() {
    return DEVICE_CODE;
}

int K41M14::receiverTypeCode() {
    return R_K41M14;
}

void K41M14::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
