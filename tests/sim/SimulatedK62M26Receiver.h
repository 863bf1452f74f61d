#ifndef SIMULATEDK62M26RECEIVER_H
#define SIMULATEDK62M26RECEIVER_H

// A K62M26 or K62M27 video receiver (told apart by the device code of its status packet): the
// nineteen KTab ports, of which it answers the status request (a 136-byte packet, the head of
// the K62's, built field by field), the network, RF, password and reset messages of the KTab
// protocol, and its own: the video-program list on 39315 (read, which is also the login, and
// write), the program information on 39314, the sections of the Service Description Table on
// 39318 and the factory reset on 39317. Every signed message is checked; a bad one, a message
// on any other port and a discovery request get no answer.
//
//   K62M26SimConfig config;
//   config.deviceCode = K62M26SimConfig::K62M27;
//   SimulatedK62M26Receiver sim(config);
//   ASSERT_TRUE(sim.start()) << sim.error();
//   sim.update([](K62M26SimState& s) { s.sdtSections = {section0, section1}; });
//
// Replies: the list read and write are answered with the list as kept (128 bytes), the
// information request with 12 records (1344 bytes), a section request with the scripted
// section of that number as it stands (hostile ones too) or, past the script, with a section
// of length 0; the other messages are echoed.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "SimulatedK62Receiver.h"

namespace k62m26size {
const size_t STATUS = 136;
const size_t VPROGRAM_LIST = 128;
const size_t PROGRAM_INFO_REQUEST = 24;
const size_t PROGRAM_INFO_RECORD = 112;
const size_t PROGRAM_INFO_REPLY = 1344;
const size_t SECTION_REQUEST = 26;
const size_t SECTION = 1046;
const size_t DEFAULT_CONFIG = 26;
}  // namespace k62m26size

const int SIM_VIDEO_PROGRAMS = 12;
const int SIM_AUDIO_PIDS = 16;

struct SimVideoProgram {
    uint16_t number = 0;  // 0: a free entry
    SimAddress ip{};
    uint16_t port = 0;
};

struct SimAudioStream {
    uint16_t pid = 0;
    std::array<uint8_t, 3> language{};
    uint8_t type = 0;
};

struct SimProgramInfo {
    uint16_t number = 0;
    uint16_t scrambling = 0;
    uint16_t caSystemId = 0;
    uint16_t pmtPid = 0;
    uint16_t pmtVersion = 0;
    uint16_t streamType = 0;
    uint16_t videoPid = 0;
    uint16_t pcrPid = 0;
    std::array<SimAudioStream, SIM_AUDIO_PIDS> audio{};
};

struct K62M26SimState : K62State {
    uint16_t forwardMode = 0;  // 0 the listed programs, 1 the stream with nulls, 2 without
    SimAddress streamIp{};
    uint16_t streamPort = 0;
    std::array<SimVideoProgram, SIM_VIDEO_PROGRAMS> programs{};
    std::array<SimProgramInfo, SIM_VIDEO_PROGRAMS> programInfo{};
    // The section replies by section number, sent as they stand.
    std::vector<std::vector<uint8_t>> sdtSections;

    int listWrites = 0;
    int factoryResets = 0;
};

struct K62M26SimConfig : KTabSimConfig {
    static constexpr uint8_t K62M26 = 128;
    static constexpr uint8_t K62M27 = 130;

    uint8_t deviceCode = K62M26;
    // Unset, it is read from the receiver settings (ReceiverSecrets) for every message.
    std::optional<std::array<uint8_t, 4>> factoryResetCode;

    K62M26SimConfig() { answerDiscovery = false; }
};

class SimulatedK62M26Receiver final : public SimulatedFamily<SimulatedKTabReceiver, K62M26SimState> {
public:
    explicit SimulatedK62M26Receiver(const K62M26SimConfig& config = K62M26SimConfig());
    ~SimulatedK62M26Receiver() override;

protected:
    std::vector<uint8_t> statusPacket() const override;

private:
    // The length and the signature of a signed message.
    SimVerdict checkSigned(const std::vector<uint8_t>& request, size_t size) const;
    // The list as kept, in the 128-byte layout, with the request's opcode.
    std::vector<uint8_t> programList(const std::vector<uint8_t>& request) const;

    SimVerdict handleProgramList(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleProgramInfo(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleSection(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    SimVerdict handleFactoryReset(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);

    std::optional<std::array<uint8_t, 4>> factoryResetCode;
};

#endif
