#ifndef KTABMESSAGES_H
#define KTABMESSAGES_H

// Table messages of the KTab protocol: fixed layouts of byte fields (no padding, so the struct
// is the datagram), zero-filled before use, 16-bit fields big-endian, addresses in dotted
// order. Signed messages end with Random (2 bytes) and Signature (20 bytes).

#include <cstddef>
#include <cstdint>

const uint16_t TABLE_OP_READ = 1;
const uint16_t TABLE_OP_WRITE = 2;

const int KTAB_PID_ROUTES = 32;
const int KTAB_PID_DESTINATIONS = 16;
const int KTAB_PAT_ENTRIES = 16;
const int KTAB_CA_PROGRAMS = 16;
const int KTAB_FIXED_KEYS = 64;
const int KTAB_FIXED_KEY_BYTES = 8;
const int KTAB_IP_REMAP_RULES = 16;

struct KTabPIDRoute {
    unsigned char PID[2];
    unsigned char DestinationMask[2];
};

struct KTabPIDDestination {
    unsigned char DestinationIP[4];
    unsigned char DestinationUDP[2];
};

struct KTabPIDMSG {
    unsigned char Opcode[2];
    KTabPIDRoute PIDTableEntry[KTAB_PID_ROUTES];
    KTabPIDDestination PIDDestinations[KTAB_PID_DESTINATIONS];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(KTabPIDMSG) == 248, "KTabPIDMSG is 248 bytes");
static_assert(offsetof(KTabPIDMSG, PIDDestinations) == 130, "destinations follow the 32 routes");
static_assert(offsetof(KTabPIDMSG, Random) == 226, "signed over bytes 0-227");

struct KTabPATEntry {
    unsigned char ProgramNumber[2];
    unsigned char PMTPID[2];
};

struct KTabPATMSG {
    unsigned char Opcode[2];
    KTabPATEntry PATTableEntry[KTAB_PAT_ENTRIES];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(KTabPATMSG) == 88, "KTabPATMSG is 88 bytes");
static_assert(offsetof(KTabPATMSG, Random) == 66, "signed over bytes 0-67");

// The CA program list read request and write.
struct KTabCAProgramMSG {
    unsigned char Opcode[2];
    unsigned char ProgramList[KTAB_CA_PROGRAMS][2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(KTabCAProgramMSG) == 56, "KTabCAProgramMSG is 56 bytes");
static_assert(offsetof(KTabCAProgramMSG, Random) == 34, "signed over bytes 0-35");

// The unsigned reply to a CA program list read.
struct KTabCAProgramStatusMSG {
    unsigned char Opcode[2];
    unsigned char ProgramList[KTAB_CA_PROGRAMS][2];
    unsigned char ProgramStatus[KTAB_CA_PROGRAMS][2];
};
static_assert(sizeof(KTabCAProgramStatusMSG) == 66, "KTabCAProgramStatusMSG is 66 bytes");
static_assert(offsetof(KTabCAProgramStatusMSG, ProgramStatus) == 34, "status words follow the list");

struct KTabCAMWatchdogMSG {
    unsigned char Opcode[2];
    unsigned char CAMwatchdogInterval[2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(KTabCAMWatchdogMSG) == 26, "KTabCAMWatchdogMSG is 26 bytes");
static_assert(offsetof(KTabCAMWatchdogMSG, Random) == 4, "signed over bytes 0-5");

// PID word bit 0x2000 marks the odd key.
struct KTabFKEntry {
    unsigned char PID[2];
    unsigned char key[KTAB_FIXED_KEY_BYTES];
};

struct KTabFKMSG {
    unsigned char Opcode[2];
    KTabFKEntry FK[KTAB_FIXED_KEYS];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(KTabFKEntry) == 10, "a fixed key is five 16-bit words");
static_assert(sizeof(KTabFKMSG) == 664, "KTabFKMSG is 664 bytes");
static_assert(offsetof(KTabFKMSG, Random) == 642, "signed over bytes 0-643");

struct KTabIPRemapRule {
    unsigned char action[2];
    unsigned char ttl[2];
    unsigned char originalIP[4];
    unsigned char newIP[4];
    unsigned char mask[4];
};

struct KTabIPRemapMSG {
    unsigned char Opcode[2];
    unsigned char enable[2];
    KTabIPRemapRule remapping_rule[KTAB_IP_REMAP_RULES];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(KTabIPRemapRule) == 16, "a remap rule is 16 bytes");
static_assert(sizeof(KTabIPRemapMSG) == 282, "KTabIPRemapMSG is 282 bytes");
static_assert(offsetof(KTabIPRemapMSG, Random) == 260, "signed over bytes 0-261");

const uint16_t CIPHER_OP_READ = 0;
const uint16_t CIPHER_OP_NEW_KEY = 1;
const uint16_t CIPHER_OP_KEEP_KEY = 2;
const int CIPHER_KEY_SIZE = 64;

// Key travels signed but not enciphered: the receivers' protocol.
struct CipherSaberMSG {
    unsigned char Opcode[2];
    unsigned char Key[CIPHER_KEY_SIZE];
    unsigned char Version;
    unsigned char Iterations;
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(CipherSaberMSG) == 90, "CipherSaberMSG is 90 bytes");
static_assert(offsetof(CipherSaberMSG, Version) == 66, "version and iterations follow the key");
static_assert(offsetof(CipherSaberMSG, Random) == 68, "signed over bytes 0-69");

struct CSServerMSG {
    unsigned char Opcode[2];
    unsigned char ServerIP[4];
    unsigned char ServerPort[2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(CSServerMSG) == 30, "CSServerMSG is 30 bytes");
static_assert(offsetof(CSServerMSG, Random) == 8, "signed over bytes 0-9");

// newPassword: MAC (6 bytes), two zero bytes, the password zero-padded to 8 bytes; its two
// 8-byte halves travel TEA-enciphered under the transport key, the tail stays clear.
struct KTabSetPasswordMSG {
    unsigned char newPassword[16];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(KTabSetPasswordMSG) == 38, "KTabSetPasswordMSG is 38 bytes");
static_assert(offsetof(KTabSetPasswordMSG, Random) == 16, "signed over bytes 0-17");

#endif
