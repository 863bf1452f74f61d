/*
 * Connects the common receiver code to the K62 packet: status texts come from K62StatusDecoder, RF
 * settings go out with a rate byte of 0, and a model's feature mask is joined with the family
 * block.
 */
#include "K62Base.h"

#include "K62StatusDecoder.h"
#include "WireFormat.h"

namespace {

const ParameterGroup rfParams(K62_RF_GROUP);
const uint8_t K62_VITERBI_RATE = 0;

}  // namespace

K62Base::K62Base() = default;

K62Base::K62Base(unsigned char* packet) : KTabBase(packet) {}

size_t K62Base::statusPacketSize() const {
    return sizeof(K62StatusMSG);
}

std::string K62Base::fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) {
    return K62StatusDecoder::identityText(p, buffer);
}

std::string K62Base::dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) {
    // Built on the first call and then shared by all K62 receivers.
    static const K62StatusDecoder decoder;
    return decoder.decode(p, buffer, statusLengthOf(buffer), index);
}

bool K62Base::applyRFConfig() {
    return applyRFSettings(rfParams, K62_VITERBI_RATE);
}

void K62Base::initModelAttributes(unsigned featureBlocks) {
    initAttributeTable(K62_FAMILY_BLOCK | featureBlocks);
}
