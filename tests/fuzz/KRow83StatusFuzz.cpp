// The KRow83 status decoder over any received bytes, and a K83M29 built by the factory from
// them as a status packet, which then takes them as its status.
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "Receiver.h"
#include "discovery/ReceiverFactory.h"
#include "krow/KRow83StatusDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the received bytes, so that a read past them is a sanitizer report.
    std::vector<unsigned char> packet(data, data + size);
    const unsigned char* bytes = packet.empty() ? nullptr : packet.data();
    const KRow83StatusDecoder decoder([] { return std::string("2026-12-16 00:00:00"); });
    for (int p = ALL_PARAMETERS; p <= MAX_RECEIVER_PARAM; ++p) {
        decoder.decode(static_cast<ReceiverParameter>(p), bytes, size);
    }
    std::unique_ptr<Receiver> receiver(ReceiverFactory::Create(bytes, size, "127.0.0.1", 6516, true));
    if (receiver && receiver->acceptStatus("127.0.0.1", packet.data(), size)) {
        receiver->updateStatus();
    }
    return 0;
}
