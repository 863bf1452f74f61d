#ifndef K83ATTRIBUTES_H
#define K83ATTRIBUTES_H

#include <cstdint>

// The attribute tables of the K83Base models, built from feature groups: every model has the
// common words and those of the groups it lists. A parameter has the same word in every model
// that has it.
enum K83FeatureGroup : unsigned {
    K83_CAM = 1u << 0,                   // CAM slot: versions, status, type, names
    K83_PID_LIST = 1u << 1,              // the 16-entry PID list instead of programs
    K83_IP_REMAP = 1u << 2,              // 16 IP remapping rules
    K83_MCAST_SOURCE_REMAP = 1u << 3,    // multicast source remapping for all rules
    K83_EXTENDED_IP_REMAP = 1u << 4,     // the 26-byte rules: ports, gateway, per-rule source remap
    K83_PROGRAM_LIST = 1u << 5,          // programs, program information and the guide
    K83_VIDEO_PROGRAMS = 1u << 6,        // program destinations, forwarding, audio and teletext PIDs
    K83_DVBS2 = 1u << 7,                 // signal type control, ISI, gold code, MODCOD, LDPC
    K83_DHCP = 1u << 8,
};

// REQUIRES: parameterMask has MAX_RECEIVER_PARAM words. Sets them all to 0, then writes the
// common words and those of the given groups.
void writeK83Attributes(uint16_t* parameterMask, unsigned groups);

#endif
