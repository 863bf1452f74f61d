#ifndef KTABSIMMESSAGES_H
#define KTABSIMMESSAGES_H

// The receiver's side of what every receiver on the nineteen configuration ports has alike:
// the six-byte status request, the 30-byte RF message and the identity block of its status.

#include <cstdint>
#include <vector>

#include "KTabSimState.h"
#include "SimulatedReceiver.h"

namespace ktabsim {

// A status request is answered with packet; anything else on the status-poll port is not.
SimVerdict answerStatusRequest(const std::vector<uint8_t>& request, const std::vector<uint8_t>& packet,
                               std::vector<uint8_t>& reply);

// REQUIRES: request is an authentic RF message of its full length.
void storeRF(const std::vector<uint8_t>& request, KTabRFSettings& rf);

// Bytes 32-57 of the status packets of the table-protocol layouts: device code, DSP firmware,
// MAC, then address, mask, gateway and the unicast status destination.
void putIdentityAndNetwork(std::vector<uint8_t>& packet, uint8_t deviceCode, uint8_t dspFirmware, const SimMac& mac,
                           const KTabNetworkSettings& network);

}  // namespace ktabsim

#endif
