// A configuration file as the loader reads it, into a K62 and a K41Tab model, with and without
// the network; a refused file is then cancelled as the load command does, and the receiver
// written out again.
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "Receiver.h"
#include "discovery/ReceiverFactory.h"
#include "ktab/K41M12StatusMSG.h"
#include "ktab/K62StatusMSG.h"

namespace {

const size_t DEVICE_CODE_BYTE = 32;
const unsigned char K62M20_CODE = 115;
const unsigned char K41M14_CODE = 106;

std::unique_ptr<Receiver> model(size_t packetSize, unsigned char deviceCode) {
    std::vector<unsigned char> packet(packetSize);
    packet[DEVICE_CODE_BYTE] = deviceCode;
    return std::unique_ptr<Receiver>(ReceiverFactory::Create(packet.data(), packet.size(), "127.0.0.2", 0, true));
}

// The input as a file the loader opens by name, without touching the disk.
std::string inputFile(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("config", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
        return "";
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = inputFile(data, size);
    if (path.empty()) {
        return 0;
    }
    std::unique_ptr<Receiver> receivers[] = {model(sizeof(K62StatusMSG), K62M20_CODE),
                                             model(sizeof(K41M12StatusMSG), K41M14_CODE)};
    for (std::unique_ptr<Receiver>& receiver : receivers) {
        if (receiver == nullptr) {
            continue;
        }
        for (bool network : {true, false}) {
            if (receiver->loadConfigFromXML(path, network) != 0) {
                receiver->cancel();
            }
            receiver->saveConfigToXML("/dev/null");
        }
    }
    return 0;
}
