/*
 * Answers the K83Base commands that arrive on one command port. handleCommand() finds the opcode's
 * route, checks the exact length and then the signature, and only then calls the handler, so the
 * handlers read fixed offsets without checking the size again. Write handlers store into the
 * shared state and acknowledge; read handlers and the status and discovery packets are built from
 * that same state, so a setting written once appears in all of them. Identify and the password
 * message do their own checking, since neither can be verified with the stored password. A network
 * message may also move the receiver to another address or port.
 */
#include "SimulatedK83Receiver.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "SimBytes.h"
#include "SimCipher.h"
#include "SimDiscoveryReply.h"
#include "SimSignature.h"

using namespace simbytes;

namespace {

const size_t PASSWORD_BYTES = 8;

// The column order is that of the values byName() passes on, so a new column has to be added in
// both places.
struct ModelRow {
    const char* name;
    uint16_t deviceCode;
    bool dvbs2;
    bool dhcp;
    bool remapGateway;
    bool pidList;
};

// The thirteen models as their firmware knows itself.
const ModelRow MODELS[] = {
    {"K83", 0x0001, false, true, false, false},     {"K83M32", 0x0002, true, true, false, false},
    {"K83M39", 0x0011, false, true, false, false},  {"K83M41", 0x0012, true, true, false, false},
    {"K83M31", 0x0101, false, true, false, false},  {"K83M38", 0x0102, true, true, false, false},
    {"K83M40", 0x0111, false, true, false, false},  {"K83M42", 0x0112, true, true, false, false},
    {"K83M33", 0x0202, true, false, false, true},   {"K83M34", 0x0402, true, false, false, true},
    {"K83M35", 0x0602, true, false, false, true},   {"K83M36", 0x0812, true, false, true, false},
    {"K83M37", 0x0912, true, false, true, false},
};

}  // namespace

// Kept by hand in the order of MODELS. byName() does not look here, so a name without a row in
// MODELS would be listed but throw when used.
const char* const K83SimModel::NAMES[13] = {"K83",    "K83M32", "K83M39", "K83M41", "K83M31", "K83M38", "K83M40",
                                            "K83M42", "K83M33", "K83M34", "K83M35", "K83M36", "K83M37"};

K83SimModel K83SimModel::byName(const std::string& name) {
    // The match is exact and case-sensitive. An unknown name throws, and from the constructor that
    // means no receiver is created.
    for (const ModelRow& row : MODELS) {
        if (name == row.name) {
            return {row.name, row.deviceCode, row.dvbs2, row.dhcp, row.remapGateway, row.pidList};
        }
    }
    throw std::invalid_argument("no K83Base model " + name);
}

SimulatedK83Receiver::SimulatedK83Receiver(const K83SimConfig& config) : SimulatedFamily(config) {
    // The model comes first because later choices depend on it: the reported standard here, and
    // the remap rule width on each command.
    state.model = K83SimModel::byName(config.model);
    // handleNetwork() compares a requested port with this one, so it has to start as the port that
    // is really listened on.
    state.network.commandPort = config.commandPort;
    state.status.standard = state.model.dvbs2 ? 1 : 0;
    listen(config.commandPort, [this](const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
        return handleCommand(request, reply);
    });
}

// The command listener calls into this object, so it is stopped before the members go away.
SimulatedK83Receiver::~SimulatedK83Receiver() { stop(); }

uint16_t SimulatedK83Receiver::commandPort() const {
    // A network message can change the port while a test is reading it; the lock is held until the
    // return value has been copied.
    auto lock = lockState();
    return state.network.commandPort;
}

// The state takes the address actually bound, so identify and GET_NETWORK report where the
// receiver can be reached.
void SimulatedK83Receiver::addressBound(const SimAddress& address) { state.network.ip = address; }

std::vector<uint8_t> SimulatedK83Receiver::discoveryReply() const {
    return foreignIdentifyReply(state.mac, state.model.deviceCode);
}

