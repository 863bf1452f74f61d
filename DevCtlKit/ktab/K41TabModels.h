#ifndef K41TABMODELS_H
#define K41TABMODELS_H

#include "K41M12StatusMSG.h"
#include "K41TabBase.h"
#include "KTabAttributes.h"
#include "KTabModel.h"

// The K41Tab models: a new model is a row here (and an alias below when code names it).
struct K41TabModels : KTabFamily<K41TabModels, K41TabBase, K41M12StatusMSG> {
    // Device code 105 is two models: DSP firmware 5.x is the K41M10, any other the K41M12.
    static constexpr ReceiverModelRow ROWS[] = {
        {R_K41M13, 102, CODE_DOWNLOAD_AND_RESET_BLOCK | CAM_BLOCK | DESTINATIONS_AND_PAT_BLOCK | FORWARD_ALL_BLOCK,
         118},
        {R_K41M07, 103, CODE_DOWNLOAD_AND_RESET_BLOCK | CAM_BLOCK},
        {R_K41M15, 104, CODE_DOWNLOAD_AND_RESET_BLOCK | DESTINATIONS_AND_PAT_BLOCK | FORWARD_ALL_BLOCK},
        {R_K41M10, 105, CODE_DOWNLOAD_AND_RESET_BLOCK, ReceiverModelRow::NO_DEVICE_CODE, 5},
        {R_K41M12, 105, CODE_DOWNLOAD_AND_RESET_BLOCK},
        {R_K41M14, 106,
         CODE_DOWNLOAD_AND_RESET_BLOCK | FPGA_VERSION_BLOCK | DESTINATIONS_AND_PAT_BLOCK | FORWARD_ALL_BLOCK |
             FIXED_KEYS_BLOCK},
        {R_K41M11, 107, CODE_DOWNLOAD_AND_RESET_BLOCK | FPGA_VERSION_BLOCK | FIXED_KEYS_BLOCK},
        {R_K41M16, 108, CODE_DOWNLOAD_AND_RESET_BLOCK | RF_FIRMWARE_VERSION_BLOCK | IP_REMAP_BLOCK},
    };
};

using K41M07 = K41TabModels::Model<R_K41M07>;
using K41M10 = K41TabModels::Model<R_K41M10>;
using K41M11 = K41TabModels::Model<R_K41M11>;
using K41M12 = K41TabModels::Model<R_K41M12>;
using K41M13 = K41TabModels::Model<R_K41M13>;
using K41M14 = K41TabModels::Model<R_K41M14>;
using K41M15 = K41TabModels::Model<R_K41M15>;
using K41M16 = K41TabModels::Model<R_K41M16>;

#endif
