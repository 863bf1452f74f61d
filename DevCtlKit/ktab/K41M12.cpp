/*
 * Holds the K41M12 codes and feature mask, leaving all other behaviour to K41TabBase.
 */
#include "K41M12.h"

namespace {

const int DEVICE_CODE = 105;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK;

}  // namespace

K41M12::K41M12() {
    initAttributes();
}

K41M12::K41M12(unsigned char* packet) : K41TabBase(packet) {
    buildFromPacket(packet);
}

K41M12::~K41M12() = default;

int K41M12::typeIDCode() {
    return DEVICE_CODE;
}

int K41M12::receiverTypeCode() {
    // The device code cannot replace this value, because K41M10 returns the same one.
    return R_K41M12;
}

void K41M12::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
