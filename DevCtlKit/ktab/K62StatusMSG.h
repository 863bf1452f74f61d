#ifndef K62STATUSMSG_H
#define K62STATUSMSG_H

#include <cstddef>

// The status packet of the K62 family, as it arrives: every field is raw bytes, multi-byte
// numbers big-endian, so the struct has no padding and its offsets are the wire offsets.
// Read it through WireFormat, never by casting the fields.

struct K62PIDRoute {
    unsigned char PID[2];
    unsigned char DestinationMask[2];
};

struct K62PIDDestination {
    unsigned char DestinationIP[4];
    unsigned char DestinationUDP[2];
};

struct K62StatusMSG {
    unsigned char Temperature[2];                  // 0, signed
    unsigned char unused[2];                       // 2
    unsigned char FPGAVersion;                     // 4
    unsigned char FPGARevision;                    // 5
    unsigned char LNBvoltage[2];                   // 6, signed
    unsigned char Uncorrectables[2];               // 8
    unsigned char sequenceNumber[2];               // 10
    unsigned char RSAFlag[2];                      // 12, bit 0
    unsigned char CSFlag[2];                       // 14, bit 0
    unsigned char ProductID[16];                   // 16
    unsigned char DeviceType;                      // 32, the device code
    unsigned char DSPFirmWare;                     // 33, version high nibble, revision low nibble
    unsigned char ReceiverMAC[6];                  // 34
    unsigned char ReceiverIP[4];                   // 40
    unsigned char SubnetMask[4];                   // 44
    unsigned char DefaultGatewayIP[4];             // 48
    unsigned char UnicastStatusIP[4];              // 52
    unsigned char UnicastStatusPort[2];            // 56
    unsigned char CAMVersion;                      // 58
    unsigned char CAMRevision;                     // 59, high nibble
    unsigned char SymbolRate[2];                   // 60, kilosymbols per second
    unsigned char Frequency[2];                    // 62, units of 0.1 MHz
    unsigned char LNBConfiguration[2];             // 64, first byte as K62RFConfigMSG.LNBConfig
    unsigned char DVBSStatus[2];                   // 66, code rate or MODCOD byte, then status bits
    unsigned char FrequencyOffset[2];              // 68, signed kHz
    unsigned char SignalLevel[2];                  // 70, signed dBm
    unsigned char CNratio[2];                      // 72, signed dB x 10 (newer) or x 100 (older)
    unsigned char VBER_or_PacketErrorRate[2];      // 74
    unsigned char BCHerrorRate[2];                 // 76
    unsigned char LDPCerrorRate[2];                // 78
    unsigned char DvbsSignature[2];                // 80, 0x5555 marks the newer layout
    unsigned char EthernetTX[2];                   // 82
    unsigned char EthernetDropped[2];              // 84
    unsigned char EthernetRX[2];                   // 86
    unsigned char EthernetRXErr[2];                // 88
    unsigned char DVBScrambled[2];                 // 90
    unsigned char DVBAccepted[2];                  // 92
    unsigned char DVBDescrambled[2];               // 94
    unsigned char Sync_Loss[2];                    // 96
    unsigned char Filter;                          // 98, bit 2 IGMP
    unsigned char CardStatus;                      // 99
    unsigned char TotalDVBPacketsAccepted[8];      // 100, four words, least significant first
    unsigned char TotalDVBPacketsRXInError[8];     // 108
    unsigned char TotalEthernetPacketsOut[8];      // 116
    unsigned char TotalUncorrectableTSPackets[8];  // 124
    unsigned char BroadcastStatusPort[2];          // 132
    unsigned char LocalOscFrequency[2];            // 134, signed MHz, negative: carrier below the LO
    K62PIDRoute PIDList[32];                       // 136
    K62PIDDestination PIDDestinations[16];         // 264
    unsigned char ProgramList[16][2];              // 360
    unsigned char ProgramStatus[16][2];            // 392
};

static_assert(sizeof(K62StatusMSG) == 424, "K62StatusMSG is 424 bytes on the wire");
static_assert(offsetof(K62StatusMSG, DvbsSignature) == 80 && offsetof(K62StatusMSG, PIDList) == 136 &&
                  offsetof(K62StatusMSG, ProgramStatus) == 392,
              "K62StatusMSG fields sit at their wire offsets");

#endif
