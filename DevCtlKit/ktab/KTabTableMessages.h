#ifndef KTABTABLEMESSAGES_H
#define KTABTABLEMESSAGES_H

#include <cstdint>

#include "K62Messages.h"
#include "KTabMessages.h"
#include "ReceiverStore.h"

// The messages of the KTab table protocol filled from a receiver's store, and read replies
// stored back into it: list entries into both copies, settings into the current value. Free
// functions, so that every family that speaks these layouts (KTab, KRow) reaches them without
// deriving from another family's base.
//
// A builder answers false, with nothing to send, when a list has entries that were never read
// back, set or cleared, or when the transport key cannot be had. Each leaves the signature tail
// to the sender.

bool buildPIDMessage(ReceiverStore store, KTabPIDMSG& msg);
void storePIDTable(ReceiverStore store, const KTabPIDMSG& reply);
bool buildPATMessage(ReceiverStore store, KTabPATMSG& msg);
void storePATTable(ReceiverStore store, const KTabPATMSG& reply);
bool buildCAMessage(ReceiverStore store, KTabCAProgramMSG& msg);
void storeCATable(ReceiverStore store, const KTabCAProgramStatusMSG& reply);
void buildCAMWatchdogMessage(ReceiverStore store, KTabCAMWatchdogMSG& msg);
void storeCAMWatchdogInterval(ReceiverStore store, const KTabCAMWatchdogMSG& reply);
bool buildFixedKeyMessage(ReceiverStore store, KTabFKMSG& msg);
void storeFixedKeys(ReceiverStore store, const KTabFKMSG& reply);
bool buildIPRemapMessage(ReceiverStore store, KTabIPRemapMSG& msg);
void storeIPRemapRules(ReceiverStore store, const KTabIPRemapMSG& reply);

// The network message: refused (false) when an address does not parse.
bool buildNetworkMessage(ReceiverStore store, K62NetConfigMSG& msg);
// The RF message; bit 7 of LNBConfig only when DVB_SIGNAL_TYPE_CONTROL is 2. The frequency
// travels in tenths of a MHz, so a pending 1234.5 goes out as 12345.
void buildRFMessage(ReceiverStore store, K62RFConfigMSG& msg, uint8_t viterbiRate);
// False when the reset command word cannot be had.
bool buildResetMessage(K62ResetMSG& msg);

#endif
