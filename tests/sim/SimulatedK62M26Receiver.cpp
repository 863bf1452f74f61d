/*
 * Answers the video receiver's own messages on top of the KTab ones: the program list, the program
 * information, the table sections and the factory reset. The constructor ties a port to each
 * handler; a handler first passes the request through checkSigned(), then checks its content, and
 * only then touches the state or fills the reply. What a test scripts into the state is what the
 * replies carry, and accepted list writes and factory resets are counted there.
 */
#include "SimulatedK62M26Receiver.h"

#include "ReceiverSecrets.h"
#include "SimBytes.h"

using namespace simbytes;

namespace {

const uint16_t TABLE_OP_READ = 1;
const uint16_t TABLE_OP_WRITE = 2;
const uint16_t SDT_ACTUAL = 0x42;
const size_t PROGRAM_ENTRY = 8;
const size_t PROGRAM_LIST_AT = 10;
const size_t RANDOM_AT_OF_LIST = 106;

// Copies only the KTabSimConfig part, so deviceCode and factoryResetCode are lost unless carried
// over separately: the first goes into the model here, the second is kept by the constructor. A
// model set by the caller is overwritten. A device code other than K62M27 takes the name K62M26
// but keeps its own number.
KTabSimConfig asKTabConfig(const K62M26SimConfig& config) {
    KTabSimConfig ktab = config;
    bool k62m27 = config.deviceCode == K62M26SimConfig::K62M27;
    ktab.model = {k62m27 ? "K62M27" : "K62M26", KTabFamily::K62, config.deviceCode, FEATURE_RESET, 0x48};
    return ktab;
}

}  // namespace

SimulatedK62M26Receiver::SimulatedK62M26Receiver(const K62M26SimConfig& config)
    : SimulatedFamily(asKTabConfig(config)), factoryResetCode(config.factoryResetCode) {
    // The PID port gets no handler: the program list plays the part of the PID table here.
    listen(ktabport::PID, nullptr);
    // Turns a member function into a handler. The returned lambda holds its own copies of this and
    // the member pointer, so it outlives serve but must not outlive the receiver.
    auto serve = [this](SimVerdict (SimulatedK62M26Receiver::*member)(const std::vector<uint8_t>&,
                                                                      std::vector<uint8_t>&)) {
        return [this, member](const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
            return (this->*member)(request, reply);
        };
    };
    listen(ktabport::VIDEO_PROGRAM, serve(&SimulatedK62M26Receiver::handleProgramList));
    listen(ktabport::PROGRAM_INFO, serve(&SimulatedK62M26Receiver::handleProgramInfo));
    listen(ktabport::PSI_TABLE, serve(&SimulatedK62M26Receiver::handleSection));
    listen(ktabport::DEFAULT_CONFIG, serve(&SimulatedK62M26Receiver::handleFactoryReset));
}

// Stopping here, before the members are destroyed, matters because the handlers reach state and
// factoryResetCode through this.
SimulatedK62M26Receiver::~SimulatedK62M26Receiver() { stop(); }

std::vector<uint8_t> SimulatedK62M26Receiver::statusPacket() const {
    std::vector<uint8_t> packet = k62StatusPacket(state);
    // The cut falls exactly where the PID routes begin in the K62 layout, at 136, so the routes,
    // destinations and CA tables go and the local oscillator at 134 is the last field left.
    packet.resize(k62m26size::STATUS);
    return packet;
}

// The length is tested first, so the handlers may read their fixed offsets once this returns
// ACCEPTED.
SimVerdict SimulatedK62M26Receiver::checkSigned(const std::vector<uint8_t>& request, size_t size) const {
    if (request.size() != size) {
        return SimVerdict::BAD_LENGTH;
    }
    return authentic(request) ? SimVerdict::ACCEPTED : SimVerdict::BAD_SIGNATURE;
}

std::vector<uint8_t> SimulatedK62M26Receiver::programList(const std::vector<uint8_t>& request) const {
    std::vector<uint8_t> list(k62m26size::VPROGRAM_LIST);
    put16(list, 0, get16(request, 0));
    put16(list, 2, state.forwardMode);
    putBytes(list, 4, state.streamIp);
    put16(list, 8, state.streamPort);
    for (int i = 0; i < SIM_VIDEO_PROGRAMS; ++i) {
        const size_t at = PROGRAM_LIST_AT + PROGRAM_ENTRY * i;
        put16(list, at, state.programs[i].number);
        putBytes(list, at + 2, state.programs[i].ip);
        put16(list, at + 6, state.programs[i].port);
    }
    // The two Random bytes follow the last entry: 10 + 8 * 12 = 106. They come from the request,
    // so its size must have been checked before. Signing is the last step, after the fields are in
    // place.
    list.at(RANDOM_AT_OF_LIST) = request.at(RANDOM_AT_OF_LIST);
    list.at(RANDOM_AT_OF_LIST + 1) = request.at(RANDOM_AT_OF_LIST + 1);
    sign(list);
    return list;
}

