#include "K41TabBase.h"

#include "IdentityFields.h"
#include "K41M12StatusMSG.h"
#include "K41TabStatusDecoder.h"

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

// One word, MicroFirmWare, reads whole as the RF firmware version and by its bytes as the CAM
// pair and the FPGA pair, both revisions in the high nibble.
const size_t FIRMWARE_WORD = offsetof(K41M12StatusMSG, MicroFirmWare);
const IdentityOffsets K41TAB_IDENTITY = {
    offsetof(K41M12StatusMSG, DSPFirmWare),
    FIRMWARE_WORD,
    FIRMWARE_WORD + 1,
    FIRMWARE_WORD,
    FIRMWARE_WORD + 1,
    offsetof(K41M12StatusMSG, ReceiverMAC),
    FIRMWARE_WORD,
    true,
};

}  // namespace

K41TabBase::K41TabBase() {
    config_ports[I_IP_REMAP_CONFIG_PORT] = K41TAB_IP_REMAP_PORT;
}

K41TabBase::K41TabBase(unsigned char*) : K41TabBase() {}

size_t K41TabBase::statusPacketSize() const {
    return sizeof(K41M12StatusMSG);
}

std::string K41TabBase::fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) {
    return identityFieldText(p, buffer, K41TAB_IDENTITY);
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
