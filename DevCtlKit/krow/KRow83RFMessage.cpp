/*
 * Zeroes the whole message, then fills in the tuner fields.
 */
#include "KRow83RFMessage.h"

#include "DvbS2Tuning.h"

void buildKRow83RFMessage(ReceiverStore store, KRow83RFConfigMSG& msg) {
    msg = KRow83RFConfigMSG{};
    putDvbS2Tuning(store, msg);
}
