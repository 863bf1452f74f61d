#ifndef K62STATUSDECODER_H
#define K62STATUSDECODER_H

#include <cstddef>
#include <functional>
#include <string>

#include "ReceiverParameter.h"

// Turns a K62StatusMSG into status texts, one parameter at a time. The packet tells its own
// demodulator layout (DvbsSignature), so the decoder needs nothing of the model.
class K62StatusDecoder {
public:
    // STATUS_TIMESTAMP is the current UTC time (timestamp.h) ...
    K62StatusDecoder();
    // ... or whatever clock gives at the time of the call.
    explicit K62StatusDecoder(std::function<std::string()> clock);

    // The text of p (entry `index` for CA_PROGRAM_STATUS) in the first `received` bytes of
    // packet; "" when the packet does not carry p or is not a whole K62StatusMSG.
    std::string decode(ReceiverParameter p, const unsigned char* packet, size_t received, int index) const;

private:
    std::function<std::string()> m_clock;
};

#endif
