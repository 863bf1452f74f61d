#ifndef KTABSIMMODEL_H
#define KTABSIMMODEL_H

// The KTab-protocol models a simulated receiver can play: the device code its status packets
// carry and the tables it keeps. A model without a table stays silent on that table's port.

#include <cstdint>
#include <string>
#include <vector>

// KROW: the KTab protocol with the KRow PID and RF messages (SimulatedK83M29Receiver).
enum class KTabFamily { K62, K41TAB, KROW };

// Feature blocks of the models.
enum KTabFeature : unsigned {
    FEATURE_RESET = 1u << 0,                // reset message
    FEATURE_NETWORK_CODE_DOWNLOAD = 1u << 1,
    FEATURE_FPGA_VERSION = 1u << 2,
    FEATURE_RF_FIRMWARE_VERSION = 1u << 3,
    FEATURE_CAM = 1u << 4,                  // CA program list and CAM watchdog
    FEATURE_DESTINATIONS_AND_PAT = 1u << 5,  // PID destinations and the program association table
    FEATURE_FORWARD_ALL = 1u << 6,
    FEATURE_FIXED_KEYS = 1u << 7,
    FEATURE_IP_REMAP = 1u << 8,
    FEATURE_CIPHER_KEY = 1u << 9,
    FEATURE_CIPHER_VERSION = 1u << 10,
    FEATURE_KEY_SERVER = 1u << 11,
};

struct KTabSimModel {
    std::string name;    // "K62M20"
    KTabFamily family;
    uint8_t deviceCode;  // byte 32 of its status packets
    unsigned features;   // KTabFeature bits
    uint8_t dspFirmware;  // byte 33 it reports by default (the factory reads K41M10 from its high nibble)

    bool has(KTabFeature feature) const { return (features & feature) != 0; }

    // The eighteen models; K41M10 and K41M12 share device code 105 (told apart by the DSP byte).
    static const std::vector<KTabSimModel>& all();
    // Throws std::invalid_argument for an unknown name.
    static KTabSimModel byName(const std::string& name);
};

#endif
