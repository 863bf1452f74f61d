#include "IdentityFields.h"

#include "WireFormat.h"

std::string identityFieldText(ReceiverParameter p, const unsigned char* packet, const IdentityOffsets& offsets) {
    if (packet == nullptr) {
        return "";
    }
    switch (p) {
    case DSP_VERSION: return std::to_string(packet[offsets.dspFirmware] >> 4);
    case DSP_REVISION: return std::to_string(packet[offsets.dspFirmware] & 0x0F);
    case CAM_VERSION: return std::to_string(packet[offsets.camVersion]);
    case CAM_REVISION: return std::to_string(packet[offsets.camRevision] >> 4);
    case FPGA_VERSION: return std::to_string(packet[offsets.fpgaVersion]);
    case FPGA_REVISION: return std::to_string(packet[offsets.fpgaRevision]);
    case RECEIVER_MAC: return macText(packet + offsets.mac);
    default: return "";
    }
}
