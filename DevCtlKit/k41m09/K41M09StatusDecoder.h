#ifndef K41M09STATUSDECODER_H
#define K41M09STATUSDECODER_H

#include <cstddef>
#include <functional>
#include <string>

#include "ReceiverParameter.h"

// Turns a K41M09StatusMSG into status texts, one parameter at a time, estimating signal
// strength and carrier-to-noise from the raw demodulator readings.
class K41M09StatusDecoder {
public:
    // STATUS_TIMESTAMP is the current UTC time (timestamp.h) ...
    K41M09StatusDecoder();
    // ... or whatever clock gives at the time of the call.
    explicit K41M09StatusDecoder(std::function<std::string()> clock);

    // The text of p in the first `received` bytes of packet; "" when the packet does not carry
    // p or is not a whole K41M09StatusMSG.
    std::string decode(ReceiverParameter p, const unsigned char* packet, size_t received) const;

private:
    std::function<std::string()> m_clock;
};

// The signal strength in percent from the raw AGC reading, the demodulator gain and the lock.
int k41m09SignalPercentage(unsigned agc, unsigned gain, bool locked);

#endif
