#ifndef K62M26PROBE_H
#define K62M26PROBE_H

#include <cstddef>
#include <string>
#include <vector>

#include "k62m26/K62M26Models.h"
#include "ktab/KTabTableMessages.h"
#include "support/StatusPacketBytes.h"

// A K62M26 or K62M27 with its protected steps in reach, built from a status packet of its own.
template <class Model>
class K62M26Probe : public Model {
public:
    using Model::Model;
    using Model::buildVProgramMessage;
    using Model::checkStatusPacket;
    using Model::setFixedParameters;
    using Model::storeProgramInfo;
    using Model::storeSection;
    using Model::storeVProgramList;

    int attributeWords() const {
        int count = 0;
        for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
            count += this->parameterMask[p] != 0;
        }
        return count;
    }
    uint16_t word(ReceiverParameter p) const { return this->parameterMask[p]; }
    bool dirty(ReceiverParameter p) const { return this->dirtyFlags[p]; }
    void clean() {
        for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
            this->dirtyFlags[p] = false;
        }
    }
    void buildRF(K62M26RFConfigMSG& msg) { buildRFMessage(this->store(), msg, 0); }
    // The status buffer holds these bytes, as an accepted poll leaves it.
    void receive(const std::vector<unsigned char>& packet) {
        this->storeStatusPacket(packet.data(), packet.size());
        this->updateStatus();
    }
    void setCurrent(ReceiverParameter p, const std::string& text) { this->setCurrentParameter(p, text, 0); }
    // The stored text (the number of an enumerated value).
    std::string current(ReceiverParameter p) { return this->getParameter(p, CURRENT).getM_value(); }
    std::string entry(ReceiverParameter p, int i, ParameterSet set = CURRENT) {
        return this->getIndexedParameter(p, i, set).asString();
    }
};

using K62M26Test = K62M26Probe<K62M26>;
using K62M27Test = K62M26Probe<K62M27>;

const unsigned char K62M26_TEST_MAC[] = {0x02, 0x47, 0x19, 0x00, 0x62, 0x26};

// A status packet of the device code, with the identity the tests look for.
inline StatusPacketBytes k62m26Packet(unsigned deviceCode = 128) {
    StatusPacketBytes packet(136);
    packet.bytesAt(4, {7, 9}).byte(32, deviceCode).byte(33, 0x2A);
    for (size_t i = 0; i < sizeof K62M26_TEST_MAC; ++i) {
        packet.byte(34 + i, K62M26_TEST_MAC[i]);
    }
    return packet;
}

#endif
