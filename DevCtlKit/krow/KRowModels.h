#ifndef KROWMODELS_H
#define KROWMODELS_H

#include <cstddef>

#include "K83M29.h"
#include "KRow83Messages.h"
#include "ReceiverModelRow.h"

// The KRow protocol's models: the K83M29 is the one row, so the factory takes it like any other.
struct KRowModels {
    static constexpr ReceiverModelRow ROWS[] = {{R_K83M29, 144, 0}};
    static constexpr ConfigFileGroup FILE_GROUP = ConfigFileGroup::FIRST;
    static constexpr size_t STATUS_SIZE = sizeof(KRow83StatusMSG);
    template <QUELO_DEVICES>
    using Model = K83M29;
};

#endif
