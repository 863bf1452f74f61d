#ifndef K83SIMSTATE_H
#define K83SIMSTATE_H

// What a K83Base-family receiver keeps, field by field as it travels: 16-bit words as
// numbers, addresses as their four bytes in dotted order. Replies are built from here.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SimIdentity.h"

// A model as the receiver knows itself: its name, the device code of its discovery reply and
// the settings its firmware has.
struct K83SimModel {
    std::string name;
    uint16_t deviceCode = 0;
    bool dvbs2 = false;
    bool dhcp = false;
    bool remapGateway = false;  // the 26-byte remapping rules
    bool pidList = false;       // the forwarding list holds PIDs

    // One of the thirteen names; throws std::invalid_argument for any other.
    static K83SimModel byName(const std::string& name);
    static const char* const NAMES[13];
};

struct K83SimRF {
    uint16_t symbolRate = 27500;
    uint16_t frequency = 12000;  // tenths of a MHz
    uint8_t lnbConfig = 0x01;
    uint8_t demodConfig = 0x02;
    int16_t localOsc = -5150;    // MHz, negative when the carrier is below the LO
    uint32_t goldCode = 0;       // 18 bits
    uint16_t isi = 0;
    uint16_t isiMask = 0;
    uint16_t targetModcod = 0;
};

struct K83SimNetwork {
    SimAddress ip{};
    SimAddress mask{255, 0, 0, 0};
    SimAddress gateway{127, 0, 0, 1};
    uint16_t commandPort = 40000;
    uint16_t flags = 0;  // 0x0004 IGMP, 0x0002 DHCP
};

struct K83SimStatus {
    uint16_t locked = 1;
    int16_t frequencyOffset = 0;
    uint16_t foundSymbolRate = 27500;
    uint16_t standard = 0;
    int16_t punctureRate = 0;
    int16_t modCode = 0;
    int16_t modulation = 1;
    int16_t pilots = 0;
    int16_t frameLength = 0;
    int16_t rollOff = 0;
    int16_t spectrum = 0;
    int16_t signalLevel = -50;
    int16_t cnRatio = 100;  // tenths of a dB
    uint32_t viterbiBer = 0;
    uint32_t ldpcBer = 0;
    uint16_t modeAdaptation = 0;
    uint16_t cardStatus = 0;
    uint8_t mmiFlag = 0;
    uint8_t camType = 0;
    int16_t temperature = 40;
    int16_t lnbVoltage = 13;
    std::array<uint64_t, 6> counters{};  // DVB accepted, uncorrectable, MPE, Ethernet out, in, bad
    // A firmware that answers its status requests short: once wholeReplies replies have gone
    // out whole, each is cut to length bytes.
    size_t length = 94;
    int wholeReplies = 0;
    int replies = 0;  // status replies built so far
};

// One entry of the forwarding list as it travels.
struct K83SimProgramEntry {
    uint16_t type = 0;
    uint16_t options = 0;
    uint16_t number = 0;  // the PID in the PID form
    SimAddress ip{};
    uint16_t port = 0;
    uint16_t ttl = 0;
    std::array<uint16_t, 8> pids{};
};

struct K83SimForwarding {
    uint16_t mode = 1;
    SimAddress ip{};
    uint16_t port = 0;
    std::array<K83SimProgramEntry, 16> entries{};
    int written = 0;  // acknowledged list messages
    bool refused = false;  // list messages are authentic but not taken (never acknowledged)
};

struct K83SimRemapRule {
    uint16_t action = 0;
    uint16_t ttl = 0;
    SimAddress original{};
    SimAddress replacement{};
    SimAddress mask{};
    SimAddress gateway{};  // this and the rest only in the 26-byte layout
    uint16_t originalPort = 0;
    uint16_t newPort = 0;
    uint16_t remapSource = 0;
};

struct K83SimRemap {
    uint16_t enable = 0;
    std::array<K83SimRemapRule, 16> rules{};
    int written = 0;
};

// What the receiver answers about one program, at the reply's offsets; length cuts the reply.
struct K83SimProgramInfo {
    uint16_t scrambling = 0;
    uint16_t caSystem = 0;
    uint16_t pmtPid = 0;
    uint16_t pmtVersion = 0;
    uint16_t streamType = 0;
    uint16_t videoPid = 0;
    uint16_t pcrPid = 0;
    std::array<uint16_t, 32> audioPids{};
    std::array<std::array<uint8_t, 4>, 32> languages{};  // three letters and the audio type
    uint16_t teletextPid = 0;
    std::array<uint8_t, 4> teletextLanguage{};
    size_t length = 218;
};

// The CAM as the receiver reports it and the menu dialogue it was sent.
struct K83SimCam {
    std::string manufacturer;
    std::string product;
    std::vector<uint8_t> object;  // the pending MMI object (menu, list or enquiry)
    std::vector<std::vector<uint8_t>> sent;  // each acknowledged APDU, as long as its Length says
};

struct K83SimState : SimIdentity {
    K83SimModel model;
    uint16_t dspVersion = 2;
    uint16_t dspRevision = 7;
    uint16_t dspMinorRevision = 1;
    uint16_t protocolVersion = 1;
    uint16_t protocolRevision = 3;
    uint16_t camVersion = 0;
    uint16_t camRevision = 0;
    uint8_t fpgaVersion = 4;
    uint8_t fpgaRevision = 9;
    K83SimRF rf;
    K83SimNetwork network;
    K83SimStatus status;
    K83SimForwarding forwarding;
    K83SimRemap remap;
    std::map<uint16_t, K83SimProgramInfo> programInfo;  // by program number
    std::vector<std::vector<uint8_t>> sdt;             // the reply to each section asked for
    int sdtRequests = 0;
    K83SimCam cam;
    int resets = 0;
    int defaultConfigs = 0;
};

#endif
