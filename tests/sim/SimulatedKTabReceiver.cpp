/*
 * Answers the KTab table protocol for a simulated receiver. The constructor gives each port a
 * handler, or an empty one where the model lacks the feature. A handler checks length, then
 * signature, then opcode or content, changes the KTabState that familyState() hands out and builds
 * the reply; a verdict other than ACCEPTED leaves the request unanswered. Plain read and write
 * tables share exchangeTable(), which takes a store and a fill function. The base runs handlers
 * with the state lock held, so they take no lock, while accessors called from outside, such as
 * tables(), take it themselves.
 */
#include "SimulatedKTabReceiver.h"

#include <algorithm>

#include "KTabSimMessages.h"
#include "ReceiverSecrets.h"
#include "SimBytes.h"
#include "SimCipher.h"
#include "SimDiscoveryReply.h"

using namespace simbytes;

namespace {

const uint16_t TABLE_OP_READ = 1;
const uint16_t TABLE_OP_WRITE = 2;
const uint16_t CIPHER_OP_READ = 0;
const uint16_t CIPHER_OP_NEW_KEY = 1;
const uint16_t CIPHER_OP_KEEP_KEY = 2;
// The Random is the first two of these bytes, which leaves 20 for the signature. In a 248-byte
// message the tail starts at byte 226.
const size_t TAIL_BYTES = 22;  // Random, then Signature
const size_t PASSWORD_BLOCK = 8;
const size_t FIXED_KEY_TABLE_OFFSET = 2;
// A two-byte PID word followed by an eight-byte key. The 664-byte message has room for 64 such
// entries between the opcode and the tail.
const size_t FIXED_KEY_ENTRY = 10;

}  // namespace

// The base keeps its own copy of the SimReceiverConfig part, and this class keeps the whole. The
// member is initialised before the body runs, which route() needs because it reads the model from
// it.
SimulatedKTabReceiver::SimulatedKTabReceiver(const KTabSimConfig& config) : SimulatedReceiver(config), config(config) {
    route(ktabport::STATUS_POLL, 0, &SimulatedKTabReceiver::handleStatusRequest);
    route(ktabport::PID, 0, &SimulatedKTabReceiver::handlePID);
    route(ktabport::CA_PROGRAM, FEATURE_CAM, &SimulatedKTabReceiver::handleCAProgram);
    route(ktabport::CAM_WATCHDOG, FEATURE_CAM, &SimulatedKTabReceiver::handleCAMWatchdog);
    route(ktabport::FIXED_KEYS, FEATURE_FIXED_KEYS, &SimulatedKTabReceiver::handleFixedKeys);
    route(ktabport::CIPHER_SABER, FEATURE_CIPHER_KEY, &SimulatedKTabReceiver::handleCipherSaber);
    route(ktabport::KEY_SERVER, FEATURE_KEY_SERVER, &SimulatedKTabReceiver::handleKeyServer);
    route(ktabport::SET_PASSWORD, 0, &SimulatedKTabReceiver::handleSetPassword);
    route(ktabport::NETWORK, 0, &SimulatedKTabReceiver::handleNetwork);
    route(ktabport::RF, 0, &SimulatedKTabReceiver::handleRF);
    route(ktabport::RESET, FEATURE_RESET, &SimulatedKTabReceiver::handleReset);
    // Bound without a message the simulator answers.
    for (uint16_t port : {ktabport::PRODUCT_ID, ktabport::TRAP, ktabport::DEFAULT_CONFIG, ktabport::PSI_TABLE,
                          ktabport::PROGRAM_INFO, ktabport::VIDEO_PROGRAM}) {
        // An empty handler still puts the port among those to bind, so a datagram sent there is
        // received and recorded as UNSUPPORTED and gets no reply.
        listen(port, nullptr);
    }
    // Must come after the loop above. On the K41Tab family this port is 39318, the same as
    // PSI_TABLE, and the later listen() replaces the empty handler; in the other order the remap
    // port would be silent there.
    route(ipRemapPort(), FEATURE_IP_REMAP, &SimulatedKTabReceiver::handleIPRemap);
    if (takesDownload()) {
        // Must follow the CA_PROGRAM route, whose handler on the shared port it replaces. No
        // handler is set for the PAT port in this branch, not even an empty one, since that would
        // bind it.
        routeDownload();
    } else {
        route(ktabport::PAT, FEATURE_DESTINATIONS_AND_PAT, &SimulatedKTabReceiver::handlePAT);
    }
}

