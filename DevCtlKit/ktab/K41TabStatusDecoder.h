#ifndef K41TABSTATUSDECODER_H
#define K41TABSTATUSDECODER_H

#include <cstddef>
#include <functional>
#include <string>

#include "ReceiverParameter.h"

// Turns a K41M12StatusMSG into status texts, one parameter at a time, computing signal
// strength, bit error rate and carrier-to-noise from the raw demodulator readings.
class K41TabStatusDecoder {
public:
    // STATUS_TIMESTAMP is the current UTC time (timestamp.h) ...
    K41TabStatusDecoder();
    // ... or whatever clock gives at the time of the call.
    explicit K41TabStatusDecoder(std::function<std::string()> clock);

    // The text of p (entry `index` for CA_PROGRAM_STATUS) in the first `received` bytes of
    // packet; "" when the packet does not carry p or is not a whole K41M12StatusMSG.
    // deviceType is the receiver's current DEVICE_TYPE: the K41M10 scales its signal strength.
    std::string decode(ReceiverParameter p, const unsigned char* packet, size_t received, int index,
                       int deviceType) const;

private:
    std::function<std::string()> m_clock;
};

#endif
