#ifndef KROW83RFMESSAGE_H
#define KROW83RFMESSAGE_H

#include "KRow83Messages.h"
#include "ReceiverStore.h"

// The DVB-S2 RF message from the store's pending values (each falling back to its current
// one). The frequency travels in tenths of a MHz, so a pending 1234.5 goes out as 12345. The
// signature tail is left to the sender.
void buildKRow83RFMessage(ReceiverStore store, KRow83RFConfigMSG& msg);

#endif