// Wraps a member function as a handler for the base. The wrapper holds this, so the receiver has
// to stay where it was constructed.
void SimulatedKTabReceiver::route(uint16_t port, unsigned feature, Member member) {
    if (feature != 0 && !config.model.has(static_cast<KTabFeature>(feature))) {
        // The port is bound all the same, so the request shows up in the record although nothing
        // answers it.
        listen(port, nullptr);
        return;
    }
    listen(port, [this, member](const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
        return (this->*member)(request, reply);
    });
}

void SimulatedKTabReceiver::routeDownload() {
    // The start request shares its port with the CA program list and is told from it by its length.
    const bool camList = config.model.has(FEATURE_CAM);
    // The choice is made anew for each datagram, while camList is fixed at construction. What the
    // download does not take by its length goes on to the CA program list, which refuses sizes
    // other than its own.
    listen(dlport::START, [this, camList](const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
        if (SimCodeDownload::takes(dlport::START, request.size())) {
            // The address is read when the request comes, so the download sees the current one
            // after the receiver has moved.
            return codeDownload.handle(dlport::START, request, familyState().network.ip, reply);
        }
        return camList ? handleCAProgram(request, reply) : SimVerdict::UNSUPPORTED;
    });
    for (uint16_t port : {dlport::REQUEST, dlport::HANDSHAKE, dlport::SECTION}) {
        // The port is captured by value because the loop variable is gone by the time a datagram
        // arrives.
        listen(port, [this, port](const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
            return codeDownload.handle(port, request, familyState().network.ip, reply);
        });
    }
}

uint16_t SimulatedKTabReceiver::ipRemapPort() const {
    return config.model.family == KTabFamily::K41TAB ? ktabport::IP_REMAP_K41TAB : ktabport::IP_REMAP;
}

// Hands out a copy made under the lock, so the caller can compare fields that belong together
// while the service thread goes on.
KTabState SimulatedKTabReceiver::tables() const {
    auto lock = lockState();
    return familyState();
}

// The change runs with the state lock held. It must not call tables(), running() or another method
// that takes the lock, because the mutex is not recursive and the call would block for good.
void SimulatedKTabReceiver::updateTables(const std::function<void(KTabState&)>& change) {
    auto lock = lockState();
    change(familyState());
}

// The base part sets the password and a configured MAC, and this adds what comes from the model.
// It reaches the state through familyState(), which is pure virtual here, so it cannot be called
// from this class's constructor.
void SimulatedKTabReceiver::initState() {
    SimulatedReceiver::initState();
    KTabState& state = familyState();
    state.deviceCode = config.model.deviceCode;
    state.dspFirmware = config.model.dspFirmware;
}

// Called by the base with the lock held, at the start and after each move, so it takes no lock
// itself.
void SimulatedKTabReceiver::addressBound(const SimAddress& address) { familyState().network.ip = address; }

SimDownloadRecord SimulatedKTabReceiver::downloadRecord() const {
    auto lock = lockState();
    return codeDownload.record();
}

void SimulatedKTabReceiver::scriptDownload(const std::function<void(SimCodeDownload&)>& script) {
    auto lock = lockState();
    script(codeDownload);
}

bool SimulatedKTabReceiver::takesDownload() const {
    return config.model.has(FEATURE_NETWORK_CODE_DOWNLOAD);
}

std::vector<uint8_t> SimulatedKTabReceiver::discoveryReply() const {
    const KTabState& state = familyState();
    SimDiscoveryReply reply;
    reply.deviceCode = state.deviceCode;
    // The firmware byte holds the version in its upper four bits and the revision in the lower
    // four: 0x23 gives version 2, revision 3.
    reply.dspVersion = state.dspFirmware >> 4;
    reply.dspRevision = state.dspFirmware & 0x0F;
    reply.mac = state.mac;
    reply.ip = state.network.ip;
    reply.mask = state.network.subnetMask;
    reply.gateway = state.network.gateway;
    return reply.bytes();
}

