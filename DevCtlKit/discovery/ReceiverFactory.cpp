#include "ReceiverFactory.h"

#include <cstring>
#include <vector>

#include "Receiver.h"
#include "WireFormat.h"
#include "itoa.h"
#include "ktab/K41M07.h"
#include "ktab/K41M10.h"
#include "ktab/K41M11.h"
#include "ktab/K41M12.h"
#include "ktab/K41M13.h"
#include "ktab/K41M14.h"
#include "ktab/K41M15.h"
#include "ktab/K41M16.h"
#include "ktab/K62.h"
#include "ktab/K62M18.h"
#include "ktab/K62M19.h"
#include "ktab/K62M20.h"
#include "ktab/K62M21.h"
#include "ktab/K62M22.h"
#include "ktab/K62M23.h"
#include "ktab/K62M24.h"
#include "ktab/K62M25.h"
#include "ktab/K62M28.h"

namespace {

const char MAKER_MAC_PREFIX[] = "02-47-19";
const size_t MAC_SIZE = 6;
const size_t STATUS_CODE_OFFSET = 32;
const size_t STATUS_FIRMWARE_OFFSET = 33;
const size_t DISCOVERY_CODE_OFFSET = 2;
const size_t DISCOVERY_MAC_OFFSET = 20;
const size_t STATUS_MAC_OFFSETS[] = {48, 34, 4};

// The size of the packet each model's constructor reads; a shorter datagram makes no object.
const size_t K62_STATUS_SIZE = 424;
const size_t K41TAB_STATUS_SIZE = 426;

// A model object as the factory hands it out: built from the packet, then told where it was
// heard. Deriving is what gives the factory the model's protected setters.
template <class Model>
class HeardReceiver final : public Model {
public:
    HeardReceiver(unsigned char* packet, const std::string& ip, int statusPort) : Model(packet) {
        if (!ip.empty()) {
            this->setCurrentParameter(RECEIVER_IP, ip, 0);
        }
        if (statusPort != 0) {
            char text[ITOA_BUFFER_SIZE];
            this->setCurrentParameter(BROADCAST_STATUS_PORT, itoa(statusPort, text, 10), 0);
        } else {
            this->setRemote();
        }
    }
};

using Maker = Receiver* (*)(unsigned char* packet, const std::string& ip, int statusPort);

template <class Model>
Receiver* make(unsigned char* packet, const std::string& ip, int statusPort) {
    return new HeardReceiver<Model>(packet, ip, statusPort);
}

// Code 105 is two models, told apart by the high nibble of the DSP firmware byte (5: the first).
template <class HighNibble5, class Other>
Receiver* makeByFirmware(unsigned char* packet, const std::string& ip, int statusPort) {
    if ((packet[STATUS_FIRMWARE_OFFSET] & 0xF0) == 0x50) {
        return make<HighNibble5>(packet, ip, statusPort);
    }
    return make<Other>(packet, ip, statusPort);
}

struct ModelRow {
    int deviceCode;
    size_t packetSize;
    Maker maker;
};

// One table for both packet kinds: the code alone picks the class.
const std::vector<ModelRow>& modelRows() {
    static const std::vector<ModelRow> rows = {
        {102, K41TAB_STATUS_SIZE, make<K41M13>}, {103, K41TAB_STATUS_SIZE, make<K41M07>},
        {104, K41TAB_STATUS_SIZE, make<K41M15>}, {105, K41TAB_STATUS_SIZE, makeByFirmware<K41M10, K41M12>},
        {106, K41TAB_STATUS_SIZE, make<K41M14>}, {107, K41TAB_STATUS_SIZE, make<K41M11>},
        {108, K41TAB_STATUS_SIZE, make<K41M16>}, {112, K62_STATUS_SIZE, make<K62>},
        {113, K62_STATUS_SIZE, make<K62M18>},    {114, K62_STATUS_SIZE, make<K62M19>},
        {115, K62_STATUS_SIZE, make<K62M20>},    {116, K62_STATUS_SIZE, make<K62M24>},
        {117, K62_STATUS_SIZE, make<K62M25>},    {118, K41TAB_STATUS_SIZE, make<K41M13>},
        {119, K62_STATUS_SIZE, make<K62M28>},    {120, K62_STATUS_SIZE, make<K62M21>},
        {121, K62_STATUS_SIZE, make<K62M22>},    {122, K62_STATUS_SIZE, make<K62M23>},
    };
    return rows;
}

const ModelRow* rowFor(int deviceCode) {
    for (const ModelRow& row : modelRows()) {
        if (row.deviceCode == deviceCode) {
            return &row;
        }
    }
    return nullptr;
}

std::string makerMac(const unsigned char* packet, size_t length, size_t offset) {
    if (packet == nullptr || offset > length || length - offset < MAC_SIZE) {
        return "";
    }
    std::string text = macText(packet + offset);
    return text.compare(0, strlen(MAKER_MAC_PREFIX), MAKER_MAC_PREFIX) == 0 ? text : "";
}

}  // namespace

Receiver* ReceiverFactory::Create(const unsigned char* buffer, size_t length, const std::string& ip,
                                  int status_port, bool status) {
    if (buffer == nullptr) {
        return nullptr;
    }
    size_t codeOffset = status ? STATUS_CODE_OFFSET : DISCOVERY_CODE_OFFSET;
    size_t codeWidth = status ? 1 : 2;
    if (length < codeOffset + codeWidth) {
        return nullptr;
    }
    int deviceCode = status ? buffer[codeOffset] : get16(buffer + codeOffset);
    const ModelRow* row = rowFor(deviceCode);
    if (row == nullptr || length < row->packetSize) {
        return nullptr;
    }
    // The constructors read fixed offsets: they get a full-size copy, zeroed past the datagram.
    unsigned char packet[STATUS_PACKET_SIZE] = {};
    memcpy(packet, buffer, std::min(length, sizeof packet));
    return row->maker(packet, ip, status_port);
}

std::string ReceiverFactory::MACFromDiscovery(const unsigned char* packet, size_t length) {
    return makerMac(packet, length, DISCOVERY_MAC_OFFSET);
}

std::string ReceiverFactory::MACFromStatus(const unsigned char* packet, size_t length) {
    for (size_t offset : STATUS_MAC_OFFSETS) {
        std::string mac = makerMac(packet, length, offset);
        if (!mac.empty()) {
            return mac;
        }
    }
    return "";
}
