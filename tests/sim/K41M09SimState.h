#ifndef K41M09SIMSTATE_H
#define K41M09SIMSTATE_H

// What a K41M09 receiver keeps, field by field as it travels: 16-bit words as numbers,
// addresses as their four bytes in dotted order. Its network and RF settings are those a
// KTab-protocol receiver keeps; its own are the PID table and the raw demodulator readings.

#include <array>
#include <cstdint>

#include "KTabSimState.h"
#include "SimIdentity.h"

const int SIM_K41M09_PIDS = 16;

// The readings of the status packet that are not settings.
struct K41M09StatusFields {
    std::array<uint8_t, 32> productId{};
    uint8_t dspFirmware = 0x21;      // version in the high nibble, revision in the low
    uint16_t rfStatusValid = 1;
    uint16_t microFirmware = 0x0312;
    uint8_t codeRate = 2;            // the demodulator's DVB-S code-rate index (2: 3/4)
    uint8_t signalStrength = 105;    // raw AGC reading: higher is weaker
    uint8_t demodulatorStatus = 0x03;  // bit 0 signal lock, bit 1 data lock, bit 2 LNB fault
    uint32_t vberMantissa = 0;       // 24 bits
    uint8_t vberExponent = 0;
    uint8_t uncorrectables = 0;
    uint8_t demodulatorGain = 0;
    uint16_t rfEnd = 0;
    uint16_t ethernetTransmit = 0;
    uint16_t ethernetDropped = 0;
    uint16_t ethernetReceive = 0;
    uint16_t ethernetReceiveError = 0;
    uint16_t ethernetTransmitError = 0;
    uint16_t dvbAccepted = 0;
    uint16_t frontEndLockLoss = 0;
    uint16_t syncLoss = 0;
    uint8_t filterExtraBits = 0;     // bits of the Filter byte besides IGMP (bit 2)
    std::array<uint8_t, 6> dvbMac{};
    uint64_t totalDvbPacketsAccepted = 0;
    uint64_t totalDvbPacketsInError = 0;
    uint64_t totalEthernetPacketsOut = 0;
    uint64_t totalUncorrectableTsPackets = 0;
};

struct K41M09SimState : SimIdentity {
    uint8_t deviceCode = 85;
    KTabNetworkSettings network;
    KTabRFSettings rf;  // viterbiRate: what the last RF message carried
    // The PID words as the last write carried them: PID in bits 0-12, bit 0x2000 when enabled.
    std::array<uint16_t, SIM_K41M09_PIDS> pidWords = filledPids();
    K41M09StatusFields status;

    int resets = 0;           // accepted reset messages
    int passwordChanges = 0;  // accepted password changes

    static std::array<uint16_t, SIM_K41M09_PIDS> filledPids() {
        std::array<uint16_t, SIM_K41M09_PIDS> free{};
        free.fill(0x1FFF);
        return free;
    }
};

#endif
