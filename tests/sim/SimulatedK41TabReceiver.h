#ifndef SIMULATEDK41TABRECEIVER_H
#define SIMULATEDK41TABRECEIVER_H

// A K41Tab-family receiver (any of the eight K41Tab models): the KTab table protocol with the
// IP-remap table on UDP 39318, the 426-byte status packet built from its state with raw
// demodulator registers; its RF message (no DVB-S2 bit, rate byte 8) is kept as it came.

#include <array>
#include <cstdint>

#include "SimulatedKTabReceiver.h"

struct K41TabStatusFields {
    std::array<uint8_t, 32> productId{};
    uint16_t microFirmware = 0x0312;  // RF firmware, FPGA or CAM version by model
    uint8_t viterbiRate = 2;          // code rate code (2 = three quarters)
    uint8_t demodulatorStatus = 0x11;  // bit 0 signal lock, bit 4 data lock
    uint8_t signalStrength = 100;     // AGC reading
    uint32_t vberMantissa = 1;        // 24 bits
    uint8_t vberExponent = 6;
    uint8_t uncorrectables = 0;
    uint8_t demodulatorGain = 0;
    uint8_t nest = 0;
    uint8_t clockOffset = 0;
    int16_t frequencyError = 0;
    uint8_t adcMid = 0;
    uint8_t adcClip = 0;
    uint8_t digitalGain = 0;
    uint8_t aaClamp = 0;
    uint16_t rfEnd = 0;
    bool lnbFault = false;            // bit 7 of the LNB byte
    uint16_t ethernetTransmit = 0;
    uint16_t ethernetDropped = 0;
    uint16_t ethernetReceive = 0;
    uint16_t ethernetReceiveError = 0;
    uint16_t dvbScrambled = 0;
    uint16_t dvbAccepted = 0;
    uint16_t dvbDescrambled = 0;
    uint16_t syncLoss = 0;
    uint8_t filterExtraBits = 0;
    uint8_t cardStatus = 0;
    // Written in the word order the DSP firmware byte selects.
    uint64_t totalDvbPacketsAccepted = 0;
    uint64_t totalDvbPacketsInError = 0;
    uint64_t totalEthernetPacketsOut = 0;
    uint64_t totalUncorrectableTsPackets = 0;
};

struct K41TabState : KTabState {
    K41TabStatusFields status;
};

class SimulatedK41TabReceiver final : public SimulatedFamily<SimulatedKTabReceiver, K41TabState> {
public:
    static constexpr size_t STATUS_PACKET_SIZE = 426;

    // config.model must be a K41Tab model.
    explicit SimulatedK41TabReceiver(const KTabSimConfig& config);
    ~SimulatedK41TabReceiver() override;


protected:
    std::vector<uint8_t> statusPacket() const override;
};

#endif
