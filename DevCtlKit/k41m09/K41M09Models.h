#ifndef K41M09MODELS_H
#define K41M09MODELS_H

#include <cstddef>

#include "K41M09.h"
#include "ReceiverModelRow.h"

// The K41M09 as the one row of its own family, so the factory takes it like any other.
struct K41M09Models {
    static constexpr ReceiverModelRow ROWS[] = {{R_K41M09, 85, 0}};
    static constexpr ConfigFileGroup FILE_GROUP = ConfigFileGroup::FIRST;
    static constexpr size_t STATUS_SIZE = sizeof(K41M09StatusMSG);
    template <QUELO_DEVICES>
    using Model = K41M09;
};

#endif
