#ifndef KROW83STATUSDECODER_H
#define KROW83STATUSDECODER_H

#include <cstddef>
#include <functional>
#include <string>

#include "ReceiverParameter.h"

// Turns a KRow83StatusMSG into status texts, one parameter at a time. The text depends on the
// packet alone (and on the clock for STATUS_TIMESTAMP).
class KRow83StatusDecoder {
public:
    // STATUS_TIMESTAMP is the current UTC time (timestamp.h) ...
    KRow83StatusDecoder();
    // ... or whatever clock gives at the time of the call.
    explicit KRow83StatusDecoder(std::function<std::string()> clock);

    // The text of p in the first `received` bytes of packet; "" when the packet does not
    // carry p or is not a whole KRow83StatusMSG. The index is not read: there are no lists.
    std::string decode(ReceiverParameter p, const unsigned char* packet, size_t received) const;

private:
    std::function<std::string()> m_clock;
};

#endif