// Only the MAC and the device code come from the arguments. Versions, addresses and command port
// are this receiver's own, so with its own MAC and code the result is its normal discovery reply.
std::vector<uint8_t> SimulatedK83Receiver::foreignIdentifyReply(const SimMac& mac, uint16_t deviceCode) const {
    SimDiscoveryReply reply;
    reply.deviceCode = deviceCode;
    reply.dspVersion = state.dspVersion;
    reply.dspRevision = state.dspRevision;
    reply.dspMinorRevision = state.dspMinorRevision;
    reply.protocolVersion = state.protocolVersion;
    reply.protocolRevision = state.protocolRevision;
    reply.camVersion = state.camVersion;
    reply.camRevision = state.camRevision;
    reply.fpgaVersion = state.fpgaVersion;
    reply.fpgaRevision = state.fpgaRevision;
    reply.mac = mac;
    reply.ip = state.network.ip;
    reply.mask = state.network.mask;
    reply.gateway = state.network.gateway;
    reply.commandPort = state.network.commandPort;
    return reply.bytes();
}

std::vector<uint8_t> SimulatedK83Receiver::statusPacket() const {
    const K83SimStatus& s = state.status;
    std::vector<uint8_t> packet(k83size::STATUS);
    put16(packet, 0, k83op::STATUS);
    put16(packet, 2, s.locked);
    put16(packet, 4, static_cast<uint16_t>(s.frequencyOffset));
    put16(packet, 6, s.foundSymbolRate);
    put16(packet, 8, s.standard);
    put16(packet, 10, static_cast<uint16_t>(s.punctureRate));
    put16(packet, 12, static_cast<uint16_t>(s.modCode));
    put16(packet, 14, static_cast<uint16_t>(s.modulation));
    put16(packet, 16, static_cast<uint16_t>(s.pilots));
    put16(packet, 18, static_cast<uint16_t>(s.frameLength));
    put16(packet, 20, static_cast<uint16_t>(s.rollOff));
    put16(packet, 22, static_cast<uint16_t>(s.spectrum));
    put16(packet, 24, static_cast<uint16_t>(s.signalLevel));
    put16(packet, 26, static_cast<uint16_t>(s.cnRatio));
    put32(packet, 28, s.viterbiBer);  // most significant word first
    put32(packet, 32, s.ldpcBer);
    put16(packet, 36, s.modeAdaptation);
    put16(packet, 38, s.cardStatus);
    put8(packet, 40, s.mmiFlag);
    put8(packet, 41, s.camType);
    put16(packet, 42, static_cast<uint16_t>(s.temperature));
    put16(packet, 44, static_cast<uint16_t>(s.lnbVoltage));
    // The counters are 8 bytes each from byte 46, which leaves room for six before the packet ends
    // at 94.
    for (size_t i = 0; i < s.counters.size(); ++i) {
        put64WordsLowFirst(packet, 46 + 8 * i, s.counters[i]);
    }
    return packet;
}

std::vector<uint8_t> SimulatedK83Receiver::acknowledge(const std::vector<uint8_t>& request) const {
    // The new bytes are zero, so only the opcode has to be written; bytes 2-3 stay 0.
    std::vector<uint8_t> ack(k83size::ACK);
    put16(ack, 0, get16(request, 0));
    return ack;
}

