#ifndef K62MESSAGES_H
#define K62MESSAGES_H

// Network, RF and reset messages of the K62 family (also sent by the K41Tab and KRow83
// families) and the unsigned status request. Same conventions as KTabMessages.h; the status
// packet that answers the request is K62StatusMSG.h.

#include <cstddef>
#include <cstdint>

#include "K62StatusMSG.h"

// The letters G G H H I I, sent unsigned to the status-poll port.
const unsigned char STATUS_REQUEST[6] = {0x47, 0x47, 0x48, 0x48, 0x49, 0x49};

struct K62NetConfigMSG {
    unsigned char ReceiverIP[4];
    unsigned char SubnetMask[4];
    unsigned char DefaultGatewayIP[4];
    unsigned char UnicastStatusIP[4];
    unsigned char UnicastStatusPort[2];
    unsigned char BroadcastStatusPort[2];
    unsigned char IGMP[2];  // 0x0004 when enabled
    unsigned char Checksum[2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K62NetConfigMSG) == 46, "K62NetConfigMSG is 46 bytes");
static_assert(offsetof(K62NetConfigMSG, Random) == 24, "signed over bytes 0-25");

// LNBConfig bits, high to low: DVB-S2, tone, polarity voltage, long line, high voltage,
// band, polarity, LNB power.
struct K62RFConfigMSG {
    unsigned char SymbolRate[2];
    unsigned char Frequency[2];  // MHz x 10
    unsigned char LNBConfig;
    unsigned char ViterbiRate;
    unsigned char LocalOscFrequency[2];  // negative when the carrier is below the LO
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K62RFConfigMSG) == 30, "K62RFConfigMSG is 30 bytes");
static_assert(offsetof(K62RFConfigMSG, Random) == 8, "signed over bytes 0-9");

struct K62ResetMSG {
    unsigned char Message[4];  // the reset command word
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K62ResetMSG) == 26, "K62ResetMSG is 26 bytes");
static_assert(offsetof(K62ResetMSG, Random) == 4, "signed over bytes 0-5");

#endif
