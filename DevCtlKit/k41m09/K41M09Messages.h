#ifndef K41M09MESSAGES_H
#define K41M09MESSAGES_H

// The K41M09's own messages and its status packet. Same conventions as the KTab messages, whose
// RF and reset layouts (K62Messages.h) the model sends as they stand.

#include <cstddef>

#include "ktab/K62Messages.h"
#include "ktab/KTabMessages.h"

const int K41M09_PIDS = 16;

struct K41M09PIDRequestMSG {
    unsigned char Opcode[2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K41M09PIDRequestMSG) == 24, "K41M09PIDRequestMSG is 24 bytes");

// The reply to the request and the write: PID in bits 0-12, bit 0x2000 on every written
// entry but the null PID.
struct K41M09PIDMSG {
    unsigned char Opcode[2];
    unsigned char PIDTableEntry[K41M09_PIDS][2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K41M09PIDMSG) == 56, "K41M09PIDMSG is 56 bytes");
static_assert(offsetof(K41M09PIDMSG, Random) == 34, "signed over bytes 0-35");

// Unlike the K62 layout, the unicast status port comes before its address.
struct K41M09NetConfigMSG {
    unsigned char ReceiverIP[4];
    unsigned char SubnetMask[4];
    unsigned char DefaultGatewayIP[4];
    unsigned char UnicastStatusPort[2];
    unsigned char UnicastStatusIP[4];
    unsigned char BroadcastStatusPort[2];
    unsigned char IGMP[2];  // 0x0004 when enabled
    unsigned char Reserved[4];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K41M09NetConfigMSG) == 48, "K41M09NetConfigMSG is 48 bytes");
static_assert(offsetof(K41M09NetConfigMSG, UnicastStatusIP) == 14 && offsetof(K41M09NetConfigMSG, Random) == 26,
              "K41M09NetConfigMSG fields sit at their wire offsets");

using K41M09RFConfigMSG = K62RFConfigMSG;
using K41M09ResetMSG = K62ResetMSG;

// No Random: the signature covers the 16 bytes of newPassword before they are enciphered.
struct K41M09SetPasswordMSG {
    unsigned char newPassword[16];
    unsigned char Signature[20];
};
static_assert(sizeof(K41M09SetPasswordMSG) == 36, "K41M09SetPasswordMSG is 36 bytes");

struct K41M09StatusMSG {
    unsigned char ProductID[32];
    unsigned char DeviceType;
    unsigned char DSPFirmWare;  // version in the high nibble, revision in the low one
    unsigned char ReceiverMAC[6];
    unsigned char ReceiverIP[4];
    unsigned char SubnetMask[4];
    unsigned char DefaultGatewayIP[4];
    unsigned char UnicastStatusIP[4];
    unsigned char UnicastStatusPort[2];
    unsigned char RFStatusValid[2];
    unsigned char MicroFirmWare[2];
    unsigned char SymbolRate[2];
    unsigned char Frequency[2];  // tenths of a MHz
    unsigned char LNBConfiguration;
    unsigned char ViterbiRate;
    unsigned char SignalStrength;  // raw AGC reading: higher is weaker
    unsigned char DemodulatorStatus;
    unsigned char VBER_Man[3];
    unsigned char VBER_Exp;
    unsigned char Uncorrectables;
    unsigned char DemodulatorGain;
    unsigned char Reserved[8];
    unsigned char RFEND[2];
    unsigned char EthernetTX[2];
    unsigned char EthernetDropped[2];
    unsigned char EthernetRX[2];
    unsigned char EthernetRXErr[2];
    unsigned char EthernetTXErr[2];
    unsigned char DVBAccepted[2];
    unsigned char FELLoss[2];
    unsigned char Sync_Loss[2];
    unsigned char Unused;
    unsigned char Filter;  // bit 2: IGMP
    unsigned char PIDList[K41M09_PIDS][2];
    unsigned char DVBMAC[6];
    unsigned char junk[2];
    // 64-bit counters as four 16-bit words, most significant first.
    unsigned char TotalDVBPacketsAccepted[8];
    unsigned char TotalDVBPacketsRXInError[8];
    unsigned char TotalEthernetPacketsOut[8];
    unsigned char TotalUncorrectableTSPackets[8];
    unsigned char BroadcastStatusPort[2];
    unsigned char LocalOscFrequency[2];  // negative when the carrier is below the LO
};
static_assert(sizeof(K41M09StatusMSG) == 180, "K41M09StatusMSG is 180 bytes on the wire");
static_assert(offsetof(K41M09StatusMSG, EthernetTX) == 86 && offsetof(K41M09StatusMSG, PIDList) == 104 &&
                  offsetof(K41M09StatusMSG, TotalDVBPacketsAccepted) == 144 &&
                  offsetof(K41M09StatusMSG, BroadcastStatusPort) == 176,
              "K41M09StatusMSG fields sit at their wire offsets");

#endif