SimVerdict SimulatedK83Receiver::handleCommand(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    struct Route {
        uint16_t opcode;
        size_t size;
        Member handler;
    };
    // Built on each call because the IP_REMAP length depends on this receiver's model. Lengths are
    // exact, so a message that is too long is refused like one that is too short.
    const Route routes[] = {
        {k83op::IDENTIFY, k83size::REQUEST, &SimulatedK83Receiver::handleIdentify},
        {k83op::STATUS, k83size::REQUEST, &SimulatedK83Receiver::handleStatus},
        {k83op::GET_RF, k83size::REQUEST, &SimulatedK83Receiver::handleGetRF},
        {k83op::GET_NETWORK, k83size::REQUEST, &SimulatedK83Receiver::handleGetNetwork},
        {k83op::RF_CONFIG, k83size::RF_CONFIG, &SimulatedK83Receiver::handleRF},
        {k83op::NET_CONFIG, k83size::NET_CONFIG, &SimulatedK83Receiver::handleNetwork},
        {k83op::SET_PASSWORD, k83size::SET_PASSWORD, &SimulatedK83Receiver::handleSetPassword},
        {k83op::RESET, k83size::REQUEST, &SimulatedK83Receiver::handleReset},
        {k83op::DEFAULT_CONFIG, k83size::REQUEST, &SimulatedK83Receiver::handleDefaultConfig},
        {k83op::VPROGRAM_LIST, k83size::VPROGRAM_LIST, &SimulatedK83Receiver::handleVProgramList},
        {k83op::GET_VPROGRAM_LIST, k83size::REQUEST, &SimulatedK83Receiver::handleGetVProgramList},
        {k83op::IP_REMAP, remapMessageSize(), &SimulatedK83Receiver::handleIPRemap},
        {k83op::GET_IP_REMAP, k83size::REQUEST, &SimulatedK83Receiver::handleGetIPRemap},
        {k83op::PROGRAM_INFO, k83size::PROGRAM_INFO, &SimulatedK83Receiver::handleProgramInfo},
        {k83op::GET_PSI, k83size::GET_PSI, &SimulatedK83Receiver::handleGetPSI},
        {k83op::MMI_SEND, k83size::MMI, &SimulatedK83Receiver::handleMMISend},
        {k83op::MMI_GET, k83size::MMI, &SimulatedK83Receiver::handleMMIGet},
        {k83op::CAM_INFO, k83size::MMI, &SimulatedK83Receiver::handleMMIGet},
    };
    // The opcode takes two bytes, so anything shorter cannot even be looked up.
    if (request.size() < 2) {
        return SimVerdict::BAD_LENGTH;
    }
    const uint16_t opcode = get16(request, 0);
    for (const Route& route : routes) {
        if (route.opcode != opcode) {
            continue;
        }
        // Has to come before the signature check and the handler, which both work on a message of
        // the expected size. A known opcode with a wrong length is BAD_LENGTH, not UNSUPPORTED.
        if (request.size() != route.size) {
            return SimVerdict::BAD_LENGTH;
        }
        // The password message is signed under the new password, which only its handler knows.
        if (opcode != k83op::IDENTIFY && opcode != k83op::SET_PASSWORD && !authentic(request)) {
            return SimVerdict::BAD_SIGNATURE;
        }
        return (this->*route.handler)(request, reply);
    }
    return SimVerdict::UNSUPPORTED;
}

