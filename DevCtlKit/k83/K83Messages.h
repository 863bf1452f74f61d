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

#include "DiscoverRequestMSG.h"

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
static_assert(sizeof(K83M39DiscoveryReplyMSG) == DISCOVERY_REPLY_SIZE,
              "the discovery reply has the size discovery takes");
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

// The PIDs of one video program, in its entry and in the family's store.
const int K83_PROGRAM_PIDS = 8;

// One entry of the forwarding list. In the PID form only type (0 free, 128 MPE) and
// programNumber (the PID) count. options: bit 0 all audio, 1 teletext, 2 remove CA
// descriptors, 3 PMT, 4 SDT, 5 CAT, 6 NIT, 7 TDT.
struct K83M39VProgramEntry {
    unsigned char type[2];
    unsigned char options[2];
    unsigned char programNumber[2];
    unsigned char destinationIP[4];
    unsigned char destinationUDP[2];
    unsigned char destinationTTL[2];
    unsigned char pids[K83_PROGRAM_PIDS][2];
};
static_assert(sizeof(K83M39VProgramEntry) == 30, "K83M39VProgramEntry is 30 bytes");

const int K83_LIST_ENTRIES = 16;

// mode: 1 the listed entries, 2 the whole stream with null packets, 3 without them; the
// destination counts in modes 2 and 3.
struct K83M39VProgramListMSG {
    unsigned char OpCode[2];
    unsigned char mode[2];
    unsigned char destinationIP[4];
    unsigned char destinationUDP[2];
    K83M39VProgramEntry ProgramList[K83_LIST_ENTRIES];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K83M39VProgramListMSG) == 512, "K83M39VProgramListMSG is 512 bytes");
static_assert(offsetof(K83M39VProgramListMSG, Random) == 490, "signed over bytes 0-491");

struct K83M39VProgramListReplyMSG {
    unsigned char OpCode[2];
    unsigned char mode[2];
    unsigned char destinationIP[4];
    unsigned char destinationUDP[2];
    K83M39VProgramEntry ProgramList[K83_LIST_ENTRIES];
};
static_assert(sizeof(K83M39VProgramListReplyMSG) == 490, "K83M39VProgramListReplyMSG is 490 bytes");

const uint16_t K83_FORWARD_LISTED = 1;
const uint16_t K83_FORWARD_ALL_WITH_NULLS = 2;
const uint16_t K83_FORWARD_ALL_WITHOUT_NULLS = 3;

// action: 0 no rule, 1 normal, 2 forward, 3 discard.
struct K83M39IPRemapRule {
    unsigned char action[2];
    unsigned char ttl[2];
    unsigned char originalIP[4];
    unsigned char newIP[4];
    unsigned char mask[4];
};
static_assert(sizeof(K83M39IPRemapRule) == 16, "K83M39IPRemapRule is 16 bytes");

struct K83M36IPRemapRule {
    K83M39IPRemapRule rule;
    unsigned char gateway[4];
    unsigned char original_port[2];
    unsigned char new_port[2];
    unsigned char remap_source[2];
};
static_assert(sizeof(K83M36IPRemapRule) == 26, "K83M36IPRemapRule is 26 bytes");

// enable: 0 off, 1 on, 2 on with multicast source remapping.
template <class Rule>
struct K83IPRemapMSG {
    unsigned char Opcode[2];
    unsigned char enable[2];
    Rule remapping_rule[K83_LIST_ENTRIES];
    unsigned char Random[2];
    unsigned char Signature[20];
};
template <class Rule>
struct K83IPRemapReplyMSG {
    unsigned char Opcode[2];
    unsigned char enable[2];
    Rule remapping_rule[K83_LIST_ENTRIES];
};
using K83M39IPRemapMSG = K83IPRemapMSG<K83M39IPRemapRule>;
using K83M36IPRemapMSG = K83IPRemapMSG<K83M36IPRemapRule>;
using K83M39IPRemapReplyMSG = K83IPRemapReplyMSG<K83M39IPRemapRule>;
using K83M36IPRemapReplyMSG = K83IPRemapReplyMSG<K83M36IPRemapRule>;
static_assert(sizeof(K83M39IPRemapMSG) == 282, "K83M39IPRemapMSG is 282 bytes");
static_assert(offsetof(K83M39IPRemapMSG, Random) == 260, "signed over bytes 0-261");
static_assert(sizeof(K83M36IPRemapMSG) == 442, "K83M36IPRemapMSG is 442 bytes");
static_assert(offsetof(K83M36IPRemapMSG, Random) == 420, "signed over bytes 0-421");
static_assert(sizeof(K83M39IPRemapReplyMSG) == 260, "K83M39IPRemapReplyMSG is 260 bytes");
static_assert(sizeof(K83M36IPRemapReplyMSG) == 420, "K83M36IPRemapReplyMSG is 420 bytes");

