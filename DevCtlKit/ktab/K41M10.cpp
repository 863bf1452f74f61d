/*
 * Gives the shared K41Tab code this model's identity and its single feature block.
 */
#include "K41M10.h"

namespace {

const int DEVICE_CODE = 105;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK;

}  // namespace

K41M10::K41M10() {
    initAttributes();
}

K41M10::K41M10(unsigned char* packet) : K41TabBase(packet) {
    // Runs after the base is built, when virtual calls reach K41M10's overrides.
    buildFromPacket(packet);
}

K41M10::~K41M10() = default;

int K41M10::typeIDCode() {
    return DEVICE_CODE;
}

int K41M10::receiverTypeCode() {
    return R_K41M10;
}

void K41M10::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}
