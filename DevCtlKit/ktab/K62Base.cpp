#include "K62Base.h"

#include "WireFormat.h"

namespace {

const ReceiverParameter networkParams[] = {
    RECEIVER_IP,         SUBNET_MASK,           DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP,
    UNICAST_STATUS_PORT, BROADCAST_STATUS_PORT, IGMP_ENABLE,
};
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
const size_t STATUS_SIZE = sizeof(K62StatusMSG);

std::string highNibble(unsigned char byte) {
    return std::to_string(byte >> 4);
}

std::string lowNibble(unsigned char byte) {
    return std::to_string(byte & 0x0F);
}

}  // namespace

K62Base::K62Base() = default;

K62Base::K62Base(unsigned char* packet) : KTabBase(packet) {}

void K62Base::clear(bool clear_network) {
    clearSettings(clear_network, networkParams);
}

bool K62Base::reset() {
    return sendReset();
}

bool K62Base::getCAMProductInfo() {
    return false;
}

bool K62Base::getMMIMenu() {
    return false;
}

bool K62Base::closeMMI() {
    return false;
}

bool K62Base::getMMIMessage() {
    return false;
}

bool K62Base::sendMMIMenuOption(int) {
    return false;
}

bool K62Base::sendMMIListOption(int) {
    return false;
}

bool K62Base::sendMMICancel() {
    return false;
}

bool K62Base::sendMMIAnswer(std::string) {
    return false;
}

bool K62Base::pollStatus(unsigned char* packet, int timeout) {
    return pollStatusPacket(packet, timeout, STATUS_SIZE);
}

// REQUIRES: buffer holds a whole status packet (the poll and the status wait only pass those).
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

std::string K62Base::dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int) {
    if (p == DSP_VERSION || p == DSP_REVISION) {
        return fixedParamFromStatus(p, buffer);
    }
    return "";
}

bool K62Base::applyNetworkConfig() {
    return applyNetworkSettings(networkParams);
}

bool K62Base::applyRFConfig() {
    return applyRFSettings(rfParams, K62_VITERBI_RATE);
}
