/*
 * Holds one fixed table of receiver models and looks rows up by name. Each row joins a device code
 * and default DSP byte with a mask of feature bits, which has() later tests.
 */
#include "KTabSimModel.h"

#include <stdexcept>

namespace {

// One-letter aliases keep the table rows short; they combine with |, so A | B is 1 | 2 = 3, and
// testing that for FEATURE_CAM (16) gives 0.
const unsigned A = FEATURE_RESET;
const unsigned B = FEATURE_NETWORK_CODE_DOWNLOAD;
const unsigned C = FEATURE_FPGA_VERSION;
const unsigned D = FEATURE_RF_FIRMWARE_VERSION;
const unsigned E = FEATURE_CAM;
const unsigned F = FEATURE_DESTINATIONS_AND_PAT;
const unsigned G = FEATURE_FORWARD_ALL;
const unsigned H = FEATURE_FIXED_KEYS;
const unsigned I = FEATURE_IP_REMAP;
const unsigned J = FEATURE_CIPHER_KEY;
const unsigned K = FEATURE_CIPHER_VERSION;
const unsigned L = FEATURE_KEY_SERVER;

// The high nibble must not become 5, or K41M12, which shares code 105, would read as a K41M10.
const uint8_t DSP = 0x48;         // version 4, revision 8: the newer counter layout
const uint8_t K41M10_DSP = 0x53;  // high nibble 5 marks a K41M10 among the code-105 models

}  // namespace

const std::vector<KTabSimModel>& KTabSimModel::all() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<KTabSimModel> models = {
        {"K62", KTabFamily::K62, 112, A | C | I, DSP},
        {"K62M18", KTabFamily::K62, 113, A | C | F | G | I, DSP},
        {"K62M19", KTabFamily::K62, 114, A | C | E | I, DSP},
        {"K62M20", KTabFamily::K62, 115, A | C | E | F | G | I, DSP},
        {"K62M24", KTabFamily::K62, 116, A | C | H | I, DSP},
        {"K62M25", KTabFamily::K62, 117, A | C | F | G | H | I, DSP},
        {"K62M28", KTabFamily::K62, 119, A | B, DSP},
        {"K62M21", KTabFamily::K62, 120, C | E | F | J, DSP},
        {"K62M22", KTabFamily::K62, 121, C | E | F | J | K, DSP},
        {"K62M23", KTabFamily::K62, 122, C | E | F | L, DSP},
        {"K41M13", KTabFamily::K41TAB, 102, A | E | F | G, DSP},
        {"K41M07", KTabFamily::K41TAB, 103, A | E, DSP},
        {"K41M15", KTabFamily::K41TAB, 104, A | F | G, DSP},
        {"K41M12", KTabFamily::K41TAB, 105, A, DSP},
        {"K41M10", KTabFamily::K41TAB, 105, A, K41M10_DSP},
        {"K41M14", KTabFamily::K41TAB, 106, A | C | F | G | H, DSP},
        {"K41M11", KTabFamily::K41TAB, 107, A | C | H, DSP},
        {"K41M16", KTabFamily::K41TAB, 108, A | D | I, DSP},
    };
    return models;
}

KTabSimModel KTabSimModel::byName(const std::string& name) {
    // The match is exact and case-sensitive, and the caller gets a copy it can change without
    // altering the table.
    for (const KTabSimModel& model : all()) {
        if (model.name == name) {
            return model;
        }
    }
    throw std::invalid_argument("no KTab model named " + name);
}
