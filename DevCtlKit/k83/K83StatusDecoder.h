#ifndef K83STATUSDECODER_H
#define K83STATUSDECODER_H

#include <cstddef>
#include <functional>
#include <string>

#include "ReceiverParameter.h"

// Turns a K83M39StatusMsg into status texts, one parameter at a time. A reply may be shorter
// than the message: a parameter whose fields it does not hold gives "", so nothing is ever
// read from bytes that did not arrive.
class K83StatusDecoder {
public:
    // STATUS_TIMESTAMP is the current UTC time (timestamp.h) ...
    K83StatusDecoder();
    // ... or whatever clock gives at the time of the call.
    explicit K83StatusDecoder(std::function<std::string()> clock);

    // The text of p in the first `received` bytes of packet, "" when they do not carry it.
    // lbandFrequency (MHz) is the tuned frequency that CARRIER_FREQUENCY reports with the offset.
    std::string decode(ReceiverParameter p, const unsigned char* packet, size_t received,
                       float lbandFrequency) const;

private:
    std::function<std::string()> m_clock;
};

#endif
