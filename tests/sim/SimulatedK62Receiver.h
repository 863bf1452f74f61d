#ifndef SIMULATEDK62RECEIVER_H
#define SIMULATEDK62RECEIVER_H

// A K62-family receiver (any of the ten K62 models): the KTab table protocol, the 424-byte
// status packet built field by field from its state.
//
//   KTabSimConfig config;
//   config.model = KTabSimModel::byName("K62M20");
//   config.password = "secret";
//   SimulatedK62Receiver sim(config);
//   ASSERT_TRUE(sim.start()) << sim.error();
//   ... log in to sim.address() ...
//   EXPECT_EQ(sim.tables().pidRoutes[0].pidWord, 0x2100);

#include <array>
#include <cstdint>
#include <vector>

#include "SimulatedKTabReceiver.h"

// The status fields of the 424-byte packet that are not settings or tables.
struct K62StatusFields {
    int16_t temperature = 40;
    uint8_t fpgaVersion = 3;
    uint8_t fpgaRevision = 1;
    int16_t lnbVoltage = 18;
    uint16_t uncorrectables = 0;
    uint16_t sequenceNumber = 0;
    uint16_t rsaFlag = 0;
    uint16_t csFlag = 0;
    std::array<uint8_t, 16> productId{};
    uint8_t camVersion = 0;
    uint8_t camRevision = 0;
    uint16_t dvbsStatus = 0x0D01;  // code rate / MODCOD byte, then the status bits (bit 0 lock)
    int16_t frequencyOffset = 0;   // kHz
    int16_t signalLevel = -50;     // dBm
    int16_t cnRatio = 123;         // dB x 10 in the newer layout, x 100 in the older
    uint16_t vberOrPer = 0;
    uint16_t bchErrorRate = 0;
    uint16_t ldpcErrorRate = 0;
    uint16_t dvbsSignature = 0x5555;  // 0x5555 marks the newer layout
    uint16_t ethernetTransmit = 0;
    uint16_t ethernetDropped = 0;
    uint16_t ethernetReceive = 0;
    uint16_t ethernetReceiveError = 0;
    uint16_t dvbScrambled = 0;
    uint16_t dvbAccepted = 0;
    uint16_t dvbDescrambled = 0;
    uint16_t syncLoss = 0;
    uint8_t cardStatus = 0;
    uint8_t filterExtraBits = 0;   // bits of the Filter byte besides IGMP (bit 2)
    uint64_t totalDvbPacketsAccepted = 0;
    uint64_t totalDvbPacketsInError = 0;
    uint64_t totalEthernetPacketsOut = 0;
    uint64_t totalUncorrectableTsPackets = 0;
};

struct K62State : KTabState {
    K62StatusFields status;
};

// The 424-byte status packet of the state, field by field.
std::vector<uint8_t> k62StatusPacket(const K62State& state);

class SimulatedK62Receiver final : public SimulatedFamily<SimulatedKTabReceiver, K62State> {
public:
    static constexpr size_t STATUS_PACKET_SIZE = 424;

    explicit SimulatedK62Receiver(const KTabSimConfig& config = KTabSimConfig());
    ~SimulatedK62Receiver() override;


protected:
    std::vector<uint8_t> statusPacket() const override;
};

#endif
