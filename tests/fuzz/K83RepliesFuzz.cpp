// What a K83Base receiver's replies carry that the library reads, over any received bytes: a
// section of the Service Description Table, a program's information and a CAM's MMI object.
#include <vector>

#include "FuzzInput.h"
#include "k83/K83Models.h"
#include "k83/K83SdtSection.h"
#include "k83/MMIMessage.h"

namespace {

class InfoReader : public K83M41 {
public:
    using K83M41::K83M41;
    using K83Base::storeProgramInfo;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the received bytes, so that a read past them is a sanitizer report.
    std::vector<unsigned char> bytes(data, data + size);
    const unsigned char* received = bytes.empty() ? nullptr : bytes.data();
    K83SdtSection::read(received, size);

    MMIMessage message(received, static_cast<int>(size));
    if (message.parse()) {
        for (int i = 0; i < message.itemCount(); ++i) {
            message.item(i);
        }
    }

    std::vector<unsigned char> reply(STATUS_PACKET_SIZE, 0);
    reply[2] = 0x00;
    reply[3] = 0x12;
    InfoReader model(reply.data());
    if (received != nullptr) {
        model.storeProgramInfo(received, size, 0);
    }
    return 0;
}
