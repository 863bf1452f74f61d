#include "K62Base.h"

#include "K62StatusDecoder.h"
#include "WireFormat.h"

namespace {

const ReceiverParameter rfParams[] = {
    LBAND_FREQUENCY,
    SYMBOL_RATE,
    DVB_SIGNAL_TYPE_CONTROL,
    LNB_POWER,
    BAND,
    POLARITY,
    HI_VOLTAGE_SWITCH,
    LONG_LINE_COMPENSATION_SWITCH,
    POLARITY_SWITCHING_VOLTAGE,
    BAND_SWITCHING_TONE_FREQUENCY,
    LO_FREQUENCY,
    CARRIER_OVER_LO,
};
const uint8_t K62_VITERBI_RATE = 0;

std::string highNibble(unsigned char byte) {
    return std::to_string(byte >> 4);
}

std::string lowNibble(unsigned char byte) {
    return std::to_string(byte & 0x0F);
}

}  // namespace

K62Base::K62Base() = default;

K62Base::K62Base(unsigned char* packet) : KTabBase(packet) {}

size_t K62Base::statusPacketSize() const {
    return sizeof(K62StatusMSG);
}

std::string K62Base::fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) {
    if (buffer == nullptr) {
        return "";
    }
    switch (p) {
        case DSP_VERSION:
            return highNibble(buffer[offsetof(K62StatusMSG, DSPFirmWare)]);
        case DSP_REVISION:
            return lowNibble(buffer[offsetof(K62StatusMSG, DSPFirmWare)]);
        case CAM_VERSION:
            return std::to_string(buffer[offsetof(K62StatusMSG, CAMVersion)]);
        case CAM_REVISION:
            return highNibble(buffer[offsetof(K62StatusMSG, CAMRevision)]);
        case FPGA_VERSION:
            return std::to_string(buffer[offsetof(K62StatusMSG, FPGAVersion)]);
        case FPGA_REVISION:
            return std::to_string(buffer[offsetof(K62StatusMSG, FPGARevision)]);
        case RECEIVER_MAC:
            return macText(buffer + offsetof(K62StatusMSG, ReceiverMAC));
        default:
            return "";
    }
}

std::string K62Base::dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) {
    static const K62StatusDecoder decoder;
    return decoder.decode(p, buffer, statusLengthOf(buffer), index);
}

bool K62Base::applyRFConfig() {
    return applyRFSettings(rfParams, K62_VITERBI_RATE);
}

void K62Base::initModelAttributes(unsigned featureBlocks) {
    initAttributeTable(K62_FAMILY_BLOCK | featureBlocks);
}
