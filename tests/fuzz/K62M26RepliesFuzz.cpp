// What a K62M26 or K62M27 reads from the network, over any received bytes: its status packet
// (both frequency readings), a section of the Service Description Table, through the model and
// through the service loop reader, and a service descriptor.
#include <vector>

#include "FuzzInput.h"
#include "ServiceDescriptionTable.h"
#include "k62m26/K62M26Models.h"
#include "ktab/K62StatusDecoder.h"

namespace {

class SectionReader : public K62M26 {
public:
    using K62M26::K62M26;
    using K62M26::storeSection;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the received bytes, so that a read past them is a sanitizer report.
    std::vector<unsigned char> bytes(data, data + size);
    const unsigned char* received = bytes.empty() ? nullptr : bytes.data();
    const auto clock = [] { return std::string("2026/12/16 0:00:00.000"); };
    const K62StatusDecoder unsignedFrequency({K62M26_STATUS_SIZE, false}, clock);
    const K62StatusDecoder signedFrequency({K62M26_STATUS_SIZE, true}, clock);
    for (int p = ALL_PARAMETERS; p <= MAX_RECEIVER_PARAM; ++p) {
        const ReceiverParameter parameter = static_cast<ReceiverParameter>(p);
        unsignedFrequency.decode(parameter, received, size, 0);
        signedFrequency.decode(parameter, received, size, 0);
    }
    describedServices(received, size);
    char provider[SERVICE_NAME_BUFFER];
    char name[SERVICE_NAME_BUFFER];
    ParseServiceDescriptor(provider, name, received, size);

    std::vector<unsigned char> packet(K62M26_STATUS_SIZE, 0);
    packet[32] = 128;
    SectionReader model(packet.data());
    model.storeSection(received, size, 0);
    return 0;
}