// The reply must already have its final size, and both messages need at least the 22 tail bytes.
// Random is found from the end of each, so the two may differ in length. Signing comes last, when
// the body and Random are in place.
void SimulatedKTabReceiver::signReply(std::vector<uint8_t>& reply, const std::vector<uint8_t>& request) const {
    const size_t randomAt = reply.size() - TAIL_BYTES;
    reply.at(randomAt) = request.at(request.size() - TAIL_BYTES);
    reply.at(randomAt + 1) = request.at(request.size() - TAIL_BYTES + 1);
    sign(reply);
}

// Succeeds when both values are at hand, each from the configuration first and the receiver
// settings second. On false the key may already be filled in, so the caller has to drop both.
bool SimulatedKTabReceiver::transportSecrets(std::array<uint8_t, 16>& key, uint32_t& step) const {
    if (!transportKey(key)) {
        return false;
    }
    if (config.keyStep) {
        step = *config.keyStep;
        return true;
    }
    return ReceiverSecrets::keyStep(step);
}

bool SimulatedKTabReceiver::resetWord(std::array<uint8_t, 4>& word) const {
    if (config.resetWord) {
        word = *config.resetWord;
        return true;
    }
    return ReceiverSecrets::resetWord(word.data());
}

// The length is tested for equality before the signature, so a handler that gets ACCEPTED can read
// the fixed offsets of its layout without further range checks.
SimVerdict SimulatedKTabReceiver::checkSignedMessage(const std::vector<uint8_t>& request, size_t size) const {
    if (request.size() != size) {
        return SimVerdict::BAD_LENGTH;
    }
    return authentic(request) ? SimVerdict::ACCEPTED : SimVerdict::BAD_SIGNATURE;
}

SimVerdict SimulatedKTabReceiver::checkTableRequest(const std::vector<uint8_t>& request, size_t size,
                                                    uint16_t& opcode) const {
    SimVerdict verdict = checkSignedMessage(request, size);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    // Written once length and signature hold, and also when the value is then refused. Callers
    // look at it after ACCEPTED.
    opcode = get16(request, 0);
    return opcode == TABLE_OP_READ || opcode == TABLE_OP_WRITE ? SimVerdict::ACCEPTED : SimVerdict::BAD_CONTENT;
}

