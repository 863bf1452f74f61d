#ifndef SIMULATEDK83M29RECEIVER_H
#define SIMULATEDK83M29RECEIVER_H

// A K83M29 receiver: the KTab table protocol's ports, signature check, password, network,
// IP-remap (enable 0, 1 or 2) and reset handlers, with the KRow 64-byte PID message (streaming
// mode, one stream destination, 16 PIDs), the 40-byte DVB-S2 RF message and the 130-byte
// status packet, built field by field from its state. It keeps no PAT, CA programs, CAM
// watchdog, fixed keys, cipher key or key server: those ports are bound and silent.
//
//   K83M29SimConfig config;
//   config.password = "secret";
//   SimulatedK83M29Receiver sim(config);
//   ASSERT_TRUE(sim.start()) << sim.error();
//   sim.update([](K83M29State& s) { s.dspFirmware = 0x29; });  // before the factory reads it
//   ... log in to sim.address() ...
//   EXPECT_EQ(sim.snapshot().rf.goldCode, 262141u);

#include <array>
#include <cstdint>

#include "SimulatedKTabReceiver.h"

namespace krowsize {
const size_t PID = 64;
const size_t RF = 40;
const size_t STATUS = 130;
}  // namespace krowsize

const int SIM_KROW_PID_ROUTES = 16;

// The tuner settings as the RF message carries them and the status packet reports them.
struct K83M29RFSettings {
    uint16_t symbolRate = 27500;     // kilosymbols per second
    uint16_t frequency = 12000;      // units of 0.1 MHz
    uint8_t lnbConfig = 0x01;        // LNB switches, bit 0 up
    uint8_t demodConfig = 0x06;      // bits 1-2 signal type, bit 0 automatic rate, bit 3 ISI
    int16_t localOscillator = 9750;  // MHz, negative when the carrier is below the LO
    uint32_t goldCode = 0;           // 18 bits
    uint16_t inputStreamIdentifier = 0;
    uint16_t inputStreamIdentifierMask = 0;
    uint16_t targetModcod = 0;
};

// The measurements of the status packet.
struct K83M29StatusFields {
    uint8_t camVersion = 0;
    uint8_t camRevision = 0;
    uint8_t fpgaVersion = 3;
    uint8_t fpgaRevision = 1;
    int16_t temperature = 40;
    int16_t lnbVoltage = 18;
    uint16_t locked = 1;
    int16_t frequencyOffset = 0;  // kHz
    uint16_t foundSymbolRate = 27500;
    int16_t symbolRateOffset = 0;
    uint16_t dvbsSignature = 1;  // DVB-S2
    int16_t punctureRate = 2;
    int16_t modCode = 7;
    int16_t modulation = 0;
    int16_t pilots = 1;
    int16_t frameLength = 0;
    int16_t rollOff = 0;
    int16_t spectrum = 0;
    int16_t signalLevel = -45;  // dBm
    int16_t cnRatio = 85;       // dB x 10
    uint32_t ber = 0;           // millionths
    uint16_t ethernetTransmit = 0;
    uint16_t ethernetDropped = 0;
    uint16_t ethernetReceive = 0;
    uint16_t ethernetReceiveError = 0;
    uint16_t dvbAccepted = 0;
    uint16_t syncLoss = 0;
    uint16_t uncorrectables = 0;
    uint16_t dvbDescrambled = 0;
    uint16_t dvbScrambled = 0;
    uint8_t cardStatus = 0;
    uint64_t totalDvbPacketsAccepted = 0;
    uint64_t totalEthernetPacketsOut = 0;
    uint64_t totalUncorrectableTsPackets = 0;
};

struct K83M29State : KTabState {
    uint16_t streamingMode = 1;  // 1 table PIDs, 2 whole stream, 3 whole stream without nulls
    SimPIDDestination streamDestination;
    std::array<uint16_t, SIM_KROW_PID_ROUTES> pids{};
    K83M29RFSettings krowRf;
    K83M29StatusFields status;

    K83M29State() { pids.fill(0x1FFF); }
};

// The model as the KTab simulator knows it: device code 144, reset, network code download,
// FPGA version and IP remapping.
extern const KTabSimModel K83M29_SIM_MODEL;

struct K83M29SimConfig : KTabSimConfig {
    K83M29SimConfig() { model = K83M29_SIM_MODEL; }
};

class SimulatedK83M29Receiver final : public SimulatedFamily<SimulatedKTabReceiver, K83M29State> {
public:
    explicit SimulatedK83M29Receiver(const K83M29SimConfig& config = K83M29SimConfig());
    ~SimulatedK83M29Receiver() override;

protected:
    std::vector<uint8_t> statusPacket() const override;

private:
    SimVerdict handleKRowPID(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleKRowRF(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
};

#endif
