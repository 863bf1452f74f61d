#ifndef K62M26MESSAGES_H
#define K62M26MESSAGES_H

// The messages of the K62M26 and K62M27 video receivers. Same conventions as the KTab
// messages: raw bytes at their wire offsets, 16-bit fields big-endian, addresses four bytes in
// dotted order, Random and Signature last. Their network, RF, reset and password messages are
// the K62 and KTab layouts as they stand.

#include <cstddef>

#include "ktab/K62Messages.h"
#include "ktab/KTabMessages.h"

const int K62M26_VIDEO_PROGRAMS = 12;
const int K62M26_AUDIO_PIDS = 16;  // per video program
const int K62M26_PID_DESTINATIONS = 16;

// The status packet is the first 136 bytes of the K62's, up to its PID routes.
const size_t K62M26_STATUS_SIZE = offsetof(K62StatusMSG, PIDList);
static_assert(K62M26_STATUS_SIZE == 136, "the K62M26 status packet is 136 bytes on the wire");

using K62M26NetConfigMSG = K62NetConfigMSG;
using K62M26RFConfigMSG = K62RFConfigMSG;
using K62M26ResetMSG = K62ResetMSG;
using K62M26SetPasswordMSG = KTabSetPasswordMSG;

// Forward modes of the list: the listed programs, or the whole transport stream to the stream
// destination with or without its null packets.
enum K62M26ForwardMode { FORWARD_LISTED = 0, FORWARD_STREAM_WITH_NULLS = 1, FORWARD_STREAM = 2 };

struct K62M26VProgramEntry {
    unsigned char programNumber[2];  // 0: a free entry
    unsigned char destinationIP[4];
    unsigned char destinationUDP[2];
};
static_assert(sizeof(K62M26VProgramEntry) == 8, "K62M26VProgramEntry is 8 bytes");

// The read request (Opcode 1, the rest zero), its reply and the write (Opcode 2); the login is
// the signed read request on a socket of its own.
struct K62M26VProgramListMSG {
    unsigned char Opcode[2];
    unsigned char mode[2];
    unsigned char destinationIP[4];  // the stream destination of modes 1 and 2
    unsigned char destinationUDP[2];
    K62M26VProgramEntry ProgramList[K62M26_VIDEO_PROGRAMS];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K62M26VProgramListMSG) == 128, "K62M26VProgramListMSG is 128 bytes");
static_assert(offsetof(K62M26VProgramListMSG, Random) == 106, "signed over bytes 0-107");

struct K62M26GetProgramInfoMSG {
    unsigned char Opcode[2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K62M26GetProgramInfoMSG) == 24, "K62M26GetProgramInfoMSG is 24 bytes");

struct K62M26LanguageDescriptor {
    unsigned char languageCode[3];  // ISO 639
    unsigned char audioType;
};

struct K62M26ProgramInfo {
    unsigned char programNumber[2];
    unsigned char programScramblingState[2];
    unsigned char CaSystemId[2];
    unsigned char PMTPID[2];
    unsigned char PMTversion[2];
    unsigned char streamType[2];
    unsigned char videoPID[2];  // or the data PID
    unsigned char PCRPID[2];
    unsigned char audioPID[K62M26_AUDIO_PIDS][2];
    K62M26LanguageDescriptor langList[K62M26_AUDIO_PIDS];
};
static_assert(sizeof(K62M26ProgramInfo) == 112, "K62M26ProgramInfo is 112 bytes");
static_assert(offsetof(K62M26ProgramInfo, langList) == 48, "K62M26ProgramInfo fields sit at their wire offsets");

struct K62M26ProgramInfoReplyMSG {
    K62M26ProgramInfo Info[K62M26_VIDEO_PROGRAMS];
};
static_assert(sizeof(K62M26ProgramInfoReplyMSG) == 1344, "K62M26ProgramInfoReplyMSG is 1344 bytes");

// A request for one section of the Service Description Table of the tuned transport stream.
struct K62M26GetPSIMSG {
    unsigned char TableID[2];  // 0x42
    unsigned char SectionNumber[2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K62M26GetPSIMSG) == 26, "K62M26GetPSIMSG is 26 bytes");

const int K62M26_SI_BODY_SIZE = 1024;

// The reply: one section, its body as the receiver copied it from the stream.
struct K62M26SITable {
    unsigned char tableID[2];
    unsigned char version[2];
    unsigned char current[2];
    unsigned char context[2];  // the table id extension
    unsigned char length[2];   // section length; 0: no table
    unsigned char sectionNumber[2];
    unsigned char lastSectionNumber[2];
    unsigned char sectionHeader[8];
    unsigned char SiTable[K62M26_SI_BODY_SIZE];
};
static_assert(sizeof(K62M26SITable) == 1046, "K62M26SITable is 1046 bytes");
static_assert(offsetof(K62M26SITable, SiTable) == 22, "K62M26SITable fields sit at their wire offsets");

struct K62M26DefaultConfigMSG {
    unsigned char configVerificationCode[4];  // two 16-bit words
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(K62M26DefaultConfigMSG) == 26, "K62M26DefaultConfigMSG is 26 bytes");
static_assert(offsetof(K62M26DefaultConfigMSG, Random) == 4, "signed over bytes 0-5");

#endif
