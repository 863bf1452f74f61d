#ifndef IDENTITYFIELDS_H
#define IDENTITYFIELDS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "ReceiverParameter.h"

// The offset of a field a status packet does not have: its parameter reads as "".
const size_t NO_IDENTITY_FIELD = SIZE_MAX;

// Where a status packet keeps the receiver's identity: the DSP firmware byte (version in the
// high nibble, revision in the low), the CAM version and revision bytes (revision in the high
// nibble), the FPGA version and revision bytes, the six MAC bytes and the big-endian 16-bit RF
// firmware word. Layouts may give two fields the same bytes.
struct IdentityOffsets {
    size_t dspFirmware;
    size_t camVersion;
    size_t camRevision;
    size_t fpgaVersion;
    size_t fpgaRevision;
    size_t mac;
    size_t rfFirmware = NO_IDENTITY_FIELD;
    bool fpgaRevisionInHighNibble = false;  // as the CAM revision; else the whole byte
};

// The text of one identity parameter in the packet, decimal (the MAC as 02-47-19-...); "" for
// every other parameter, a field the layout does not have or a null packet.
// REQUIRES: packet holds every offset named.
std::string identityFieldText(ReceiverParameter p, const unsigned char* packet, const IdentityOffsets& offsets);

#endif
