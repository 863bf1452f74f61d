#include "ReceiverFactory.h"

#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "Receiver.h"
#include "WireFormat.h"
#include "early/EarlyModels.h"
#include "itoa.h"
#include "k83/K83Models.h"
#include "k41m09/K41M09Models.h"
#include "k62m26/K62M26Models.h"
#include "krow/KRowModels.h"
#include "ktab/K41TabModels.h"
#include "ktab/K62Models.h"

namespace {

const char MAKER_MAC_PREFIX[] = "02-47-19";
const size_t MAC_SIZE = 6;
const size_t STATUS_CODE_OFFSET = 32;
const size_t STATUS_FIRMWARE_OFFSET = 33;
const size_t DISCOVERY_CODE_OFFSET = 2;
const size_t DISCOVERY_MAC_OFFSET = 20;
const size_t STATUS_MAC_OFFSETS[] = {48, 34, 4};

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

struct FactoryRow {
    int deviceCode;
    int dspVersion;
    size_t packetSize;  // the packet each model's constructor reads; a shorter datagram makes no object
    Maker maker;
};

// Whether each model of the family's table is of the configuration-file group the family states.
template <class Family>
constexpr bool inItsFileGroup() {
    for (const auto& row : Family::ROWS) {
        if (configFileGroup(row.modelCode) != Family::FILE_GROUP) {
            return false;
        }
    }
    return true;
}

// Every row of a family's model table, under each device code it carries.
template <class Family, size_t... I>
void addFamily(std::vector<FactoryRow>& rows, std::index_sequence<I...>) {
    static_assert(inItsFileGroup<Family>(), "a model outside its family's file group (core/ConfigFileGroup.h)");
    const Maker makers[] = {make<typename Family::template Model<Family::ROWS[I].modelCode>>...};
    for (size_t i = 0; i < sizeof...(I); ++i) {
        const ReceiverModelRow& row = Family::ROWS[i];
        rows.push_back({row.deviceCode, row.dspVersion, Family::STATUS_SIZE, makers[i]});
        if (row.secondDeviceCode != ReceiverModelRow::NO_DEVICE_CODE) {
            rows.push_back({row.secondDeviceCode, row.dspVersion, Family::STATUS_SIZE, makers[i]});
        }
    }
}

template <class Family>
void addFamily(std::vector<FactoryRow>& rows) {
    addFamily<Family>(rows, std::make_index_sequence<std::size(Family::ROWS)>());
}

// One table for both packet kinds: the code alone picks the class (and, where two models
// share a code, the DSP firmware version, the high nibble of the byte after the code).
const std::vector<FactoryRow>& factoryRows() {
    static const std::vector<FactoryRow> rows = [] {
        std::vector<FactoryRow> all;
        addFamily<K62Models>(all);
        addFamily<K41TabModels>(all);
        addFamily<K83Models>(all);
        addFamily<KRowModels>(all);
        addFamily<K41M09Models>(all);
        addFamily<K62M26Models>(all);
        addFamily<EarlyModels>(all);
        return all;
    }();
    return rows;
}

const FactoryRow* rowFor(int deviceCode, int dspVersion) {
    for (const FactoryRow& row : factoryRows()) {
        if (row.deviceCode == deviceCode &&
            (row.dspVersion == ReceiverModelRow::ANY_DSP_VERSION || row.dspVersion == dspVersion)) {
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
    return ReceiverFactory::isMakersMAC(text) ? text : "";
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
    int dspVersion = length > STATUS_FIRMWARE_OFFSET ? buffer[STATUS_FIRMWARE_OFFSET] >> 4 : 0;
    const FactoryRow* row = rowFor(deviceCode, dspVersion);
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

bool ReceiverFactory::isMakersMAC(const std::string& mac) {
    return mac.compare(0, strlen(MAKER_MAC_PREFIX), MAKER_MAC_PREFIX) == 0;
}
