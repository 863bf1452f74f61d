#include "K41TabBase.h"

#include "K41M12StatusMSG.h"
#include "K41TabStatusDecoder.h"
#include "WireFormat.h"

namespace {

// No DVB_SIGNAL_TYPE_CONTROL: the family's RF message never carries the DVB-S2 bit.
const ReceiverParameter rfParams[] = {
    LBAND_FREQUENCY,
    SYMBOL_RATE,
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
const uint8_t K41TAB_VITERBI_RATE = 8;
// The family's IP-remap table shares its port with the PSI tables.
const uint16_t K41TAB_IP_REMAP_PORT = PSI_TABLE_PORT;

}  // namespace

K41TabBase::K41TabBase() {
    config_ports[I_IP_REMAP_CONFIG_PORT] = K41TAB_IP_REMAP_PORT;
}

K41TabBase::K41TabBase(unsigned char*) : K41TabBase() {}

size_t K41TabBase::statusPacketSize() const {
    return sizeof(K41M12StatusMSG);
}

std::string K41TabBase::fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) {
    if (buffer == nullptr) {
        return "";
    }
    const unsigned char* firmware = buffer + offsetof(K41M12StatusMSG, MicroFirmWare);
    unsigned dsp = buffer[offsetof(K41M12StatusMSG, DSPFirmWare)];
    switch (p) {
        case DSP_VERSION:
            return std::to_string(dsp >> 4);
        case DSP_REVISION:
            return std::to_string(dsp & 0x0F);
        case RF_FIRMWARE_VERSION:
            return std::to_string(get16(firmware));
        case FPGA_VERSION:
        case CAM_VERSION:
            return std::to_string(firmware[0]);
        case FPGA_REVISION:
        case CAM_REVISION:
            return std::to_string(firmware[1] >> 4);
        case RECEIVER_MAC:
            return macText(buffer + offsetof(K41M12StatusMSG, ReceiverMAC));
        default:
            return "";
    }
}

std::string K41TabBase::dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) {
    static const K41TabStatusDecoder decoder;
    return decoder.decode(p, buffer, statusLengthOf(buffer), index, getParameter(DEVICE_TYPE, CURRENT).asShort());
}

bool K41TabBase::applyRFConfig() {
    return applyRFSettings(rfParams, K41TAB_VITERBI_RATE);
}

void K41TabBase::initModelAttributes(unsigned featureBlocks) {
    initAttributeTable(K41TAB_FAMILY_BLOCK | featureBlocks);
}
