#ifndef TESTS_KTAB_KTABMODELCATALOG_H
#define TESTS_KTAB_KTABMODELCATALOG_H

// The eighteen KTab model classes as the tests meet them: each row says, independently of the
// library, what the model is (its codes, how many parameters it has, its feature blocks), and
// builds an object of the real class from a status packet as the factory does.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ktab/KTabBase.h"

// A model object with the parts of it a test looks into.
class OpenedModel {
public:
    virtual ~OpenedModel() = default;
    virtual KTabBase& receiver() = 0;
    virtual uint16_t attributeWord(ReceiverParameter p) const = 0;
    virtual uint16_t port(int index) = 0;
    virtual size_t statusLength() const = 0;
    virtual int statusSocket() const = 0;
    virtual bool pollInto(unsigned char* packet, int timeoutMs) = 0;
};

// Built from packet like the factory's objects: RECEIVER_IP recorded (when ip is not empty),
// and remote mode, so its status is polled, unless told it listens for the broadcast.
template <class Model>
class Opened final : public Model, public OpenedModel {
public:
    Opened(unsigned char* packet, const std::string& ip, bool remote) : Model(packet) {
        if (!ip.empty()) {
            this->setCurrentParameter(RECEIVER_IP, ip, 0);
        }
        if (remote) {
            this->setRemote();
        }
    }

    KTabBase& receiver() override { return *this; }
    uint16_t attributeWord(ReceiverParameter p) const override { return this->parameterMask[p]; }
    uint16_t port(int index) override { return this->configPort(index, CURRENT); }
    size_t statusLength() const override { return this->m_status_length; }
    int statusSocket() const override { return this->status_socket; }
    bool pollInto(unsigned char* packet, int timeoutMs) override { return this->pollStatus(packet, timeoutMs); }
};

enum class Family { K62, K41TAB };

struct ModelRow {
    const char* name;
    Family family;
    int deviceCode;
    int modelCode;
    int presentParameters;  // counted from the model's blocks by hand
    const char* blocks;     // its feature blocks, A to L
    std::unique_ptr<OpenedModel> (*make)(unsigned char* packet, const std::string& ip, bool remote);

    bool has(char block) const { return std::string(blocks).find(block) != std::string::npos; }
    size_t packetSize() const { return family == Family::K62 ? 424 : 426; }
};

const std::vector<ModelRow>& modelRows();
const ModelRow& modelRow(const std::string& name);

inline std::ostream& operator<<(std::ostream& out, const ModelRow& row) {
    return out << row.name;
}

#endif
