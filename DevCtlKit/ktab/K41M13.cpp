/*
 * Ties device codes 102 and 118 to one K41Tab model and gives the base its feature mask, which the
 * default constructor turns into the attribute table.
 */
#include "K41M13.h"

namespace {

const int DEVICE_CODE = 102;
const int SECOND_DEVICE_CODE = 118;
const unsigned FEATURE_BLOCKS = CODE_DOWNLOAD_AND_RESET_BLOCK |
                                CAM_BLOCK |
                                DESTINATIONS_AND_PAT_BLOCK |
                                FORWARD_ALL_BLOCK;

}  // namespace

K41M13::K41M13() {
    initAttributes();
}

K41M13::K41M13(unsigned char* packet) : K41TabBase(packet) {
    buildFromPacket(packet);
}

K41M13::~K41M13() = default;

int K41M13::typeIDCode() {
    return DEVICE_CODE;
}

int K41M13::receiverTypeCode() {
    return R_K41M13;
}

void K41M13::initAttributes() {
    initModelAttributes(FEATURE_BLOCKS);
}

// Accepts 118 as well as 102, while typeIDCode answers 102 for both.
bool K41M13::isOwnDeviceCode(int code) {
    return code == DEVICE_CODE || code == SECOND_DEVICE_CODE;
}
