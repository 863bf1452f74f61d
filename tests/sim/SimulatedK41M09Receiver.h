#ifndef SIMULATEDK41M09RECEIVER_H
#define SIMULATEDK41M09RECEIVER_H

// A K41M09 receiver: the nineteen configuration ports of the KTab protocol bound and recorded,
// with its own messages on six of them: the PID read (also the login) and write on 6519, the
// 48-byte network message on 6517 (port before address; a new loopback address moves the
// receiver once the acknowledgement is out), RF on 6531, the 36-byte password message on 8208
// (deciphered, then checked under the new password), the status request on 8209 (answered
// with the 180-byte status packet built field by field) and the reset on 39321. A bad
// signature, an unused port and a discovery request get no answer.
//
// Acknowledgements: a PID message is answered with the table as kept, carrying the request's
// Random and signed with the receiver's credentials; the others are echoed.
//
//   K41M09SimConfig config;
//   config.password = "secret";
//   SimulatedK41M09Receiver sim(config);
//   ASSERT_TRUE(sim.start()) << sim.error();
//   ... log in to sim.address() ...
//   EXPECT_EQ(sim.snapshot().pidWords[0], 0x2064);

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "K41M09SimState.h"
#include "SimulatedFamily.h"
#include "SimulatedKTabReceiver.h"
#include "SimulatedReceiver.h"

// Its own message sizes; the ports (ktabport), the status request, RF and reset are the KTab ones.
namespace k41m09size {
const size_t STATUS = 180;
const size_t PID_REQUEST = 24;
const size_t PID = 56;
const size_t NETWORK = 48;
const size_t SET_PASSWORD = 36;
}  // namespace k41m09size

struct K41M09SimConfig : SimReceiverConfig {
    K41M09SimConfig() { answerDiscovery = false; }
    // The reset word of the firmware; unset, it is read from the receiver settings for every
    // message, as the library reads it.
    std::optional<std::array<uint8_t, 4>> resetWord;
};

class SimulatedK41M09Receiver final : public SimulatedFamily<SimulatedReceiver, K41M09SimState> {
public:
    // The nineteen configuration ports, in the order of their indexes.
    static const std::vector<uint16_t> PORTS;

    explicit SimulatedK41M09Receiver(const K41M09SimConfig& config = K41M09SimConfig());
    ~SimulatedK41M09Receiver() override;

protected:
    std::vector<uint8_t> statusPacket() const override;
    std::vector<uint8_t> discoveryReply() const override;
    void addressBound(const SimAddress& address) override;

private:
    SimVerdict checkSigned(const std::vector<uint8_t>& request, size_t size) const;
    // The reply to an accepted PID message: the table as kept, the request's Random, signed.
    void pidTableReply(uint16_t opcode, const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) const;

    SimVerdict handleStatusRequest(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handlePID(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleNetwork(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleRF(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleSetPassword(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleReset(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);

    std::optional<std::array<uint8_t, 4>> configuredResetWord;
};

#endif
