#ifndef TESTS_KTAB_KTABTESTMODEL_H
#define TESTS_KTAB_KTABTESTMODEL_H

#include <string>
#include <vector>

#include "ktab/K62Base.h"

// The identity and feature blocks of one K62 model, as its attribute table lists them.
struct K62ModelInfo {
    const char* name;
    int deviceCode;
    int modelCode;
    unsigned blocks;  // K62Block bits
};

enum K62Block : unsigned {
    BLOCK_RESET = 1u << 0,                 // A: code download and reset
    BLOCK_FPGA = 1u << 2,                  // C
    BLOCK_CAM = 1u << 4,                   // E: CAM, CA programs, watchdog
    BLOCK_DESTINATIONS_AND_PAT = 1u << 5,  // F
    BLOCK_FORWARD_ALL = 1u << 6,           // G
    BLOCK_FIXED_KEYS = 1u << 7,            // H
    BLOCK_IP_REMAP = 1u << 8,              // I
    BLOCK_CIPHER_KEY = 1u << 9,            // J
};

const K62ModelInfo K62_MODEL = {"K62", 112, R_K62, BLOCK_RESET | BLOCK_FPGA | BLOCK_IP_REMAP};
const K62ModelInfo K62M20_MODEL = {
    "K62M20", 115, R_K62M20,
    BLOCK_RESET | BLOCK_FPGA | BLOCK_CAM | BLOCK_DESTINATIONS_AND_PAT | BLOCK_FORWARD_ALL | BLOCK_IP_REMAP};
const K62ModelInfo K62M21_MODEL = {"K62M21", 120, R_K62M21,
                                   BLOCK_FPGA | BLOCK_CAM | BLOCK_DESTINATIONS_AND_PAT | BLOCK_CIPHER_KEY};
const K62ModelInfo K62M25_MODEL = {
    "K62M25", 117, R_K62M25,
    BLOCK_RESET | BLOCK_FPGA | BLOCK_DESTINATIONS_AND_PAT | BLOCK_FORWARD_ALL | BLOCK_FIXED_KEYS | BLOCK_IP_REMAP};

// A 1500-byte status buffer holding a 424-byte K62 status packet of the given device code:
// MAC 02-47-19-01-02-03, DSP byte 0x48, FPGA 3.1, CAM byte 58 = 2 and byte 59 = 0x50.
std::vector<unsigned char> testStatusPacket(int deviceCode);
const char* const TEST_MAC = "02-47-19-01-02-03";

// A K62 model for tests, built from a status packet as the factory builds one, with the
// family's protected operations opened. The real model classes hold nothing more than this:
// their attribute table and two codes.
class KTabTestModel : public K62Base {
public:
    KTabTestModel(const K62ModelInfo& info, unsigned char* packet);
    ~KTabTestModel() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

    using KTabBase::buildCAMessage;
    using KTabBase::buildCAMWatchdogMessage;
    using KTabBase::buildFixedKeyMessage;
    using KTabBase::buildIPRemapMessage;
    using KTabBase::buildNetworkMessage;
    using KTabBase::buildPATMessage;
    using KTabBase::buildPIDMessage;
    using KTabBase::buildResetMessage;
    using KTabBase::buildRFMessage;
    using KTabBase::buildSetPasswordMessage;
    using KTabBase::checkStatusPacket;
    using KTabBase::configPort;
    using KTabBase::numConfigPorts;
    using KTabBase::sign;
    using KTabBase::storeCATable;
    using KTabBase::storeFixedKeys;
    using KTabBase::storeIPRemapRules;
    using KTabBase::storePIDTable;
    using Receiver::setCurrentParameter;
    using Receiver::setRemote;

    bool isDirty(ReceiverParameter p) const { return dirtyFlags[p]; }
    const unsigned char* statusPacket() const { return m_status_packet; }
    bool pollInto(unsigned char* packet, int timeoutMs) { return pollStatus(packet, timeoutMs); }

protected:
    void initAttributes() override;

private:
    const K62ModelInfo& m_model;
};

#endif
