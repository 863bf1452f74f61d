#ifndef RECEIVERMODELROW_H
#define RECEIVERMODELROW_H

#include <cstddef>

#include "ConfigFileGroup.h"
#include "DataTypes.h"

// A receiver model as a row of its family's table: the device code its packets carry, its
// model code and the feature blocks of its attribute words. A family's model types are made
// from these rows, and so is the factory's table, so the two cannot disagree.
struct ReceiverModelRow {
    static constexpr int NO_DEVICE_CODE = -1;
    static constexpr int ANY_DSP_VERSION = -1;

    QUELO_DEVICES modelCode;
    int deviceCode;
    unsigned featureBlocks;
    // A second device code that the model's receivers may report.
    int secondDeviceCode = NO_DEVICE_CODE;
    // Where two models share a device code: the DSP firmware version (the high nibble of its
    // byte) that picks this one; the rows of a code are tried in table order.
    int dspVersion = ANY_DSP_VERSION;

    constexpr bool carries(int code) const {
        return code == deviceCode || (secondDeviceCode != NO_DEVICE_CODE && code == secondDeviceCode);
    }
};

// The row of a model code; a code that is not in the table does not compile.
template <size_t N>
constexpr const ReceiverModelRow& modelRowOf(const ReceiverModelRow (&rows)[N], QUELO_DEVICES modelCode) {
    for (const ReceiverModelRow& row : rows) {
        if (row.modelCode == modelCode) {
            return row;
        }
    }
    throw "model code not in the family's table";
}

#endif
