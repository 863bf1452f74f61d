#ifndef K83MESSAGES_H
#define K83MESSAGES_H

// The K83Base command protocol: one UDP command port, every request an opcode (big-endian)
// followed by its body and, unless it is the identify request, the signature tail (Random,
// stored as drawn, then a 20-byte Signature over every byte before it). A reply starts with
// the opcode of its request and is unsigned. Fields are raw bytes, multi-byte numbers
// big-endian, addresses four bytes in dotted order, so the structs have no padding and their
// offsets are the wire offsets; read and write them through WireFormat.

#include <cstddef>
#include <cstdint>

enum K83Opcode : uint16_t {
    K83_OP_RF_CONFIG = 0x8000,
    K83_OP_NET_CONFIG = 0x8001,
    K83_OP_STATUS = 0x8002,
    K83_OP_SET_PASSWORD = 0x8003,
    K83_OP_DEFAULT_CONFIG = 0x8004,
    K83_OP_PROGRAM_INFO = 0x8005,
    K83_OP_VPROGRAM_LIST = 0x8006,
    K83_OP_GET_VPROGRAM_LIST = 0x8007,
    K83_OP_GET_PSI = 0x8008,
    K83_OP_IP_REMAP = 0x8009,
    K83_OP_GET_IP_REMAP = 0x800A,
    K83_OP_RESET = 0x800B,
    K83_OP_DISCOVER = 0x800C,
    K83_OP_GET_RF_SETTINGS = 0x800D,
    K83_OP_GET_NET_SETTINGS = 0x800E,
    K83_OP_MMI_GET = 0x0005,
    K83_OP_MMI_SEND = 0x0006,
    K83_OP_CAM_INFO = 0x0007,
};

// The status poll, the identify request, the reads, the reset and the default configuration.
struct K83M39RequestMSG {
    unsigned char OpCode[2];
    unsigned char Random[2];
    unsigned char Signature[20];  // the identify request: plain SHA-1 of bytes 0-3
};
static_assert(sizeof(K83M39RequestMSG) == 24, "K83M39RequestMSG is 24 bytes");
using K83M39ResetMSG = K83M39RequestMSG;
using K83M39DefaultConfigMSG = K83M39RequestMSG;

// newPassword: the receiver's MAC, two zero bytes, the new password zero-padded to 8; each
// 8-byte half TEA-enciphered after signing, so the signature covers the plain block.
struct K83M39SetPasswordMSG {
    unsigned char OpCode[2];
    unsigned char newPassword[16];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K83M39SetPasswordMSG) == 40, "K83M39SetPasswordMSG is 40 bytes");
static_assert(offsetof(K83M39SetPasswordMSG, Random) == 18, "signed over bytes 0-19");

struct K83M39DiscoveryReplyMSG {
    unsigned char OpCode[2];
    unsigned char ReceiverTypeCode[2];  // the device code
    unsigned char DSPVersion[2];
    unsigned char DSPRevision[2];
    unsigned char DSPMinorRevision[2];
    unsigned char ProtocolVersion[2];
    unsigned char ProtocolRevision[2];
    unsigned char CAMVersion[2];
    unsigned char CAMRevision[2];
    unsigned char FPGAVersion;
    unsigned char FPGARevision;
    unsigned char ReceiverMAC[6];
    unsigned char ReceiverIP[4];
    unsigned char SubnetMask[4];
    unsigned char Gateway[4];
    unsigned char CommandPort[2];
};
static_assert(sizeof(K83M39DiscoveryReplyMSG) == 40, "K83M39DiscoveryReplyMSG is 40 bytes");
static_assert(offsetof(K83M39DiscoveryReplyMSG, ReceiverMAC) == 20, "MAC at bytes 20-25");

