/*
 * Builds the K62 status packet from a K62State, and refuses a model of another family at
 * construction. The layout lives in the free function k62StatusPacket(), which needs only the
 * state; SimulatedK62Receiver sends its result whole, and the K62M26 receiver, which does not
 * derive from that class, calls it too and shortens the result. Moving an offset therefore changes
 * both receivers.
 */
#include "SimulatedK62Receiver.h"

#include <stdexcept>

#include "KTabSimMessages.h"
#include "SimBytes.h"

using namespace simbytes;

SimulatedK62Receiver::SimulatedK62Receiver(const KTabSimConfig& config) : SimulatedFamily(config) {
    if (config.model.family != KTabFamily::K62) {
        throw std::invalid_argument(config.model.name + " is not a K62-family model");
    }
}

SimulatedK62Receiver::~SimulatedK62Receiver() { stop(); }

std::vector<uint8_t> SimulatedK62Receiver::statusPacket() const {
    return k62StatusPacket(state);
}

std::vector<uint8_t> k62StatusPacket(const K62State& state) {
    const K62StatusFields& s = state.status;
    const KTabNetworkSettings& network = state.network;
    // The vector starts zeroed, so offsets not written below, such as 65, go out as 0.
    std::vector<uint8_t> p(SimulatedK62Receiver::STATUS_PACKET_SIZE);
    put16(p, 0, static_cast<uint16_t>(s.temperature));
    put8(p, 4, s.fpgaVersion);
    put8(p, 5, s.fpgaRevision);
    put16(p, 6, static_cast<uint16_t>(s.lnbVoltage));
    put16(p, 8, s.uncorrectables);
    put16(p, 10, s.sequenceNumber);
    put16(p, 12, s.rsaFlag);
    put16(p, 14, s.csFlag);
    putBytes(p, 16, s.productId);
    ktabsim::putIdentityAndNetwork(p, state.deviceCode, state.dspFirmware, state.mac, network);
    put8(p, 58, s.camVersion);
    put8(p, 59, s.camRevision);
    put16(p, 60, state.rf.symbolRate);
    put16(p, 62, state.rf.frequency);
    put8(p, 64, state.rf.lnbConfig);
    put16(p, 66, s.dvbsStatus);
    put16(p, 68, static_cast<uint16_t>(s.frequencyOffset));
    // The cast keeps the two's complement bits: a level of -50 is sent as 0xFFCE.
    put16(p, 70, static_cast<uint16_t>(s.signalLevel));
    put16(p, 72, static_cast<uint16_t>(s.cnRatio));
    put16(p, 74, s.vberOrPer);
    put16(p, 76, s.bchErrorRate);
    put16(p, 78, s.ldpcErrorRate);
    put16(p, 80, s.dvbsSignature);
    put16(p, 82, s.ethernetTransmit);
    put16(p, 84, s.ethernetDropped);
    put16(p, 86, s.ethernetReceive);
    put16(p, 88, s.ethernetReceiveError);
    put16(p, 90, s.dvbScrambled);
    put16(p, 92, s.dvbAccepted);
    put16(p, 94, s.dvbDescrambled);
    put16(p, 96, s.syncLoss);
    // Bit 2 follows the network settings, whatever filterExtraBits holds: 0x07 with IGMP off goes
    // out as 0x03.
    put8(p, 98, static_cast<uint8_t>((s.filterExtraBits & ~0x04) | (network.igmp ? 0x04 : 0)));
    put8(p, 99, s.cardStatus);
    put64WordsLowFirst(p, 100, s.totalDvbPacketsAccepted);
    put64WordsLowFirst(p, 108, s.totalDvbPacketsInError);
    put64WordsLowFirst(p, 116, s.totalEthernetPacketsOut);
    put64WordsLowFirst(p, 124, s.totalUncorrectableTsPackets);
    put16(p, 132, network.broadcastStatusPort);
    put16(p, 134, static_cast<uint16_t>(state.rf.localOscillator));
    // The 136-byte head ends here, and the K62M26 receiver relies on that when it cuts the packet.
    // Route 1 lies at 140 with its mask at 142, destination 1 at 270 with its port at 274; the 32
    // routes that fit end at 264, where the destinations start.
    for (int i = 0; i < SIM_PID_ROUTES; ++i) {
        put16(p, 136 + 4 * i, state.pidRoutes[i].pidWord);
        put16(p, 138 + 4 * i, state.pidRoutes[i].destinationMask);
    }
    for (int d = 0; d < SIM_PID_DESTINATIONS; ++d) {
        putBytes(p, 264 + 6 * d, state.destinations[d].ip);
        put16(p, 268 + 6 * d, state.destinations[d].port);
    }
    // Two parallel arrays of 2-byte words, with room for 16 each: program 15 is at 390 and its
    // status at 422, the last word of the packet.
    for (int i = 0; i < SIM_CA_PROGRAMS; ++i) {
        put16(p, 360 + 2 * i, state.caPrograms[i]);
        put16(p, 392 + 2 * i, state.caStatus[i]);
    }
    return p;
}
