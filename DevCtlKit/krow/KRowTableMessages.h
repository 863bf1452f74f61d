#ifndef KROWTABLEMESSAGES_H
#define KROWTABLEMESSAGES_H

#include "KRowMessages.h"
#include "ReceiverStore.h"

// The KRow protocol's own table messages filled from a receiver's store and stored back into
// it; the layouts it shares with the KTab protocol go through ktab/KTabTableMessages.h.

// The 16 pending PIDs as they stand, the streaming mode of the forward flags and the stream
// destination, sent in every mode. False, with nothing to send, while a PID entry was never
// read back, set or cleared.
bool buildKRowPIDMessage(ReceiverStore store, KRowPIDMSG& msg);
// The forward flags from the streaming mode, the 16 PIDs, the stream destination.
void storeKRowPIDTable(ReceiverStore store, const KRowPIDMSG& reply);

// The KTab rules with the KRow enable word: 2 when remapping and multicast source remapping
// are both on.
bool buildKRowIPRemapMessage(ReceiverStore store, KRowIPRemapMSG& msg);
void storeKRowIPRemapRules(ReceiverStore store, const KRowIPRemapMSG& reply);

#endif
