/*
 * Plays a receiver that can be configured, handing each datagram to a handler by its port.
 * Handlers check length, signature and content before they change the state, so a refused request
 * leaves no trace there. Accepted network, RF, password and reset requests are echoed, while PID
 * requests are answered with a table rebuilt from the state and newly signed. The status packet
 * reads the same state, so an accepted setting shows up in the next status answer.
 */
#include "SimulatedK41M09Receiver.h"

#include <algorithm>

#include "KTabSimMessages.h"
#include "ReceiverSecrets.h"
#include "SimBytes.h"
#include "SimCipher.h"
#include "SimSignature.h"

using namespace simbytes;

namespace {

const uint16_t TABLE_OP_READ = 1;
const uint16_t TABLE_OP_WRITE = 2;
const size_t TAIL_BYTES = 22;  // Random, then Signature
const size_t PASSWORD_BLOCK = 8;
// The same bit serves in the network request's option word and in the status packet's filter byte.
const uint8_t IGMP_BIT = 0x04;

}  // namespace

const std::vector<uint16_t> SimulatedK41M09Receiver::PORTS = {
    ktabport::PAT,          ktabport::CA_PROGRAM,    ktabport::NETWORK,      ktabport::PID,
    ktabport::RF,           ktabport::PRODUCT_ID,    ktabport::TRAP,         ktabport::SET_PASSWORD,
    ktabport::STATUS_POLL,  ktabport::FIXED_KEYS,    ktabport::IP_REMAP,     ktabport::DEFAULT_CONFIG,
    ktabport::PSI_TABLE,    ktabport::CAM_WATCHDOG,  ktabport::RESET,        ktabport::PROGRAM_INFO,
    ktabport::VIDEO_PROGRAM, ktabport::CIPHER_SABER, ktabport::KEY_SERVER};

// Keeps the configured reset word as an optional; when it is unset, handleReset looks the word up
// for each request.
SimulatedK41M09Receiver::SimulatedK41M09Receiver(const K41M09SimConfig& config)
    : SimulatedFamily(config), configuredResetWord(config.resetWord) {
    using Member = SimVerdict (SimulatedK41M09Receiver::*)(const std::vector<uint8_t>&, std::vector<uint8_t>&);
    const std::pair<uint16_t, Member> routes[] = {
        {ktabport::STATUS_POLL, &SimulatedK41M09Receiver::handleStatusRequest},
        {ktabport::PID, &SimulatedK41M09Receiver::handlePID},
        {ktabport::NETWORK, &SimulatedK41M09Receiver::handleNetwork},
        {ktabport::RF, &SimulatedK41M09Receiver::handleRF},
        {ktabport::SET_PASSWORD, &SimulatedK41M09Receiver::handleSetPassword},
        {ktabport::RESET, &SimulatedK41M09Receiver::handleReset},
    };
    // Every port is first registered without a handler, then the six routed ones again with
    // theirs. In the opposite order the empty registration would come last for those six.
    for (uint16_t p : PORTS) {
        listen(p, nullptr);
    }
    for (const auto& route : routes) {
        Member member = route.second;
        // The member pointer is captured by value because the route table ends with the
        // constructor. The object is captured by address and must outlive the listening.
        listen(route.first, [this, member](const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
            return (this->*member)(request, reply);
        });
    }
}

// Stops here, before the members that the handlers work on are destroyed.
SimulatedK41M09Receiver::~SimulatedK41M09Receiver() { stop(); }

// Makes the status packet report the address actually bound, including one picked automatically.
void SimulatedK41M09Receiver::addressBound(const SimAddress& address) { state.network.ip = address; }

// It does not speak the discovery protocol; the base never asks (answerDiscovery is off).
std::vector<uint8_t> SimulatedK41M09Receiver::discoveryReply() const { return {}; }

