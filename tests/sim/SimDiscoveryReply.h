#ifndef SIMDISCOVERYREPLY_H
#define SIMDISCOVERYREPLY_H

// The 40-byte answer to a discovery (or identify) request, as every family sends it: opcode
// 0x800C, the device code at bytes 2-3, the firmware versions at 4-19 (each family fills what
// it has, the rest stays zero), the MAC at 20-25, address, mask and gateway at 26-37 and the
// command port at 38-39.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SimIdentity.h"

struct SimDiscoveryReply {
    static constexpr size_t SIZE = 40;
    static constexpr uint16_t OPCODE = 0x800C;

    uint16_t deviceCode = 0;
    uint16_t dspVersion = 0;
    uint16_t dspRevision = 0;
    uint16_t dspMinorRevision = 0;
    uint16_t protocolVersion = 0;
    uint16_t protocolRevision = 0;
    uint16_t camVersion = 0;
    uint16_t camRevision = 0;
    uint8_t fpgaVersion = 0;
    uint8_t fpgaRevision = 0;
    SimMac mac{};
    SimAddress ip{};
    SimAddress mask{};
    SimAddress gateway{};
    uint16_t commandPort = 0;

    std::vector<uint8_t> bytes() const;
};

#endif
