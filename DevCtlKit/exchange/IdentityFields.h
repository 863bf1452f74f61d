#ifndef IDENTITYFIELDS_H
#define IDENTITYFIELDS_H

#include <cstddef>
#include <string>

#include "ReceiverParameter.h"

// Where a status packet keeps the receiver's identity: the DSP firmware byte (version in the
// high nibble, revision in the low), the CAM version and revision bytes (revision in the high
// nibble), the FPGA version and revision bytes and the six MAC bytes.
struct IdentityOffsets {
    size_t dspFirmware;
    size_t camVersion;
    size_t camRevision;
    size_t fpgaVersion;
    size_t fpgaRevision;
    size_t mac;
};

// The text of one identity parameter in the packet, decimal (the MAC as 02-47-19-...); "" for
// every other parameter or a null packet. REQUIRES: packet holds every offset named.
std::string identityFieldText(ReceiverParameter p, const unsigned char* packet, const IdentityOffsets& offsets);

#endif