SimVerdict SimulatedKTabReceiver::exchangeTable(const std::vector<uint8_t>& request, size_t size,
                                                const std::function<bool(const std::vector<uint8_t>&)>& store,
                                                const std::function<void(std::vector<uint8_t>&)>& fill,
                                                std::vector<uint8_t>& reply) {
    uint16_t opcode = 0;
    SimVerdict verdict = checkTableRequest(request, size, opcode);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    // A store that answers false must have changed nothing, since the client gets no reply and
    // will take the old table to be in force.
    if (opcode == TABLE_OP_WRITE && !store(request)) {
        return SimVerdict::BAD_CONTENT;
    }
    // Filling comes after storing, so a write is answered with the new contents. Bytes that fill
    // leaves alone go out as zero; it must keep off the opcode, and what it writes into the last
    // 22 bytes is overwritten by signReply().
    reply.assign(size, 0);
    put16(reply, 0, opcode);
    fill(reply);
    signReply(reply, request);
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedKTabReceiver::handleStatusRequest(const std::vector<uint8_t>& request,
                                                      std::vector<uint8_t>& reply) {
    return ktabsim::answerStatusRequest(request, statusPacket(), reply);
}

SimVerdict SimulatedKTabReceiver::handlePID(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    KTabState& state = familyState();
    return exchangeTable(
        request, ktabsize::PID,
        [&](const std::vector<uint8_t>& m) {
            // Route i takes four bytes from 2 + 4i: route 5 has its PID word at 22 and its
            // destination mask at 24. Destinations start at 130, which leaves room for 32 routes.
            for (int i = 0; i < SIM_PID_ROUTES; ++i) {
                state.pidRoutes[i] = {get16(m, 2 + 4 * i), get16(m, 4 + 4 * i)};
            }
            // Destination d takes six bytes: number 3 has its address at 148 and its port at 152.
            // Sixteen of them end at 226, where the tail starts.
            for (int d = 0; d < SIM_PID_DESTINATIONS; ++d) {
                state.destinations[d] = {getBytes<4>(m, 130 + 6 * d), get16(m, 134 + 6 * d)};
            }
            return true;
        },
        [&](std::vector<uint8_t>& m) {
            for (int i = 0; i < SIM_PID_ROUTES; ++i) {
                put16(m, 2 + 4 * i, state.pidRoutes[i].pidWord);
                put16(m, 4 + 4 * i, state.pidRoutes[i].destinationMask);
            }
            for (int d = 0; d < SIM_PID_DESTINATIONS; ++d) {
                putBytes(m, 130 + 6 * d, state.destinations[d].ip);
                put16(m, 134 + 6 * d, state.destinations[d].port);
            }
        },
        reply);
}

SimVerdict SimulatedKTabReceiver::handlePAT(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    KTabState& state = familyState();
    return exchangeTable(
        request, ktabsize::PAT,
        [&](const std::vector<uint8_t>& m) {
            // A write replaces the whole table, with no merging. Entry 3 has its program number at
            // 14 and its PID at 16.
            for (int i = 0; i < SIM_PAT_ENTRIES; ++i) {
                state.pat[i] = {get16(m, 2 + 4 * i), get16(m, 4 + 4 * i)};
            }
            return true;
        },
        [&](std::vector<uint8_t>& m) {
            for (int i = 0; i < SIM_PAT_ENTRIES; ++i) {
                put16(m, 2 + 4 * i, state.pat[i].programNumber);
                put16(m, 4 + 4 * i, state.pat[i].pmtPid);
            }
        },
        reply);
}

// Cannot use exchangeTable(), because the reply has another size than the request and no tail. A
// write changes the program list alone; caStatus is reported as it stands.
SimVerdict SimulatedKTabReceiver::handleCAProgram(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    KTabState& state = familyState();
    uint16_t opcode = 0;
    SimVerdict verdict = checkTableRequest(request, ktabsize::CA_PROGRAM, opcode);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    if (opcode == TABLE_OP_WRITE) {
        for (int i = 0; i < SIM_CA_PROGRAMS; ++i) {
            state.caPrograms[i] = get16(request, 2 + 2 * i);
        }
    }
    // Both are answered with the unsigned status message: the list and each program's state.
    reply.assign(ktabsize::CA_PROGRAM_STATUS, 0);
    put16(reply, 0, opcode);
    for (int i = 0; i < SIM_CA_PROGRAMS; ++i) {
        put16(reply, 2 + 2 * i, state.caPrograms[i]);
        // The states follow directly after the list: sixteen two-byte programs from byte 2 end at
        // 34, and sixteen states end at 66, the size of the message.
        put16(reply, 34 + 2 * i, state.caStatus[i]);
    }
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedKTabReceiver::handleCAMWatchdog(const std::vector<uint8_t>& request,
                                                    std::vector<uint8_t>& reply) {
    KTabState& state = familyState();
    return exchangeTable(
        request, ktabsize::CAM_WATCHDOG,
        [&](const std::vector<uint8_t>& m) {
            state.camWatchdogInterval = get16(m, 2);
            return true;
        },
        [&](std::vector<uint8_t>& m) { put16(m, 2, state.camWatchdogInterval); }, reply);
}

SimVerdict SimulatedKTabReceiver::handleFixedKeys(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    KTabState& state = familyState();
    return exchangeTable(
        request, ktabsize::FIXED_KEYS,
        [&](const std::vector<uint8_t>& m) {
            SimTransportKey key;
            uint32_t step = 0;
            // Without the key or the step the write is refused before a stored key is touched.
            if (!transportSecrets(key, step)) {
                return false;
            }
            const size_t tableBytes = SIM_FIXED_KEYS * FIXED_KEY_ENTRY;
            // Deciphered in a copy, since the request is const. Its signature was checked over the
            // enciphered table, before this point.
            std::vector<uint8_t> table(m.begin() + FIXED_KEY_TABLE_OFFSET,
                                       m.begin() + FIXED_KEY_TABLE_OFFSET + tableBytes);
            // The cipher works on 8-byte blocks while entries are 10 bytes long, so blocks run
            // across entries and the whole table has to be deciphered before it is split. For 64
            // entries that is 640 bytes, or 80 blocks.
            decipherSteppedBlocks(key, step, table.data(), tableBytes / 8);
            for (int i = 0; i < SIM_FIXED_KEYS; ++i) {
                state.fixedKeys[i] = {get16(table, FIXED_KEY_ENTRY * i), getBytes<8>(table, FIXED_KEY_ENTRY * i + 2)};
            }
            return true;
        },
        // The receiver shows its keys in the clear, so a read-back written again keeps them.
        [&](std::vector<uint8_t>& m) {
            for (int i = 0; i < SIM_FIXED_KEYS; ++i) {
                const size_t at = FIXED_KEY_TABLE_OFFSET + FIXED_KEY_ENTRY * i;
                put16(m, at, state.fixedKeys[i].pidWord);
                putBytes(m, at + 2, state.fixedKeys[i].key);
            }
        },
        reply);
}

SimVerdict SimulatedKTabReceiver::handleIPRemap(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    KTabState& state = familyState();
    return exchangeTable(
        request, ktabsize::IP_REMAP,
        [&](const std::vector<uint8_t>& m) {
            state.ipRemapEnable = get16(m, 2);
            for (int i = 0; i < SIM_REMAP_RULES; ++i) {
                // Rules are 16 bytes long and follow the enable word: rule 2 starts at 36, with
                // the TTL at 38 and the three addresses at 40, 44 and 48.
                const size_t at = 4 + 16 * i;
                state.remapRules[i] = {get16(m, at), get16(m, at + 2), getBytes<4>(m, at + 4), getBytes<4>(m, at + 8),
                                       getBytes<4>(m, at + 12)};
            }
            return true;
        },
        [&](std::vector<uint8_t>& m) {
            put16(m, 2, state.ipRemapEnable);
            for (int i = 0; i < SIM_REMAP_RULES; ++i) {
                const size_t at = 4 + 16 * i;
                const SimRemapRule& rule = state.remapRules[i];
                put16(m, at, rule.action);
                put16(m, at + 2, rule.ttl);
                putBytes(m, at + 4, rule.originalIp);
                putBytes(m, at + 8, rule.newIp);
                putBytes(m, at + 12, rule.mask);
            }
        },
        reply);
}

// Has three opcodes where the tables have two, so it checks them itself. CIPHER_OP_KEEP_KEY lets a
// client change version and iterations without sending the key.
SimVerdict SimulatedKTabReceiver::handleCipherSaber(const std::vector<uint8_t>& request,
                                                    std::vector<uint8_t>& reply) {
    KTabState& state = familyState();
    SimVerdict verdict = checkSignedMessage(request, ktabsize::CIPHER_SABER);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    const uint16_t opcode = get16(request, 0);
    if (opcode != CIPHER_OP_READ && opcode != CIPHER_OP_NEW_KEY && opcode != CIPHER_OP_KEEP_KEY) {
        return SimVerdict::BAD_CONTENT;
    }
    if (opcode == CIPHER_OP_NEW_KEY) {
        state.cipherKey = getBytes<SIM_CIPHER_KEY_SIZE>(request, 2);
    }
    if (opcode != CIPHER_OP_READ) {
        state.cipherVersion = request.at(66);
        state.cipherIterations = request.at(67);
    }
    // The key itself is never given out.
    reply.assign(ktabsize::CIPHER_SABER, 0);
    put16(reply, 0, opcode);
    put8(reply, 66, state.cipherVersion);
    put8(reply, 67, state.cipherIterations);
    signReply(reply, request);
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedKTabReceiver::handleKeyServer(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    KTabState& state = familyState();
    return exchangeTable(
        request, ktabsize::KEY_SERVER,
        [&](const std::vector<uint8_t>& m) {
            state.keyServerIp = getBytes<4>(m, 2);
            state.keyServerPort = get16(m, 6);
            return true;
        },
        [&](std::vector<uint8_t>& m) {
            putBytes(m, 2, state.keyServerIp);
            put16(m, 6, state.keyServerPort);
        },
        reply);
}

// The first 16 bytes are two enciphered blocks: the MAC with two zero bytes, then the new
// password. The state changes after the last check, so a refused message leaves the old password
// in force.
SimVerdict SimulatedKTabReceiver::handleSetPassword(const std::vector<uint8_t>& request,
                                                    std::vector<uint8_t>& reply) {
    KTabState& state = familyState();
    if (request.size() != ktabsize::SET_PASSWORD) {
        return SimVerdict::BAD_LENGTH;
    }
    // A new password travels under the key alone; only the fixed-key table steps it.
    SimTransportKey key;
    if (!transportKey(key)) {
        return SimVerdict::BAD_CONTENT;
    }
    // Works on a copy, because the acknowledgement echoes the request in its enciphered form.
    std::vector<uint8_t> plain = request;
    teaDecrypt(key, &plain[0]);
    teaDecrypt(key, &plain[PASSWORD_BLOCK]);
    // Signed before it was enciphered, with the new password.
    const std::array<uint8_t, PASSWORD_BLOCK> newPassword = getBytes<PASSWORD_BLOCK>(plain, PASSWORD_BLOCK);
    if (!authentic(plain, std::string(newPassword.begin(), newPassword.end()))) {
        return SimVerdict::BAD_SIGNATURE;
    }
    // The first block must name this receiver and end in two zero bytes.
    if (getBytes<6>(plain, 0) != state.mac || plain[6] != 0 || plain[7] != 0) {
        return SimVerdict::BAD_CONTENT;
    }
    // The password ends at the first zero byte: three characters followed by five zeros are kept
    // as three, and eight characters without a zero are kept whole. The signature check above was
    // given the full eight bytes.
    const auto end = std::find(newPassword.begin(), newPassword.end(), 0);
    state.password.assign(newPassword.begin(), end);
    ++state.passwordChanges;
    reply = request;
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedKTabReceiver::handleNetwork(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    KTabNetworkSettings& network = familyState().network;
    SimVerdict verdict = checkSignedMessage(request, ktabsize::NETWORK);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    // Remembered before the settings are overwritten, because the comparison below decides whether
    // the receiver moves.
    const SimAddress before = network.ip;
    network.ip = getBytes<4>(request, 0);
    network.subnetMask = getBytes<4>(request, 4);
    network.gateway = getBytes<4>(request, 8);
    network.unicastStatusIp = getBytes<4>(request, 12);
    network.unicastStatusPort = get16(request, 16);
    network.broadcastStatusPort = get16(request, 18);
    // Of this word just bit 2 is kept: 0x0005 turns IGMP on, 0x0003 leaves it off.
    network.igmp = (get16(request, 20) & 0x0004) != 0;
    reply = request;
    if (network.ip != before) {
        // This notes the move for the base, which makes it after the acknowledgement has left from
        // the old address. When the base declines, the new address stays in the settings and the
        // sockets stay where they are.
        moveAfterReply(network.ip);
    }
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedKTabReceiver::handleRF(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    KTabRFSettings& rf = familyState().rf;
    SimVerdict verdict = checkSignedMessage(request, ktabsize::RF);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    ktabsim::storeRF(request, rf);
    // The echo carries the request's own Random and signature, so signReply() is not needed.
    reply = request;
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedKTabReceiver::handleReset(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    SimVerdict verdict = checkSignedMessage(request, ktabsize::RESET);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    std::array<uint8_t, 4> word;
    // A word that cannot be obtained refuses the reset before the uninitialised array is compared.
    if (!resetWord(word) || getBytes<4>(request, 0) != word) {
        return SimVerdict::BAD_CONTENT;
    }
    // A reset is counted and nothing else: tables, password and address stay as they are.
    ++familyState().resets;
    reply = request;
    return SimVerdict::ACCEPTED;
}
