#ifndef RECEIVERREADS_H
#define RECEIVERREADS_H

// Every value a receiver object holds, read as the displays, the report and a save read them.

#include "Receiver.h"

inline void readEverything(Receiver& receiver) {
    for (int p = ALL_PARAMETERS; p <= MAX_RECEIVER_PARAM; ++p) {
        const ReceiverParameter parameter = static_cast<ReceiverParameter>(p);
        receiver.getParameter(parameter, CURRENT).asString();
        receiver.getIndexedParameter(parameter, 0, CURRENT).asString();
        receiver.getIndexedParameter(parameter, 1000, PENDING).asString();
    }
}

#endif
