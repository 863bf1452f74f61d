#ifndef K41M12STATUSMSG_H
#define K41M12STATUSMSG_H

#include <cstddef>

// The status packet of the K41Tab family, as it arrives: every field is raw bytes, multi-byte
// numbers big-endian, so the struct has no padding and its offsets are the wire offsets.
// Read it through WireFormat, never by casting the fields.

struct K41M12PIDRoute {
    unsigned char PID[2];
    unsigned char DestinationMask[2];
};

struct K41M12PIDDestination {
    unsigned char DestinationIP[4];
    unsigned char DestinationUDP[2];
};

struct K41M12StatusMSG {
    unsigned char ProductID[32];                   // 0
    unsigned char DeviceType;                      // 32, the device code
    unsigned char DSPFirmWare;                     // 33, version high nibble, revision low nibble
    unsigned char ReceiverMAC[6];                  // 34
    unsigned char ReceiverIP[4];                   // 40
    unsigned char SubnetMask[4];                   // 44
    unsigned char DefaultGatewayIP[4];             // 48
    unsigned char UnicastStatusIP[4];              // 52
    unsigned char UnicastStatusPort[2];            // 56
    unsigned char MicroFirmWare[2];                // 58, RF firmware, FPGA or CAM version by model
    unsigned char SymbolRate[2];                   // 60, kilosymbols per second
    unsigned char Frequency[2];                    // 62, units of 0.1 MHz
    unsigned char LNBConfiguration;                // 64, bits 0-6 as K41M12RFConfigMSG.LNBConfig, bit 7 LNB fault
    unsigned char ViterbiRate;                     // 65, code rate code
    unsigned char DemodulatorStatus;               // 66, bit 0 signal lock, bit 4 data lock
    unsigned char SignalStrength;                  // 67, AGC reading
    unsigned char VBER_Man[3];                     // 68, 24-bit mantissa
    unsigned char VBER_Exp;                        // 71, decimal exponent
    unsigned char Uncorrectables;                  // 72
    unsigned char DemodulatorGain;                 // 73
    unsigned char NEST;                            // 74
    unsigned char Clock_Off;                       // 75
    unsigned char Freq_Err[2];                     // 76, signed
    unsigned char ADC_MID;                         // 78
    unsigned char ADC_CLIP;                        // 79
    unsigned char Digital_Gain;                    // 80, bits 4-5 and bits 0-3
    unsigned char AA_CLAMP;                        // 81
    unsigned char RFEND[2];                        // 82
    unsigned char EthernetTX[2];                   // 84
    unsigned char EthernetDropped[2];              // 86
    unsigned char EthernetRX[2];                   // 88
    unsigned char EthernetRXErr[2];                // 90
    unsigned char DVBScrambled[2];                 // 92
    unsigned char DVBAccepted[2];                  // 94
    unsigned char DVBDescrambled[2];               // 96
    unsigned char Sync_Loss[2];                    // 98
    unsigned char Filter;                          // 100, bit 2 IGMP
    unsigned char CardStatus;                      // 101
    unsigned char TotalDVBPacketsAccepted[8];      // 102, word order depends on the DSP firmware
    unsigned char TotalDVBPacketsRXInError[8];     // 110
    unsigned char TotalEthernetPacketsOut[8];      // 118
    unsigned char TotalUncorrectableTSPackets[8];  // 126
    unsigned char BroadcastStatusPort[2];          // 134
    unsigned char LocalOscFrequency[2];            // 136, signed MHz, negative: carrier below the LO
    K41M12PIDRoute PIDList[32];                    // 138
    K41M12PIDDestination PIDDestinations[16];      // 266
    unsigned char ProgramList[16][2];              // 362
    unsigned char ProgramStatus[16][2];            // 394
};

static_assert(sizeof(K41M12StatusMSG) == 426, "K41M12StatusMSG is 426 bytes on the wire");
static_assert(offsetof(K41M12StatusMSG, VBER_Man) == 68 && offsetof(K41M12StatusMSG, PIDList) == 138 &&
                  offsetof(K41M12StatusMSG, ProgramStatus) == 394,
              "K41M12StatusMSG fields sit at their wire offsets");

#endif
