/*
 * Simulates a receiver that does nothing but report its status: one port has a handler, the others
 * are bound without one. The packet is built anew from the state for each request, so a change
 * made by a test shows in the next answer.
 */
#include "SimulatedEarlyReceiver.h"

#include <algorithm>

#include "KTabSimMessages.h"
#include "SimBytes.h"
#include "SimulatedK41M09Receiver.h"

using namespace simbytes;

SimulatedEarlyReceiver::SimulatedEarlyReceiver(const EarlySimConfig& config) : SimulatedFamily(config) {
    state.deviceCode = config.deviceCode;
    for (uint16_t port : silentPorts()) {
        listen(port, nullptr);
    }
    listen(STATUS_POLL_PORT, [this](const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
        return ktabsim::answerStatusRequest(request, statusPacket(), reply);
    });
}

// Stops while this class's state and overrides still exist, since the handler uses both.
SimulatedEarlyReceiver::~SimulatedEarlyReceiver() { stop(); }

std::vector<uint16_t> SimulatedEarlyReceiver::silentPorts() const {
    std::vector<uint16_t> ports = SimulatedK41M09Receiver::PORTS;
    ports.erase(std::remove(ports.begin(), ports.end(), STATUS_POLL_PORT), ports.end());
    return ports;
}

void SimulatedEarlyReceiver::addressBound(const SimAddress& address) { state.ip = address; }

std::vector<uint8_t> SimulatedEarlyReceiver::discoveryReply() const { return {}; }

std::vector<uint8_t> SimulatedEarlyReceiver::statusPacket() const {
    // A smaller packetSize is raised to 54, so the MAC at bytes 48-53 fits.
    std::vector<uint8_t> p(std::max(state.packetSize, MINIMUM_PACKET), state.filler);
    put8(p, 32, state.deviceCode);
    putBytes(p, 48, state.mac);
    return p;
}