const uint16_t K83_REMAP_OFF = 0;
const uint16_t K83_REMAP_ON = 1;
const uint16_t K83_REMAP_ON_WITH_SOURCE = 2;

struct K83M39GetProgramInfoMSG {
    unsigned char OpCode[2];
    unsigned char streamType[2];  // the program's type, 130 or 131
    unsigned char programNumber[2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K83M39GetProgramInfoMSG) == 28, "K83M39GetProgramInfoMSG is 28 bytes");

struct K83M39LanguageDescriptor {
    unsigned char languageCode[3];  // ISO 639
    unsigned char audioType;
};
static_assert(sizeof(K83M39LanguageDescriptor) == 4, "K83M39LanguageDescriptor is 4 bytes");

const int K83_AUDIO_PIDS = 32;

struct K83M39ProgramInfo {
    unsigned char type[2];
    unsigned char programNumber[2];
    unsigned char programScramblingState[2];
    unsigned char CaSystemId[2];
    unsigned char PMTPID[2];
    unsigned char PMTversion[2];
    unsigned char streamType[2];
    unsigned char videoPID[2];
    unsigned char PCRPID[2];
    unsigned char audioPID[K83_AUDIO_PIDS][2];
    K83M39LanguageDescriptor langList[K83_AUDIO_PIDS];
    unsigned char teletextPID[2];
    unsigned char teletextLang[4];  // three characters, then a byte not used
};

// A receiver may answer shorter: only the fields that arrived count.
struct K83M39ProgramInfoReplyMSG {
    unsigned char OpCode[2];
    K83M39ProgramInfo Info;
};
static_assert(sizeof(K83M39ProgramInfoReplyMSG) == 218, "K83M39ProgramInfoReplyMSG is 218 bytes");
static_assert(offsetof(K83M39ProgramInfoReplyMSG, Info.langList) == 84, "languages at byte 84");

const uint16_t K83_SDT_ACTUAL = 0x42;

struct K83M39GetPSIMSG {
    unsigned char OpCode[2];
    unsigned char TableID[2];
    unsigned char SectionNumber[2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K83M39GetPSIMSG) == 28, "K83M39GetPSIMSG is 28 bytes");

// length 0: no table. The SDT body's service loop starts at byte 3 of SiTable.
struct K83M39SITable {
    unsigned char OpCode[2];
    unsigned char tableID[2];
    unsigned char version[2];
    unsigned char current[2];
    unsigned char context[2];  // program number or network id
    unsigned char length[2];
    unsigned char sectionNumber[2];
    unsigned char lastSectionNumber[2];
    unsigned char sectionHeader[8];
    unsigned char SiTable[1024];
};
static_assert(sizeof(K83M39SITable) == 1048, "K83M39SITable is 1048 bytes");

// The CAM menu dialogue: an EN 50221 APDU of Length bytes in Msg, zero behind it (none for the
// fetch and the product info).
struct MMIMsg {
    unsigned char OpCode[2];
    unsigned char Length[2];
    unsigned char Msg[1024];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(MMIMsg) == 1050, "MMIMsg is 1050 bytes");
static_assert(offsetof(MMIMsg, Random) == 1028, "signed over bytes 0-1029");

// value: byte 0 unused; from byte 1 the MMI object, or the CAM's manufacturer and product
// name as two zero-terminated texts.
struct tagMMIReply {
    unsigned char tag[2];
    unsigned char length[2];
    unsigned char value[1024];
};
static_assert(sizeof(tagMMIReply) == 1028, "tagMMIReply is 1028 bytes");

const uint16_t K83_NET_IGMP = 0x0004;
const uint16_t K83_NET_DHCP = 0x0002;

#endif
