#ifndef SIMULATEDEARLYRECEIVER_H
#define SIMULATEDEARLYRECEIVER_H

// A receiver of the early generation (K41M06, K41M03, K41M04, W41 or W41M08, by its device
// code): it answers the status request on 8209 with its status packet (the device code at
// byte 32, the MAC at bytes 48-53) and broadcasts it like any receiver, but takes no message:
// the other eighteen configuration ports are bound only so that a test sees that nothing
// arrives there. Discovery requests get no answer.
//
//   EarlySimConfig config;
//   config.deviceCode = 51;  // a K41M04
//   SimulatedEarlyReceiver sim(config);
//   ASSERT_TRUE(sim.start()) << sim.error();

#include <cstdint>
#include <vector>

#include "SimIdentity.h"
#include "SimReceiverConfig.h"
#include "SimulatedFamily.h"
#include "SimulatedReceiver.h"

struct EarlySimConfig : SimReceiverConfig {
    EarlySimConfig() { answerDiscovery = false; }
    uint8_t deviceCode = 52;
};

struct EarlySimState : SimIdentity {
    uint8_t deviceCode = 52;
    SimAddress ip{};
    size_t packetSize = 54;  // no shorter than the MAC's end
    uint8_t filler = 0;      // every byte the packet does not define
};

class SimulatedEarlyReceiver final : public SimulatedFamily<SimulatedReceiver, EarlySimState> {
public:
    static constexpr uint16_t STATUS_POLL_PORT = 8209;
    static constexpr size_t MINIMUM_PACKET = 54;

    explicit SimulatedEarlyReceiver(const EarlySimConfig& config = EarlySimConfig());
    ~SimulatedEarlyReceiver() override;

    // The configuration ports besides the status-poll port.
    std::vector<uint16_t> silentPorts() const;

protected:
    std::vector<uint8_t> statusPacket() const override;
    std::vector<uint8_t> discoveryReply() const override;
    void addressBound(const SimAddress& address) override;
};

#endif
