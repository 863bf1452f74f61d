#ifndef TRANSPORTSTREAMPID_H
#define TRANSPORTSTREAMPID_H

// Facts of the transport stream the family codecs and the value rules share: a PID is the low
// 13 bits of its word on the wire, and the PID with all of them set is the null PID.

#include <cstdint>

// A free entry of a PID list holds the null PID; no command stores it as a PID of its own.
const int NULL_PID = 8191;
const char NULL_PID_TEXT[] = "8191";
// The bits of a PID's word that are the PID; the others carry flags.
const uint16_t PID_MASK = NULL_PID;

#endif