// Signed words are two's complement. The 64-bit counters are four words, least significant
// first; the two error counts are two words, most significant first.
struct K83M39StatusMsg {
    unsigned char OpCode[2];
    unsigned char Locked[2];
    unsigned char FrequencyOffset[2];  // kHz, signed
    unsigned char FoundSymbolRate[2];
    unsigned char Standard[2];         // 0 DVB-S, else DVB-S2
    unsigned char PunctureRate[2];
    unsigned char ModCode[2];
    unsigned char Modulation[2];
    unsigned char Pilots[2];
    unsigned char FrameLength[2];
    unsigned char RollOff[2];
    unsigned char Spectrum[2];
    unsigned char SignalLevel[2];      // dBm, signed
    unsigned char CNratio[2];          // tenths of a dB, signed
    unsigned char Viterbi_BER[4];
    unsigned char LDPC_BER[4];
    unsigned char ModeAdaptation[2];
    unsigned char CardStatus[2];       // CAM state in the low byte
    unsigned char MMIFlag;             // bit 7
    unsigned char CAMType;             // 0 or 0x80
    unsigned char Temperature[2];
    unsigned char LNBvoltage[2];       // negative: LNB fault
    unsigned char TotalDVBPacketsAccepted[8];
    unsigned char TotalUncorrectableTSPackets[8];
    unsigned char TotalMPEPackets[8];
    unsigned char TotalEthernetPacketsSent[8];
    unsigned char TotalEthernetPacketsRecv[8];
    unsigned char TotalEthernetPacketsBadRx[8];
};
static_assert(sizeof(K83M39StatusMsg) == 94, "K83M39StatusMsg is 94 bytes");

// LNBConfig: bit 0 LNB power, 1 polarity, 2 band, 3 high voltage, 4 long-line compensation,
// 5 polarity switching voltage, 6 band switching tone. DemodConfig: bit 0 automatic symbol
// rate, bits 1-2 the signal type (0x02 DVB-S, 0x04 DVB-S2, 0x06 automatic), bit 3 ISI.
struct K83M39RFConfigMSG {
    unsigned char OpCode[2];
    unsigned char SymbolRate[2];         // thousands of symbols per second
    unsigned char Frequency[2];          // tenths of a MHz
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
static_assert(sizeof(K83M39RFConfigMSG) == 42, "K83M39RFConfigMSG is 42 bytes");
static_assert(offsetof(K83M39RFConfigMSG, Random) == 20, "signed over bytes 0-21");

// The RF message's first 20 bytes; the gold code as four bytes, of which 11 (low two bits),
// 12 and 13 count.
struct K83M39RFSettingsReply {
    unsigned char OpCode[2];
    unsigned char SymbolRate[2];
    unsigned char Frequency[2];
    unsigned char LNBConfig;
    unsigned char DemodConfig;
    unsigned char LocalOscFrequency[2];
    unsigned char GoldCode[4];
    unsigned char InputStreamIdentifier[2];
    unsigned char InputStreamIdentifierMask[2];
    unsigned char TargetMODCOD[2];
};
static_assert(sizeof(K83M39RFSettingsReply) == 20, "K83M39RFSettingsReply is 20 bytes");

// IGMP: 0x0004 IGMP on, 0x0002 DHCP on.
struct K83M39NetConfigMSG {
    unsigned char OpCode[2];
    unsigned char ReceiverIP[4];
    unsigned char SubnetMask[4];
    unsigned char DefaultGatewayIP[4];
    unsigned char CommandPort[2];
    unsigned char IGMP[2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K83M39NetConfigMSG) == 40, "K83M39NetConfigMSG is 40 bytes");
static_assert(offsetof(K83M39NetConfigMSG, Random) == 18, "signed over bytes 0-19");

struct K83M39NetworkSettingsReply {
    unsigned char OpCode[2];
    unsigned char ReceiverIP[4];
    unsigned char SubnetMask[4];
    unsigned char DefaultGatewayIP[4];
    unsigned char CommandPort[2];
    unsigned char NetworkFlags[2];
};
static_assert(sizeof(K83M39NetworkSettingsReply) == 18, "K83M39NetworkSettingsReply is 18 bytes");

const uint8_t K83_DEMOD_AUTO_SYMBOL_RATE = 0x01;
const uint8_t K83_DEMOD_SIGNAL_TYPE_MASK = 0x06;
const uint8_t K83_DEMOD_DVBS = 0x02;
const uint8_t K83_DEMOD_DVBS2 = 0x04;
const uint8_t K83_DEMOD_AUTO_TYPE = 0x06;
const uint8_t K83_DEMOD_ISI = 0x08;
const uint16_t K83_NET_IGMP = 0x0004;
const uint16_t K83_NET_DHCP = 0x0002;

#endif
