/*
 * Adds two message handlers and a status packet to the shared KTab simulator. The constructor ties
 * the PID and RF ports to the handlers, which decode big tables of fixed offsets into the state.
 * statusPacket() encodes that same state, so tuner settings taken from an RF message show up in
 * the next packet without being copied, while the measurements change only when the state is
 * updated directly. Decoding and encoding share no layout table, so an offset changed on one side
 * must be changed on the other.
 */
#include "SimulatedK83M29Receiver.h"

#include "SimBytes.h"

using namespace simbytes;

// The header's extern declaration gives this constant external linkage; a namespace-level const
// would otherwise be private to this source file.
const KTabSimModel K83M29_SIM_MODEL = {
    "K83M29", KTabFamily::KROW, 144, FEATURE_RESET | FEATURE_NETWORK_CODE_DOWNLOAD | FEATURE_FPGA_VERSION | FEATURE_IP_REMAP,
    0x2A};

// The lambdas capture this, so the object must outlive its listeners.
SimulatedK83M29Receiver::SimulatedK83M29Receiver(const K83M29SimConfig& config) : SimulatedFamily(config) {
    listen(ktabport::PID, [this](const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
        return handleKRowPID(request, reply);
    });
    listen(ktabport::RF, [this](const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
        return handleKRowRF(request, reply);
    });
}

// Stopping here, while this class is still whole, keeps a listener from calling a handler or the
// statusPacket() override on a partly destroyed object.
SimulatedK83M29Receiver::~SimulatedK83M29Receiver() { stop(); }

SimVerdict SimulatedK83M29Receiver::handleKRowPID(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    // The first lambda decodes a message into the state and the second encodes the state into a
    // message, so their offsets must match. The 16 PIDs run from byte 10 to byte 41 of the 64.
    return exchangeTable(
        request, krowsize::PID,
        [this](const std::vector<uint8_t>& m) {
            state.streamingMode = get16(m, 2);
            state.streamDestination = {getBytes<4>(m, 4), get16(m, 8)};
            for (int i = 0; i < SIM_KROW_PID_ROUTES; ++i) {
                state.pids[i] = get16(m, 10 + 2 * i);
            }
            // Returned for whatever values arrive: neither the mode nor a PID is range checked
            // here.
            return true;
        },
        [this](std::vector<uint8_t>& m) {
            put16(m, 2, state.streamingMode);
            putBytes(m, 4, state.streamDestination.ip);
            put16(m, 8, state.streamDestination.port);
            for (int i = 0; i < SIM_KROW_PID_ROUTES; ++i) {
                put16(m, 10 + 2 * i, state.pids[i]);
            }
        },
        reply);
}

SimVerdict SimulatedK83M29Receiver::handleKRowRF(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    SimVerdict verdict = checkSignedMessage(request, krowsize::RF);
    // Returning here leaves the tuner settings untouched and the reply unset.
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    K83M29RFSettings& rf = state.krowRf;
    // There is no opcode in front, so the fields start at byte 0, two bytes earlier than in the
    // K83 RF message.
    rf.symbolRate = get16(request, 0);
    rf.frequency = get16(request, 2);
    rf.lnbConfig = request.at(4);
    rf.demodConfig = request.at(5);
    // Negative values travel as two's complement: 0xD9EA is read as -9750.
    rf.localOscillator = static_cast<int16_t>(get16(request, 6));
    // The 18-bit code is split over two words, and the mask drops all but the lowest two bits of
    // the first. Words 0x0003 and 0xFFFD give 262141.
    rf.goldCode = (static_cast<uint32_t>(get16(request, 8) & 0x3) << 16) | get16(request, 10);
    rf.inputStreamIdentifier = get16(request, 12);
    rf.inputStreamIdentifierMask = get16(request, 14);
    rf.targetModcod = get16(request, 16);
    reply = request;
    return SimVerdict::ACCEPTED;
}

std::vector<uint8_t> SimulatedK83M29Receiver::statusPacket() const {
    const K83M29StatusFields& s = state.status;
    const KTabNetworkSettings& network = state.network;
    const K83M29RFSettings& rf = state.krowRf;
    // Starts as 130 zero bytes; each field is then written at its fixed offset.
    std::vector<uint8_t> p(krowsize::STATUS);
    put8(p, 0, s.camVersion);
    put8(p, 1, s.camRevision);
    put8(p, 2, s.fpgaVersion);
    put8(p, 3, s.fpgaRevision);
    putBytes(p, 4, state.mac);
    putBytes(p, 10, network.ip);
    putBytes(p, 14, network.subnetMask);
    putBytes(p, 18, network.gateway);
    putBytes(p, 22, network.unicastStatusIp);
    put16(p, 26, network.unicastStatusPort);
    put16(p, 28, network.broadcastStatusPort);
    put16(p, 30, rf.frequency);
    put8(p, 32, state.deviceCode);
    put8(p, 33, state.dspFirmware);
    put16(p, 34, static_cast<uint16_t>(rf.localOscillator));
    put16(p, 36, rf.symbolRate);
    put8(p, 38, rf.lnbConfig);
    put8(p, 39, rf.demodConfig);
    put32(p, 40, rf.goldCode);
    put16(p, 44, rf.inputStreamIdentifier);
    put16(p, 46, rf.inputStreamIdentifierMask);
    put16(p, 48, rf.targetModcod);
    put16(p, 50, static_cast<uint16_t>(s.temperature));
    put16(p, 52, static_cast<uint16_t>(s.lnbVoltage));
    put16(p, 54, s.locked);
    put16(p, 56, static_cast<uint16_t>(s.frequencyOffset));
    put16(p, 58, s.foundSymbolRate);
    put16(p, 60, static_cast<uint16_t>(s.symbolRateOffset));
    put16(p, 62, s.dvbsSignature);
    put16(p, 64, static_cast<uint16_t>(s.punctureRate));
    put16(p, 66, static_cast<uint16_t>(s.modCode));
    put16(p, 68, static_cast<uint16_t>(s.modulation));
    put16(p, 70, static_cast<uint16_t>(s.pilots));
    put16(p, 72, static_cast<uint16_t>(s.frameLength));
    put16(p, 74, static_cast<uint16_t>(s.rollOff));
    put16(p, 76, static_cast<uint16_t>(s.spectrum));
    put16(p, 78, static_cast<uint16_t>(s.signalLevel));
    put16(p, 80, static_cast<uint16_t>(s.cnRatio));
    put32(p, 82, s.ber);
    put16(p, 86, s.ethernetTransmit);
    put16(p, 88, s.ethernetDropped);
    put16(p, 90, s.ethernetReceive);
    put16(p, 92, s.ethernetReceiveError);
    put16(p, 94, s.dvbAccepted);
    put16(p, 96, s.syncLoss);
    put16(p, 98, s.uncorrectables);
    put16(p, 100, s.dvbDescrambled);
    put16(p, 102, s.dvbScrambled);
    put8(p, 104, network.igmp ? 0x04 : 0);
    put8(p, 105, s.cardStatus);
    // These three 8-byte counters take bytes 106-129 and end the packet exactly.
    put64WordsLowFirst(p, 106, s.totalDvbPacketsAccepted);
    put64WordsLowFirst(p, 114, s.totalEthernetPacketsOut);
    put64WordsLowFirst(p, 122, s.totalUncorrectableTsPackets);
    return p;
}
