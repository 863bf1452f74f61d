#ifndef KROWMESSAGES_H
#define KROWMESSAGES_H

// Messages of the KRow table protocol. Its PAT, CA-program, CAM-watchdog, fixed-key, IP-remap
// and password layouts are those of the KTab protocol; its PID message carries 16 PIDs with
// one streaming mode and one stream destination for the whole table. Same conventions as
// ktab/KTabMessages.h.

#include <cstddef>
#include <cstdint>

#include "ktab/KTabMessages.h"

const int KROW_PID_ROUTES = 16;

// StreamingMode: only the table's PIDs, the whole transport stream, or the whole stream
// without its null packets.
const uint16_t STREAM_TABLE_PIDS = 1;
const uint16_t STREAM_ALL_WITH_NULLS = 2;
const uint16_t STREAM_ALL_WITHOUT_NULLS = 3;

// The read request, the read reply and the write share this layout.
struct KRowPIDMSG {
    unsigned char Opcode[2];
    unsigned char StreamingMode[2];
    unsigned char DestinationIP[4];
    unsigned char DestinationPort[2];
    unsigned char PID[KROW_PID_ROUTES][2];  // 8191 marks a free route; no flag bits
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(KRowPIDMSG) == 64, "KRowPIDMSG is 64 bytes");
static_assert(offsetof(KRowPIDMSG, PID) == 10, "the PIDs follow the stream destination");
static_assert(offsetof(KRowPIDMSG, Random) == 42, "signed over bytes 0-43");

using KRowPATMSG = KTabPATMSG;
using KRowCAProgramMSG = KTabCAProgramMSG;
using KRowCAProgramStatusMSG = KTabCAProgramStatusMSG;
using KRowCAMWatchdogMSG = KTabCAMWatchdogMSG;
using KRowFKMSG = KTabFKMSG;
// enable: 0 off, 1 on, 2 on with multicast source remapping.
using KRowIPRemapMSG = KTabIPRemapMSG;
using KRowSetPasswordMSG = KTabSetPasswordMSG;

const uint16_t REMAP_OFF = 0;
const uint16_t REMAP_ON = 1;
const uint16_t REMAP_WITH_MCAST_SOURCE = 2;

#endif
