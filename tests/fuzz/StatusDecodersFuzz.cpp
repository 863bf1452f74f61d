// The K62 and K41Tab status decoders over any received bytes: every parameter, list entries
// inside and outside the list, and each device type the K41 decoder scales by.
#include <vector>

#include "FuzzInput.h"
#include "ktab/K41TabStatusDecoder.h"
#include "ktab/K62StatusDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the received bytes, so that a read past them is a sanitizer report.
    std::vector<unsigned char> packet(data, data + size);
    const unsigned char* bytes = packet.empty() ? nullptr : packet.data();
    const auto clock = [] { return std::string("2026-12-16 00:00:00"); };
    const K62StatusDecoder k62(clock);
    const K41TabStatusDecoder k41(clock);
    const int index = size > 0 ? data[0] - 8 : 0;
    for (int p = ALL_PARAMETERS; p <= MAX_RECEIVER_PARAM; ++p) {
        const ReceiverParameter parameter = static_cast<ReceiverParameter>(p);
        for (int entry : {0, index}) {
            k62.decode(parameter, bytes, size, entry);
            for (int deviceType : {10, 12, 13}) {
                k41.decode(parameter, bytes, size, entry, deviceType);
            }
        }
    }
    return 0;
}
