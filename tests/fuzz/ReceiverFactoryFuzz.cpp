// The first packet heard from a receiver, read as a status packet and as a discovery reply:
// the MAC readers, the factory, and the model it makes reading that packet and a second one
// (the input's second half) as its status.
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "Receiver.h"
#include "ReceiverReads.h"
#include "discovery/ReceiverFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> packet(data, data + size);
    const unsigned char* bytes = packet.empty() ? nullptr : packet.data();
    ReceiverFactory::MACFromStatus(bytes, size);
    ReceiverFactory::MACFromDiscovery(bytes, size);
    for (bool status : {true, false}) {
        std::unique_ptr<Receiver> receiver(ReceiverFactory::Create(bytes, size, "127.0.0.2", status ? 8309 : 0, status));
        if (receiver == nullptr) {
            continue;
        }
        readEverything(*receiver);
        // acceptStatus may keep up to STATUS_PACKET_SIZE bytes; it is given what was received.
        std::vector<unsigned char> second(data + size / 2, data + size);
        second.resize(STATUS_PACKET_SIZE);
        receiver->acceptStatus("127.0.0.2", second.data(), size - size / 2);
        readEverything(*receiver);
    }
    return 0;
}
