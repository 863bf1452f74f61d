/*
 * Builds the 426-byte status packet of a K41Tab-family receiver from the state it holds, and
 * refuses a model of another family at construction. statusPacket() writes the fields at fixed
 * offsets: measurements come from state.status, settings and tables from the rest of state, so a
 * changed setting shows in the next packet built. The DSP firmware byte also decides how the four
 * 64-bit counters are laid out.
 */
#include "SimulatedK41TabReceiver.h"

#include <stdexcept>

#include "KTabSimMessages.h"
#include "SimBytes.h"

using namespace simbytes;

namespace {

const uint8_t NEWEST_OLD_COUNTER_DSP = 0x47;

// Older DSP firmware sends a counter as two 32-bit halves, low half first.
void putCounter(std::vector<uint8_t>& p, size_t at, uint64_t value, uint8_t dspFirmware) {
    // 0x47 itself still takes the two put32 calls below, where 0x0000000100000002 gives 2 at the
    // offset and 1 four bytes later. Both ways fill eight bytes, so the offsets after a counter do
    // not move.
    if (dspFirmware > NEWEST_OLD_COUNTER_DSP) {
        put64WordsLowFirst(p, at, value);
        return;
    }
    put32(p, at, static_cast<uint32_t>(value));
    put32(p, at + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace

SimulatedK41TabReceiver::SimulatedK41TabReceiver(const KTabSimConfig& config) : SimulatedFamily(config) {
    // The base is already built when this check runs; a throw unwinds it without calling this
    // class's destructor.
    if (config.model.family != KTabFamily::K41TAB) {
        throw std::invalid_argument(config.model.name + " is not a K41Tab-family model");
    }
}

SimulatedK41TabReceiver::~SimulatedK41TabReceiver() { stop(); }

std::vector<uint8_t> SimulatedK41TabReceiver::statusPacket() const {
    const K41TabStatusFields& s = state.status;
    const KTabNetworkSettings& network = state.network;
    std::vector<uint8_t> p(STATUS_PACKET_SIZE);
    putBytes(p, 0, s.productId);
    ktabsim::putIdentityAndNetwork(p, state.deviceCode, state.dspFirmware, state.mac, network);
    put16(p, 58, s.microFirmware);
    put16(p, 60, state.rf.symbolRate);
    put16(p, 62, state.rf.frequency);
    // The fault flag owns bit 7: a configured 0x85 goes out as 0x05 without a fault.
    put8(p, 64, static_cast<uint8_t>((state.rf.lnbConfig & 0x7F) | (s.lnbFault ? 0x80 : 0)));
    put8(p, 65, s.viterbiRate);
    put8(p, 66, s.demodulatorStatus);
    put8(p, 67, s.signalStrength);
    // The 24-bit mantissa spans three bytes: 0x012345 puts 0x01 at 68 and 0x2345 at 69. Bits above
    // 23 are cut off.
    put8(p, 68, static_cast<uint8_t>(s.vberMantissa >> 16));
    put16(p, 69, static_cast<uint16_t>(s.vberMantissa));
    put8(p, 71, s.vberExponent);
    put8(p, 72, s.uncorrectables);
    put8(p, 73, s.demodulatorGain);
    put8(p, 74, s.nest);
    put8(p, 75, s.clockOffset);
    put16(p, 76, static_cast<uint16_t>(s.frequencyError));
    put8(p, 78, s.adcMid);
    put8(p, 79, s.adcClip);
    put8(p, 80, s.digitalGain);
    put8(p, 81, s.aaClamp);
    put16(p, 82, s.rfEnd);
    put16(p, 84, s.ethernetTransmit);
    put16(p, 86, s.ethernetDropped);
    put16(p, 88, s.ethernetReceive);
    put16(p, 90, s.ethernetReceiveError);
    put16(p, 92, s.dvbScrambled);
    put16(p, 94, s.dvbAccepted);
    put16(p, 96, s.dvbDescrambled);
    put16(p, 98, s.syncLoss);
    put8(p, 100, static_cast<uint8_t>((s.filterExtraBits & ~0x04) | (network.igmp ? 0x04 : 0)));
    put8(p, 101, s.cardStatus);
    putCounter(p, 102, s.totalDvbPacketsAccepted, state.dspFirmware);
    putCounter(p, 110, s.totalDvbPacketsInError, state.dspFirmware);
    putCounter(p, 118, s.totalEthernetPacketsOut, state.dspFirmware);
    putCounter(p, 126, s.totalUncorrectableTsPackets, state.dspFirmware);
    put16(p, 134, network.broadcastStatusPort);
    put16(p, 136, static_cast<uint16_t>(state.rf.localOscillator));
    // The tables lie back to back: the offsets leave room for 32 routes of 4 bytes, 16
    // destinations of 6, then 16 CA programs and 16 CA states of 2, ending at 426. A larger count
    // would run into the next table.
    for (int i = 0; i < SIM_PID_ROUTES; ++i) {
        put16(p, 138 + 4 * i, state.pidRoutes[i].pidWord);
        put16(p, 140 + 4 * i, state.pidRoutes[i].destinationMask);
    }
    for (int d = 0; d < SIM_PID_DESTINATIONS; ++d) {
        putBytes(p, 266 + 6 * d, state.destinations[d].ip);
        put16(p, 270 + 6 * d, state.destinations[d].port);
    }
    for (int i = 0; i < SIM_CA_PROGRAMS; ++i) {
        put16(p, 362 + 2 * i, state.caPrograms[i]);
        put16(p, 394 + 2 * i, state.caStatus[i]);
    }
    return p;
}