SimVerdict SimulatedK83Receiver::handleIdentify(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    // This digest is checked from the request alone, without the MAC or password, so a client can
    // identify a receiver it knows nothing about yet.
    if (!SimSignature::validRequestDigest(request)) {
        return SimVerdict::BAD_SIGNATURE;
    }
    reply = discoveryReply();
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleStatus(const std::vector<uint8_t>&, std::vector<uint8_t>& reply) {
    reply = statusPacket();
    // The count is compared before it goes up: with wholeReplies at 2, the first two replies are
    // complete and the third is the first to be cut to length. A length above 94 cuts nothing.
    if (state.status.replies++ >= state.status.wholeReplies) {
        reply.resize(std::min(reply.size(), state.status.length));
    }
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleGetRF(const std::vector<uint8_t>&, std::vector<uint8_t>& reply) {
    const K83SimRF& rf = state.rf;
    // Bytes 2-19 have the same layout as in the RF_CONFIG request, so settings read back as they
    // were written.
    reply.assign(k83size::RF_SETTINGS, 0);
    put16(reply, 0, k83op::GET_RF);
    put16(reply, 2, rf.symbolRate);
    put16(reply, 4, rf.frequency);
    put8(reply, 6, rf.lnbConfig);
    put8(reply, 7, rf.demodConfig);
    put16(reply, 8, static_cast<uint16_t>(rf.localOsc));
    put16(reply, 10, static_cast<uint16_t>(rf.goldCode >> 16));  // bytes 10-13 as four bytes: 0, 0-3, hi, lo
    put16(reply, 12, static_cast<uint16_t>(rf.goldCode));
    put16(reply, 14, rf.isi);
    put16(reply, 16, rf.isiMask);
    put16(reply, 18, rf.targetModcod);
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleGetNetwork(const std::vector<uint8_t>&, std::vector<uint8_t>& reply) {
    const K83SimNetwork& net = state.network;
    reply.assign(k83size::NETWORK_SETTINGS, 0);
    put16(reply, 0, k83op::GET_NETWORK);
    putBytes(reply, 2, net.ip);
    putBytes(reply, 6, net.mask);
    putBytes(reply, 10, net.gateway);
    put16(reply, 14, net.commandPort);
    put16(reply, 16, net.flags);
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleRF(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    K83SimRF& rf = state.rf;
    rf.symbolRate = get16(request, 2);
    rf.frequency = get16(request, 4);
    rf.lnbConfig = request.at(6);
    rf.demodConfig = request.at(7);
    rf.localOsc = static_cast<int16_t>(get16(request, 8));
    // Only the two lowest bits of the first word count, which keeps the code within 18 bits: words
    // 0x0006 and 0x0001 give 0x20001.
    rf.goldCode = (static_cast<uint32_t>(get16(request, 10) & 3) << 16) | get16(request, 12);
    rf.isi = get16(request, 14);
    rf.isiMask = get16(request, 16);
    rf.targetModcod = get16(request, 18);
    reply = acknowledge(request);
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleNetwork(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    K83SimNetwork& net = state.network;
    const SimAddress ip = getBytes<4>(request, 2);
    const uint16_t port = get16(request, 14);
    // Checked before anything is stored, so a refused message leaves mask, gateway and flags
    // unchanged.
    if (port == 0) {
        return SimVerdict::BAD_CONTENT;
    }
    net.mask = getBytes<4>(request, 6);
    net.gateway = getBytes<4>(request, 10);
    net.flags = get16(request, 16);
    reply = acknowledge(request);
    // The old port is passed in and overwritten only when the call returns true, so the state does
    // not name a port the receiver has not accepted. The requested IP is handed over here too and
    // is not stored by this handler.
    if (moveAfterReply(ip, net.commandPort, port)) {
        net.commandPort = port;
    }
    return SimVerdict::ACCEPTED;
}

// Bytes 2-17 arrive enciphered: the MAC, two zero bytes and the new password. They are deciphered,
// checked against this receiver's MAC and then authenticated with the password they contain.
SimVerdict SimulatedK83Receiver::handleSetPassword(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    std::array<uint8_t, 16> key{};
    if (!transportKey(key)) {
        return SimVerdict::BAD_CONTENT;
    }
    // Deciphering happens in a copy, and the signature is checked over that plain form, not over
    // the bytes as received.
    std::vector<uint8_t> plain = request;
    // Two 8-byte blocks are deciphered separately, the first with the MAC and its padding, the
    // second with the password.
    teaDecrypt(key, &plain.at(2));
    teaDecrypt(key, &plain.at(10));
    // A wrong key turns these bytes into noise, so finding the MAC and two zeros shows that the
    // key fits and that the message is meant for this receiver.
    if (!std::equal(state.mac.begin(), state.mac.end(), plain.begin() + 2) || plain.at(8) != 0 || plain.at(9) != 0) {
        return SimVerdict::BAD_CONTENT;
    }
    std::string newPassword(plain.begin() + 10, plain.begin() + 18);
    // Cuts the zero padding: "secret" and two zeros become 6 characters. A password of 8 has no
    // zero to stop at, so the search is bounded by the field size.
    newPassword.resize(strnlen(newPassword.c_str(), PASSWORD_BYTES));
    if (!authentic(plain, newPassword)) {
        return SimVerdict::BAD_SIGNATURE;
    }
    // Stored only after every check, so a refused message leaves the old password in force.
    state.password = newPassword;
    reply = acknowledge(request);
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleReset(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    // A reset is only counted; settings and password stay as they are.
    ++state.resets;
    reply = acknowledge(request);
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK83Receiver::handleDefaultConfig(const std::vector<uint8_t>& request,
                                                     std::vector<uint8_t>& reply) {
    // Only the count changes here too: no setting goes back to its default, so a test sees the
    // request and not its effect.
    ++state.defaultConfigs;
    reply = acknowledge(request);
    return SimVerdict::ACCEPTED;
}