SimVerdict SimulatedK62M26Receiver::handleProgramList(const std::vector<uint8_t>& request,
                                                      std::vector<uint8_t>& reply) {
    SimVerdict verdict = checkSigned(request, k62m26size::VPROGRAM_LIST);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    const uint16_t opcode = get16(request, 0);
    if (opcode != TABLE_OP_READ && opcode != TABLE_OP_WRITE) {
        return SimVerdict::BAD_CONTENT;
    }
    // A write replaces the whole list, free entries included; nothing is merged with the old one.
    // Both opcodes then share the reply below, so a write is answered with what was just stored.
    if (opcode == TABLE_OP_WRITE) {
        state.forwardMode = get16(request, 2);
        state.streamIp = getBytes<4>(request, 4);
        state.streamPort = get16(request, 8);
        for (int i = 0; i < SIM_VIDEO_PROGRAMS; ++i) {
            const size_t at = PROGRAM_LIST_AT + PROGRAM_ENTRY * i;
            state.programs[i] = {get16(request, at), getBytes<4>(request, at + 2), get16(request, at + 6)};
        }
        ++state.listWrites;
    }
    reply = programList(request);
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK62M26Receiver::handleProgramInfo(const std::vector<uint8_t>& request,
                                                      std::vector<uint8_t>& reply) {
    SimVerdict verdict = checkSigned(request, k62m26size::PROGRAM_INFO_REQUEST);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    if (get16(request, 0) != TABLE_OP_READ) {
        return SimVerdict::BAD_CONTENT;
    }
    reply.assign(k62m26size::PROGRAM_INFO_REPLY, 0);
    for (int e = 0; e < SIM_VIDEO_PROGRAMS; ++e) {
        const SimProgramInfo& info = state.programInfo[e];
        // Twelve records of 112 bytes make up the 1344. Within a record, the eight head words take
        // 0 to 15, the sixteen audio PIDs 16 to 47, and the language and type groups of 4 bytes 48
        // to 111. Audio stream 1 thus has its PID at 18, its language at 52 and its type at 55.
        const size_t at = k62m26size::PROGRAM_INFO_RECORD * e;
        const uint16_t head[] = {info.number,     info.scrambling, info.caSystemId, info.pmtPid,
                                 info.pmtVersion, info.streamType, info.videoPid,   info.pcrPid};
        for (size_t w = 0; w < 8; ++w) {
            put16(reply, at + 2 * w, head[w]);
        }
        for (int k = 0; k < SIM_AUDIO_PIDS; ++k) {
            put16(reply, at + 16 + 2 * k, info.audio[k].pid);
            putBytes(reply, at + 48 + 4 * k, info.audio[k].language);
            put8(reply, at + 51 + 4 * k, info.audio[k].type);
        }
    }
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK62M26Receiver::handleSection(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    SimVerdict verdict = checkSigned(request, k62m26size::SECTION_REQUEST);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    if (get16(request, 0) != SDT_ACTUAL) {
        return SimVerdict::BAD_CONTENT;
    }
    const uint16_t section = get16(request, 2);
    // Numbers count from 0: with two sections scripted, 0 and 1 are sent and 2 gets the
    // zero-filled section, which carries just the table number and is still an accepted request.
    if (section < state.sdtSections.size()) {
        reply = state.sdtSections[section];
    } else {
        reply.assign(k62m26size::SECTION, 0);
        put16(reply, 0, SDT_ACTUAL);
    }
    return SimVerdict::ACCEPTED;
}

SimVerdict SimulatedK62M26Receiver::handleFactoryReset(const std::vector<uint8_t>& request,
                                                       std::vector<uint8_t>& reply) {
    SimVerdict verdict = checkSigned(request, k62m26size::DEFAULT_CONFIG);
    if (verdict != SimVerdict::ACCEPTED) {
        return verdict;
    }
    std::array<uint8_t, 4> code{};
    // A code from the configuration wins over the settings. If neither supplies one, the request
    // is refused rather than compared with the zeros in code.
    if (factoryResetCode) {
        code = *factoryResetCode;
    } else if (!ReceiverSecrets::factoryResetCode(code.data())) {
        return SimVerdict::BAD_CONTENT;
    }
    if (getBytes<4>(request, 0) != code) {
        return SimVerdict::BAD_CONTENT;
    }
    // Only the counter moves: the list, network settings and password stay as they were, so a test
    // sees the reset in factoryResets.
    ++state.factoryResets;
    reply = request;
    return SimVerdict::ACCEPTED;
}
