#ifndef TESTS_K83_K83TESTMODEL_H
#define TESTS_K83_K83TESTMODEL_H

// A K83Base model object of any of the thirteen model classes, built from a discovery reply
// like the factory's objects, with the family's protected parts opened for tests.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SimulatedK83Receiver.h"
#include "ValueNames.h"
#include "k83/K83Models.h"

class OpenK83 {
public:
    virtual ~OpenK83() = default;
    virtual K83Base& receiver() = 0;
    virtual uint16_t attributeWord(ReceiverParameter p) const = 0;
    virtual bool isDirty(ReceiverParameter p) const = 0;
    virtual uint16_t port(ParameterSet set) = 0;
    virtual void setCurrent(ReceiverParameter p, const std::string& text) = 0;
    virtual void buildRF(K83M39RFConfigMSG& msg) = 0;
    virtual bool buildNetwork(K83M39NetConfigMSG& msg) = 0;
    virtual void storeRF(const K83M39RFSettingsReply& reply) = 0;
    virtual void storeNetwork(const K83M39NetworkSettingsReply& reply) = 0;
    virtual bool checkStatus(const std::string& ip, unsigned char* packet, size_t length) = 0;
    virtual bool setFixed(unsigned char* reply) = 0;
    virtual std::string fromDiscovery(ReceiverParameter p, unsigned char* reply) = 0;
    virtual bool pollInto(unsigned char* packet, int timeoutMs) = 0;
    virtual const unsigned char* statusPacket() const = 0;
    virtual size_t statusLength() const = 0;
    virtual const ParameterValue* mmiOption(int index) const = 0;
    // The read-back's groups one at a time; the rules in the model's own layout.
    virtual bool readNetwork() = 0;
    virtual bool readRF() = 0;
    virtual bool readRemapRules() = 0;
    virtual bool readList() = 0;
    // Writes the signature tail after the first len bytes of message, signed with the current
    // MAC and password as the family signs.
    virtual void sign(unsigned char* message, int len, const std::string& password) = 0;
};

template <QUELO_DEVICES ModelCode>
class OpenedK83 final : public K83Models::Model<ModelCode>, public OpenK83 {
public:
    OpenedK83(unsigned char* reply, const std::string& ip) : K83Models::Model<ModelCode>(reply) {
        if (!ip.empty()) {
            this->setCurrentParameter(RECEIVER_IP, ip, 0);
        }
        this->setRemote();
    }

    K83Base& receiver() override { return *this; }
    uint16_t attributeWord(ReceiverParameter p) const override { return this->parameterMask[p]; }
    bool isDirty(ReceiverParameter p) const override { return this->dirtyFlags[p]; }
    uint16_t port(ParameterSet set) override { return this->configPort(0, set); }
    void setCurrent(ReceiverParameter p, const std::string& text) override { this->setCurrentParameter(p, text, 0); }
    void buildRF(K83M39RFConfigMSG& msg) override { this->buildRFMessage(msg); }
    bool buildNetwork(K83M39NetConfigMSG& msg) override { return this->buildNetworkMessage(msg); }
    void storeRF(const K83M39RFSettingsReply& reply) override { this->storeRFSettings(reply); }
    void storeNetwork(const K83M39NetworkSettingsReply& reply) override { this->storeNetworkSettings(reply); }
    bool checkStatus(const std::string& ip, unsigned char* packet, size_t length) override {
        return this->checkStatusPacket(ip, packet, length);
    }
    bool setFixed(unsigned char* reply) override { return this->setFixedParameters(reply); }
    std::string fromDiscovery(ReceiverParameter p, unsigned char* reply) override {
        return this->paramFromDiscovery(p, reply);
    }
    bool pollInto(unsigned char* packet, int timeoutMs) override { return this->pollStatus(packet, timeoutMs); }
    const unsigned char* statusPacket() const override { return this->m_status_packet; }
    size_t statusLength() const override { return this->m_status_length; }
    const ParameterValue* mmiOption(int index) const override { return &this->MMIOption[index]; }
    bool readNetwork() override { return this->readNetworkConfig(); }
    bool readRF() override { return this->readRFConfig(); }
    bool readRemapRules() override {
        return this->hasParameter(REMAP_GATEWAY) ? this->readMIPRemapRules() : this->readIPRemapRules();
    }
    bool readList() override { return this->readVProgramList(); }
    void sign(unsigned char* message, int len, const std::string& password) override {
        pstruct creds;
        this->loadCredentials(creds, password.c_str());
        signMessage(&creds, message, len);
        wipeCredentials(&creds);
    }
};

namespace k83test {

template <size_t... Row>
std::unique_ptr<OpenK83> open(int modelCode, unsigned char* reply, const std::string& ip, std::index_sequence<Row...>) {
    std::unique_ptr<OpenK83> made;
    ((K83Models::ROWS[Row].modelCode == modelCode ? made.reset(new OpenedK83<K83Models::ROWS[Row].modelCode>(reply, ip))
                                                  : void()),
     ...);
    return made;
}

}  // namespace k83test

// The model of that name, built from reply; null for a name that is no K83Base model.
inline std::unique_ptr<OpenK83> openK83(const std::string& name, unsigned char* reply, const std::string& ip = "") {
    return k83test::open(stringToEnum(DEVICE_TYPE, name), reply, ip,
                         std::make_index_sequence<std::size(K83Models::ROWS)>());
}

// The discovery reply of a simulated receiver of the model (MAC 02-47-19-0a-0b-0c, address
// 0.0.0.0 until it starts), padded to the 1500-byte status buffer.
inline std::vector<unsigned char> discoveryReplyOf(const std::string& model) {
    K83SimConfig config;
    config.model = model;
    config.mac = SimMac{0x02, 0x47, 0x19, 0x0A, 0x0B, 0x0C};
    SimulatedK83Receiver sim(config);
    std::vector<unsigned char> reply = sim.discoveryReplyNow();
    reply.resize(STATUS_PACKET_SIZE);
    return reply;
}

#endif
