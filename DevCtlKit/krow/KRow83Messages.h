#ifndef KROW83MESSAGES_H
#define KROW83MESSAGES_H

// The KRow83 receivers' DVB-S2 RF message and their 130-byte status packet; their network and
// reset messages and the status request are the K62 ones. Same conventions as KRowMessages.h.

#include <cstddef>
#include <cstdint>

#include "ktab/K62Messages.h"

using KRow83NetConfigMSG = K62NetConfigMSG;
using KRow83ResetMSG = K62ResetMSG;

// The tuner fields as exchange/DvbS2Tuning.h fills them; bit 7 of LNBConfig is never set.
struct KRow83RFConfigMSG {
    unsigned char SymbolRate[2];  // thousands of symbols per second
    unsigned char Frequency[2];   // tenths of a MHz
    unsigned char LNBConfig;
    unsigned char DemodConfig;
    unsigned char LocalOscFrequency[2];  // MHz, negative when the carrier is below the LO
    unsigned char GoldCode[2][2];        // bits 16-17, then bits 0-15
    unsigned char InputStreamIdentifier[2];
    unsigned char InputStreamIdentifierMask[2];
    unsigned char TargetMODCOD[2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(KRow83RFConfigMSG) == 40, "KRow83RFConfigMSG is 40 bytes");
static_assert(offsetof(KRow83RFConfigMSG, Random) == 18, "signed over bytes 0-19");

struct KRow83StatusMSG {
    unsigned char CAMVersion;
    unsigned char CAMRevision;
    unsigned char FPGAVersion;
    unsigned char FPGARevision;
    unsigned char ReceiverMAC[6];
    unsigned char ReceiverIP[4];
    unsigned char SubnetMask[4];
    unsigned char DefaultGatewayIP[4];
    unsigned char UnicastStatusIP[4];
    unsigned char UnicastStatusPort[2];
    unsigned char BroadcastStatusPort[2];
    unsigned char Frequency[2];  // tenths of a MHz
    unsigned char DeviceType;
    unsigned char DSPFirmWare;            // version in the high nibble, revision in the low
    unsigned char LocalOscFrequency[2];   // signed MHz
    unsigned char SymbolRate[2];
    unsigned char LNBConfiguration;       // the bits of KRow83RFConfigMSG.LNBConfig
    unsigned char DemodConfig;            // the bits of KRow83RFConfigMSG.DemodConfig
    unsigned char GoldCode[4];            // the low 2 bits of byte 41 and bytes 42-43
    unsigned char InputStreamIdentifier[2];
    unsigned char InputStreamIdentifierMask[2];
    unsigned char TargetMODCOD[2];
    unsigned char Temperature[2];
    unsigned char LNBvoltage[2];
    unsigned char Locked[2];
    unsigned char FrequencyOffset[2];  // signed kHz
    unsigned char FoundSymbolRate[2];
    unsigned char SymbolRateOffset[2];
    unsigned char DvbsSignature[2];
    unsigned char PunctureRate[2];
    unsigned char ModCode[2];
    unsigned char Modulation[2];
    unsigned char Pilots[2];
    unsigned char FrameLength[2];
    unsigned char RollOff[2];
    unsigned char Spectrum[2];
    unsigned char SignalLevel[2];  // signed dBm
    unsigned char CNratio[2];      // signed dB x 10
    unsigned char BER[4];          // high word first, millionths
    unsigned char EthernetTX[2];
    unsigned char EthernetDropped[2];
    unsigned char EthernetRX[2];
    unsigned char EthernetRXErr[2];
    unsigned char DVBAccepted[2];
    unsigned char Sync_Loss[2];
    unsigned char Uncorrectables[2];
    unsigned char DVBDescrambled[2];
    unsigned char DVBScrambled[2];
    unsigned char Flags;  // bit 2: IGMP
    unsigned char CardStatus;
    unsigned char TotalDVBPacketsAccepted[8];
    unsigned char TotalEthernetPacketsOut[8];
    unsigned char TotalUncorrectableTSPackets[8];
};
static_assert(sizeof(KRow83StatusMSG) == 130, "KRow83StatusMSG is 130 bytes");
static_assert(offsetof(KRow83StatusMSG, DeviceType) == 32, "the device code at byte 32");
static_assert(offsetof(KRow83StatusMSG, Temperature) == 50, "measurements from byte 50");
static_assert(offsetof(KRow83StatusMSG, BER) == 82, "BER at byte 82");
static_assert(offsetof(KRow83StatusMSG, Flags) == 104, "flags at byte 104");
static_assert(offsetof(KRow83StatusMSG, TotalUncorrectableTSPackets) == 122, "last counter at byte 122");

#endif
