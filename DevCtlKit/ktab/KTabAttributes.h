#ifndef KTABATTRIBUTES_H
#define KTABATTRIBUTES_H

#include <cstdint>

// The attribute tables of the KTab models, built from blocks: every model has the words common
// to all KTab models, those of its family and those of the feature blocks it lists. A
// parameter has the same word in every model that has it.
enum KTabAttributeBlock : unsigned {
    K62_FAMILY_BLOCK = 1u << 0,               // DVB-S2 demodulator fields and signal type control
    K41TAB_FAMILY_BLOCK = 1u << 1,            // raw demodulator registers
    CODE_DOWNLOAD_AND_RESET_BLOCK = 1u << 2,  // A: MPE, code download, the reset message
    NETWORK_CODE_DOWNLOAD_BLOCK = 1u << 3,    // B: the firmware download
    FPGA_VERSION_BLOCK = 1u << 4,             // C
    RF_FIRMWARE_VERSION_BLOCK = 1u << 5,      // D
    CAM_BLOCK = 1u << 6,                      // E: CAM version and status, CA programs, watchdog
    DESTINATIONS_AND_PAT_BLOCK = 1u << 7,     // F: destination masks, raw forwarding, 16 destinations, PAT
    FORWARD_ALL_BLOCK = 1u << 8,              // G: the whole transport stream to one destination
    FIXED_KEYS_BLOCK = 1u << 9,               // H: 64 fixed descrambling keys
    IP_REMAP_BLOCK = 1u << 10,                // I: 16 IP remapping rules
    CIPHER_KEY_BLOCK = 1u << 11,              // J: cipher key upload with an iteration count
    CIPHER_VERSION_BLOCK = 1u << 12,          // K
    KEY_SERVER_BLOCK = 1u << 13,              // L: RSA and CS flags, the key server address
};

// REQUIRES: parameterMask has MAX_RECEIVER_PARAM words. Sets them all to 0, then writes the
// words common to every KTab model and those of the given blocks.
void writeKTabAttributes(uint16_t* parameterMask, unsigned blocks);

#endif
