#ifndef K62STATUSDECODER_H
#define K62STATUSDECODER_H

#include <cstddef>
#include <functional>
#include <string>

#include "ReceiverParameter.h"

// Turns a K62StatusMSG into status texts, one parameter at a time. The packet tells its own
// demodulator layout (DvbsSignature), so the decoder needs nothing of the model but the
// length of its packet and how it reads the frequency word.
class K62StatusDecoder {
public:
    // The video receivers send only the packet's first 136 bytes, and some read the frequency
    // word of the carrier signed.
    struct Layout {
        size_t packetSize;
        bool signedCarrierFrequency;
    };
    static const Layout K62_LAYOUT;

    // STATUS_TIMESTAMP is the current UTC time (timestamp.h) ...
    K62StatusDecoder();
    explicit K62StatusDecoder(Layout layout);
    // ... or whatever clock gives at the time of the call.
    explicit K62StatusDecoder(std::function<std::string()> clock);
    K62StatusDecoder(Layout layout, std::function<std::string()> clock);

    // The identity fields (versions, MAC) of a packet. REQUIRES: packet holds at least the
    // packet's first 136 bytes.
    static std::string identityText(ReceiverParameter p, const unsigned char* packet);

    // The text of p (entry `index` for CA_PROGRAM_STATUS) in the first `received` bytes of
    // packet; "" when the packet does not carry p or is not a whole packet of the layout.
    std::string decode(ReceiverParameter p, const unsigned char* packet, size_t received, int index) const;

private:
    Layout m_layout;
    std::function<std::string()> m_clock;
};

#endif
