#include "IdentityFields.h"

#include "WireFormat.h"

namespace {

const unsigned HIGH_NIBBLE = 4;

std::string byteText(const unsigned char* packet, size_t offset, unsigned shift) {
    return offset == NO_IDENTITY_FIELD ? "" : std::to_string(packet[offset] >> shift);
}

}  // namespace

std::string identityFieldText(ReceiverParameter p, const unsigned char* packet, const IdentityOffsets& offsets) {
    if (packet == nullptr) {
        return "";
    }
    switch (p) {
    case DSP_VERSION: return std::to_string(packet[offsets.dspFirmware] >> HIGH_NIBBLE);
    case DSP_REVISION: return std::to_string(packet[offsets.dspFirmware] & 0x0F);
    case CAM_VERSION: return byteText(packet, offsets.camVersion, 0);
    case CAM_REVISION: return byteText(packet, offsets.camRevision, HIGH_NIBBLE);
    case FPGA_VERSION: return byteText(packet, offsets.fpgaVersion, 0);
    case FPGA_REVISION:
        return byteText(packet, offsets.fpgaRevision, offsets.fpgaRevisionInHighNibble ? HIGH_NIBBLE : 0);
    case RF_FIRMWARE_VERSION:
        return offsets.rfFirmware == NO_IDENTITY_FIELD ? "" : std::to_string(get16(packet + offsets.rfFirmware));
    case RECEIVER_MAC: return macText(packet + offsets.mac);
    default: return "";
    }
}