std::vector<uint8_t> SimulatedK41M09Receiver::statusPacket() const {
    const K41M09StatusFields& s = state.status;
    const KTabNetworkSettings& network = state.network;
    std::vector<uint8_t> p(k41m09size::STATUS);
    putBytes(p, 0, s.productId);
    ktabsim::putIdentityAndNetwork(p, state.deviceCode, s.dspFirmware, state.mac, network);
    put16(p, 58, s.rfStatusValid);
    put16(p, 60, s.microFirmware);
    put16(p, 62, state.rf.symbolRate);
    put16(p, 64, state.rf.frequency);
    put8(p, 66, state.rf.lnbConfig);
    put8(p, 67, s.codeRate);
    put8(p, 68, s.signalStrength);
    put8(p, 69, s.demodulatorStatus);
    // The mantissa is sent as 24 bits, the top byte on its own and the lower two as a word:
    // 0x012345 becomes 01 at byte 70 and 23 45 at bytes 71-72.
    put8(p, 70, static_cast<uint8_t>(s.vberMantissa >> 16));
    put16(p, 71, static_cast<uint16_t>(s.vberMantissa));
    put8(p, 73, s.vberExponent);
    put8(p, 74, s.uncorrectables);
    put8(p, 75, s.demodulatorGain);
    put16(p, 84, s.rfEnd);
    put16(p, 86, s.ethernetTransmit);
    put16(p, 88, s.ethernetDropped);
    put16(p, 90, s.ethernetReceive);
    put16(p, 92, s.ethernetReceiveError);
    put16(p, 94, s.ethernetTransmitError);
    put16(p, 96, s.dvbAccepted);
    put16(p, 98, s.frontEndLockLoss);
    put16(p, 100, s.syncLoss);
    // The network setting decides the IGMP bit, whatever filterExtraBits holds there: 0x07 with
    // IGMP off is sent as 0x03.
    put8(p, 103, static_cast<uint8_t>((s.filterExtraBits & ~IGMP_BIT) | (network.igmp ? IGMP_BIT : 0)));
    // The table starts at byte 104 and the next field at 136, which leaves room for 16 words.
    for (int i = 0; i < SIM_K41M09_PIDS; ++i) {
        put16(p, 104 + 2 * i, state.pidWords[i]);
    }
    putBytes(p, 136, s.dvbMac);
    put64WordsHighFirst(p, 144, s.totalDvbPacketsAccepted);
    put64WordsHighFirst(p, 152, s.totalDvbPacketsInError);
    put64WordsHighFirst(p, 160, s.totalEthernetPacketsOut);
    put64WordsHighFirst(p, 168, s.totalUncorrectableTsPackets);
    put16(p, 176, network.broadcastStatusPort);
    put16(p, 178, static_cast<uint16_t>(state.rf.localOscillator));
    return p;
}

// Length comes first, so that after ACCEPTED a handler can read its fixed offsets without checking
// the size again.
SimVerdict SimulatedK41M09Receiver::checkSigned(const std::vector<uint8_t>& request, size_t size) const {
    if (request.size() != size) {
        return SimVerdict::BAD_LENGTH;
    }
    return authentic(request) ? SimVerdict::ACCEPTED : SimVerdict::BAD_SIGNATURE;
}

// Builds the table from the state, so the answer to a write shows what was stored and not merely
// what was sent.
void SimulatedK41M09Receiver::pidTableReply(uint16_t opcode, const std::vector<uint8_t>& request,
                                            std::vector<uint8_t>& reply) const {
    reply.assign(k41m09size::PID, 0);
    put16(reply, 0, opcode);
    for (int i = 0; i < SIM_K41M09_PIDS; ++i) {
        put16(reply, 2 + 2 * i, state.pidWords[i]);
    }
    const size_t randomAt = reply.size() - TAIL_BYTES;
    // Both messages end in two random bytes and a 20-byte signature. Counting from each end finds
    // the random bytes although a read request and the reply differ in length.
    put8(reply, randomAt, request.at(request.size() - TAIL_BYTES));
    put8(reply, randomAt + 1, request.at(request.size() - TAIL_BYTES + 1));
    // Has to come last, since the signature covers all bytes before it.
    sign(reply);
}

SimVerdict SimulatedK41M09Receiver::handleStatusRequest(const std::vector<uint8_t>& request,
                                                        std::vector<uint8_t>& reply) {
    return ktabsim::answerStatusRequest(request, statusPacket(), reply);
}

