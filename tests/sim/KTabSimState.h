#ifndef KTABSIMSTATE_H
#define KTABSIMSTATE_H

// What a KTab-protocol receiver keeps, field by field as it travels: 16-bit words as numbers,
// addresses as their four bytes in dotted order. Tables hold what the last accepted write
// carried (fixed keys deciphered); read replies and status packets are built from here.

#include <array>
#include <cstdint>

#include "SimIdentity.h"

struct SimPIDRoute {
    uint16_t pidWord = 0x1FFF;  // the PID word as sent: PID, MPE bit 0x2000, forward-all bits
    uint16_t destinationMask = 0;
};

struct SimPIDDestination {
    SimAddress ip{};
    uint16_t port = 0;
};

struct SimPATEntry {
    uint16_t programNumber = 0;
    uint16_t pmtPid = 0;
};

struct SimFixedKey {
    uint16_t pidWord = 0x1FFF;  // PID, odd-key bit 0x2000
    std::array<uint8_t, 8> key{};
};

struct SimRemapRule {
    uint16_t action = 0;
    uint16_t ttl = 0;
    SimAddress originalIp{};
    SimAddress newIp{};
    SimAddress mask{};
};

struct KTabNetworkSettings {
    SimAddress ip{};  // what the status packet reports; the sim binds here when it is loopback
    SimAddress subnetMask{255, 0, 0, 0};
    SimAddress gateway{127, 0, 0, 1};
    SimAddress unicastStatusIp{};
    uint16_t unicastStatusPort = 0;
    uint16_t broadcastStatusPort = 6516;
    bool igmp = false;
};

struct KTabRFSettings {
    uint16_t symbolRate = 27500;  // kilosymbols per second
    uint16_t frequency = 12000;   // units of 0.1 MHz
    uint8_t lnbConfig = 0x01;     // LNB bits of the RF message (bit 7 DVB-S2 on a K62)
    uint8_t viterbiRate = 0;      // as the RF message carried it
    int16_t localOscillator = 9750;  // MHz, negative when the carrier is below the LO
};

const int SIM_PID_ROUTES = 32;
const int SIM_PID_DESTINATIONS = 16;
const int SIM_PAT_ENTRIES = 16;
const int SIM_CA_PROGRAMS = 16;
const int SIM_FIXED_KEYS = 64;
const int SIM_REMAP_RULES = 16;
const int SIM_CIPHER_KEY_SIZE = 64;

struct KTabState : SimIdentity {
    uint8_t deviceCode = 0;
    uint8_t dspFirmware = 0x48;  // version in the high nibble, revision in the low

    KTabNetworkSettings network;
    KTabRFSettings rf;

    std::array<SimPIDRoute, SIM_PID_ROUTES> pidRoutes{};
    std::array<SimPIDDestination, SIM_PID_DESTINATIONS> destinations{};
    std::array<SimPATEntry, SIM_PAT_ENTRIES> pat{};
    std::array<uint16_t, SIM_CA_PROGRAMS> caPrograms{};
    std::array<uint16_t, SIM_CA_PROGRAMS> caStatus{};
    uint16_t camWatchdogInterval = 0;
    std::array<SimFixedKey, SIM_FIXED_KEYS> fixedKeys{};
    uint16_t ipRemapEnable = 0;
    std::array<SimRemapRule, SIM_REMAP_RULES> remapRules{};
    std::array<uint8_t, SIM_CIPHER_KEY_SIZE> cipherKey{};
    uint8_t cipherVersion = 0;
    uint8_t cipherIterations = 1;
    SimAddress keyServerIp{};
    uint16_t keyServerPort = 0;

    // What happened.
    int resets = 0;           // accepted reset messages
    int passwordChanges = 0;  // accepted password changes
};

#endif
