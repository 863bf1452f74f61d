#ifndef SIMULATEDK83RECEIVER_H
#define SIMULATEDK83RECEIVER_H

// The receiver's side of the K83Base command protocol: one command port (40000 unless told
// otherwise), the identify request answered there with the 40-byte discovery reply (and on
// the discovery ports 8264 and 2048), every signed opcode checked against the receiver's MAC
// and password (a bad signature gets no answer) and answered from its state at the protocol's
// offsets. Writes are acknowledged with their opcode and two zero bytes; the new password is
// deciphered with the transport key of the config or the receiver settings (ReceiverSecrets).
// After an acknowledged network message with another loopback address or port the receiver
// moves there. UDP 8209 is not bound.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "K83SimState.h"
#include "SimReceiverConfig.h"
#include "SimulatedFamily.h"
#include "SimulatedReceiver.h"

namespace k83op {
const uint16_t RF_CONFIG = 0x8000;
const uint16_t NET_CONFIG = 0x8001;
const uint16_t STATUS = 0x8002;
const uint16_t SET_PASSWORD = 0x8003;
const uint16_t DEFAULT_CONFIG = 0x8004;
const uint16_t RESET = 0x800B;
const uint16_t IDENTIFY = 0x800C;
const uint16_t GET_RF = 0x800D;
const uint16_t GET_NETWORK = 0x800E;
const uint16_t VPROGRAM_LIST = 0x8006;
const uint16_t GET_VPROGRAM_LIST = 0x8007;
const uint16_t IP_REMAP = 0x8009;
const uint16_t GET_IP_REMAP = 0x800A;
const uint16_t PROGRAM_INFO = 0x8005;
const uint16_t GET_PSI = 0x8008;
const uint16_t MMI_GET = 0x0005;
const uint16_t MMI_SEND = 0x0006;
const uint16_t CAM_INFO = 0x0007;
}  // namespace k83op

namespace k83size {
const size_t REQUEST = 24;
const size_t STATUS = 94;
const size_t DISCOVERY_REPLY = 40;
const size_t RF_CONFIG = 42;
const size_t RF_SETTINGS = 20;
const size_t NET_CONFIG = 40;
const size_t NETWORK_SETTINGS = 18;
const size_t SET_PASSWORD = 40;
const size_t ACK = 4;
const size_t VPROGRAM_LIST = 512;
const size_t VPROGRAM_LIST_REPLY = 490;
const size_t PROGRAM_INFO = 28;
const size_t PROGRAM_INFO_REPLY = 218;
const size_t GET_PSI = 28;
const size_t MMI = 1050;
const size_t MMI_REPLY = 1028;
}  // namespace k83size

struct K83SimConfig : SimReceiverConfig {
    std::string model = "K83M42";
    uint16_t commandPort = 40000;
};

class SimulatedK83Receiver final : public SimulatedFamily<SimulatedReceiver, K83SimState> {
public:
    explicit SimulatedK83Receiver(const K83SimConfig& config);
    ~SimulatedK83Receiver() override;

    uint16_t commandPort() const;

    // An identify reply as another receiver would send it: another MAC or device code.
    std::vector<uint8_t> foreignIdentifyReply(const SimMac& mac, uint16_t deviceCode) const;

protected:
    std::vector<uint8_t> statusPacket() const override;
    std::vector<uint8_t> discoveryReply() const override;
    void addressBound(const SimAddress& address) override;

private:
    using Member = SimVerdict (SimulatedK83Receiver::*)(const std::vector<uint8_t>&, std::vector<uint8_t>&);

    // Every opcode arrives on the command port.
    SimVerdict handleCommand(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    std::vector<uint8_t> acknowledge(const std::vector<uint8_t>& request) const;

    SimVerdict handleIdentify(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleStatus(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleGetRF(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleGetNetwork(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleRF(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleNetwork(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleSetPassword(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleReset(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleDefaultConfig(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    // The forwarding list and the remapping rules (SimulatedK83Lists.cpp).
    SimVerdict handleVProgramList(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleGetVProgramList(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleIPRemap(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleGetIPRemap(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleProgramInfo(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleGetPSI(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleMMISend(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleMMIGet(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    size_t remapRuleSize() const;
    size_t remapMessageSize() const;
};

#endif
