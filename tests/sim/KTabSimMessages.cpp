/*
 * Checks status polls and moves settings between message bytes and the simulated receiver's state
 * at fixed offsets, in buffers the caller supplies.
 */
#include "KTabSimMessages.h"

#include <algorithm>

#include "SimBytes.h"

using namespace simbytes;

namespace {

const uint8_t STATUS_REQUEST[] = {0x47, 0x47, 0x48, 0x48, 0x49, 0x49};

}  // namespace

namespace ktabsim {

SimVerdict answerStatusRequest(const std::vector<uint8_t>& request, const std::vector<uint8_t>& packet,
                               std::vector<uint8_t>& reply) {
    // Length is tested first because std::equal walks the whole request and would read past the
    // six-byte array if the request were longer.
    if (request.size() != sizeof STATUS_REQUEST) {
        return SimVerdict::BAD_LENGTH;
    }
    if (!std::equal(request.begin(), request.end(), STATUS_REQUEST)) {
        return SimVerdict::BAD_CONTENT;
    }
    // Reached only on an exact match, so a rejected request leaves reply untouched.
    reply = packet;
    return SimVerdict::ACCEPTED;
}

void storeRF(const std::vector<uint8_t>& request, KTabRFSettings& rf) {
    rf.symbolRate = get16(request, 0);
    rf.frequency = get16(request, 2);
    rf.lnbConfig = request.at(4);
    rf.viterbiRate = request.at(5);
    // The word is read as two's complement: 0xEBE2, 60386 unsigned, is stored as -5150.
    rf.localOscillator = static_cast<int16_t>(get16(request, 6));
}

void putIdentityAndNetwork(std::vector<uint8_t>& packet, uint8_t deviceCode, uint8_t dspFirmware, const SimMac& mac,
                           const KTabNetworkSettings& network) {
    put8(packet, 32, deviceCode);
    put8(packet, 33, dspFirmware);
    putBytes(packet, 34, mac);
    putBytes(packet, 40, network.ip);
    putBytes(packet, 44, network.subnetMask);
    putBytes(packet, 48, network.gateway);
    putBytes(packet, 52, network.unicastStatusIp);
    put16(packet, 56, network.unicastStatusPort);
}

}  // namespace ktabsim