// The read request and the write share the port and are told apart by their length.
SimVerdict SimulatedK41M09Receiver::handlePID(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    // Any length other than the read request's is tested as a write, so a stray size ends as
    // BAD_LENGTH.
    const bool read = request.size() == k41m09size::PID_REQUEST;
    SimVerdict verdict = checkSigned(request, read ? k41m09size::PID_REQUEST : k41m09size::PID);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    const uint16_t opcode = get16(request, 0);
    // Length and opcode have to agree: a message of read length carrying opcode 2 is refused.
    if (opcode != (read ? TABLE_OP_READ : TABLE_OP_WRITE)) {
        return SimVerdict::BAD_CONTENT;
    }
    if (!read) {
        for (int i = 0; i < SIM_K41M09_PIDS; ++i) {
            state.pidWords[i] = get16(request, 2 + 2 * i);
        }
    }
    pidTableReply(opcode, request, reply);
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK41M09Receiver::handleNetwork(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    SimVerdict verdict = checkSigned(request, k41m09size::NETWORK);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    // Bytes 22-25 must be zero. This is tested before the first setting is stored, so a refusal
    // cannot leave half of them changed.
    if (get32(request, 22) != 0) {
        return SimVerdict::BAD_CONTENT;
    }
    KTabNetworkSettings& network = state.network;
    // Saved before it is overwritten, to tell below whether the address really changed.
    const SimAddress before = network.ip;
    network.ip = getBytes<4>(request, 0);
    network.subnetMask = getBytes<4>(request, 4);
    network.gateway = getBytes<4>(request, 8);
    network.unicastStatusPort = get16(request, 12);
    network.unicastStatusIp = getBytes<4>(request, 14);
    network.broadcastStatusPort = get16(request, 18);
    // Only this bit of the word counts: 0x0004 turns IGMP on, 0x0003 leaves it off.
    network.igmp = (get16(request, 20) & IGMP_BIT) != 0;
    reply = request;
    if (network.ip != before) {
        // The move waits for the reply, because the sender still expects its answer from the old
        // address.
        moveAfterReply(network.ip);
    }
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK41M09Receiver::handleRF(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    SimVerdict verdict = checkSigned(request, ktabsize::RF);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    ktabsim::storeRF(request, state.rf);
    reply = request;
    return SimVerdict::ACCEPTED;
}

// Does not use checkSigned: the first 16 bytes arrive enciphered, and the signature is made under
// the password being set, which is known only after deciphering.
SimVerdict SimulatedK41M09Receiver::handleSetPassword(const std::vector<uint8_t>& request,
                                                      std::vector<uint8_t>& reply) {
    if (request.size() != k41m09size::SET_PASSWORD) {
        return SimVerdict::BAD_LENGTH;
    }
    SimTransportKey key;
    if (!transportKey(key)) {
        return SimVerdict::BAD_CONTENT;
    }
    // Works on a copy, since the untouched request is needed for the echo.
    std::vector<uint8_t> plain = request;
    // The two blocks are deciphered independently under the same key, the first holding the MAC
    // and two zero bytes, the second the password. The signature after them is read as it came.
    teaDecrypt(key, &plain[0]);
    teaDecrypt(key, &plain[PASSWORD_BLOCK]);
    // No Random: the signature follows the password block, made under the new password.
    const std::array<uint8_t, PASSWORD_BLOCK> newPassword = getBytes<PASSWORD_BLOCK>(plain, PASSWORD_BLOCK);
    // The password ends at its first zero byte: "abc" and five zeros give three characters, while
    // eight nonzero bytes are all kept.
    const std::string password(newPassword.begin(), std::find(newPassword.begin(), newPassword.end(), 0));
    // Checked over the deciphered bytes, so a message enciphered under a different key normally
    // fails here, before its MAC is looked at.
    if (!authentic(plain, password)) {
        return SimVerdict::BAD_SIGNATURE;
    }
    if (getBytes<6>(plain, 0) != state.mac || plain[6] != 0 || plain[7] != 0) {
        return SimVerdict::BAD_CONTENT;
    }
    state.password = password;
    ++state.passwordChanges;
    // Echoes the enciphered request, so the new password does not go back in plain form.
    reply = request;
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK41M09Receiver::handleReset(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    SimVerdict verdict = checkSigned(request, ktabsize::RESET);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    std::array<uint8_t, 4> word{};
    // A configured word takes precedence over the receiver settings. With neither available, every
    // reset is refused.
    if (configuredResetWord) {
        word = *configuredResetWord;
    } else if (!ReceiverSecrets::resetWord(word.data())) {
        return SimVerdict::BAD_CONTENT;
    }
    if (getBytes<4>(request, 0) != word) {
        return SimVerdict::BAD_CONTENT;
    }
    // A reset is only counted; the simulated settings and password stay as they are.
    ++state.resets;
    reply = request;
    return SimVerdict::ACCEPTED;
}
