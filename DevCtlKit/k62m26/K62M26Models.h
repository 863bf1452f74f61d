#ifndef K62M26MODELS_H
#define K62M26MODELS_H

#include <cstddef>

#include "K62M26Messages.h"
#include "K62M26Model.h"

// The K62M26 video receivers: a new model is a row here (and an alias below). A row's device
// code is byte 32 of the model's status packet.
struct K62M26Models {
    static constexpr ReceiverModelRow ROWS[] = {
        {R_K62M26, 128, 0},
        {R_K62M27, 130, K62M26_CAM_STATUS | K62M26_SIGNED_FREQUENCY},
    };
    static constexpr ConfigFileGroup FILE_GROUP = ConfigFileGroup::FIRST;
    // The factory builds a model from a status packet of this size.
    static constexpr size_t STATUS_SIZE = K62M26_STATUS_SIZE;
    template <QUELO_DEVICES ModelCode>
    using Model = K62M26Model<K62M26Models, ModelCode>;
};

using K62M26 = K62M26Models::Model<R_K62M26>;
using K62M27 = K62M26Models::Model<R_K62M27>;

#endif
