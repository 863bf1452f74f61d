#ifndef TESTS_KTAB_KTABTESTMODEL_H
#define TESTS_KTAB_KTABTESTMODEL_H

#include <string>
#include <vector>

#include "ktab/K62Base.h"

// The identity and feature blocks of one K62 model, as its model class has them.
struct K62ModelInfo {
    const char* name;
    int deviceCode;
    int modelCode;
    unsigned blocks;  // KTabAttributeBlock bits
};

const K62ModelInfo K62_MODEL = {"K62", 112, R_K62, CODE_DOWNLOAD_AND_RESET_BLOCK | FPGA_VERSION_BLOCK | IP_REMAP_BLOCK};
const K62ModelInfo K62M20_MODEL = {"K62M20", 115, R_K62M20,
                                   CODE_DOWNLOAD_AND_RESET_BLOCK | FPGA_VERSION_BLOCK | CAM_BLOCK |
                                       DESTINATIONS_AND_PAT_BLOCK | FORWARD_ALL_BLOCK | IP_REMAP_BLOCK};
const K62ModelInfo K62M21_MODEL = {"K62M21", 120, R_K62M21,
                                   FPGA_VERSION_BLOCK | CAM_BLOCK | DESTINATIONS_AND_PAT_BLOCK | CIPHER_KEY_BLOCK};
const K62ModelInfo K62M25_MODEL = {"K62M25", 117, R_K62M25,
                                   CODE_DOWNLOAD_AND_RESET_BLOCK | FPGA_VERSION_BLOCK | DESTINATIONS_AND_PAT_BLOCK |
                                       FORWARD_ALL_BLOCK | FIXED_KEYS_BLOCK | IP_REMAP_BLOCK};

// A 1500-byte status buffer holding a 424-byte K62 status packet of the given device code:
// MAC 02-47-19-01-02-03, DSP byte 0x48, FPGA 3.1, CAM byte 58 = 2 and byte 59 = 0x50.
std::vector<unsigned char> testStatusPacket(int deviceCode);
const char* const TEST_MAC = "02-47-19-01-02-03";

// A K62 model for tests, built from a status packet as the factory builds one, with the
// family's protected operations opened. Its attribute words come from the same blocks as the
// real model classes' (ModelTableTest pins those); like them it adds only two codes.
class KTabTestModel : public K62Base {
public:
    KTabTestModel(const K62ModelInfo& info, unsigned char* packet);
    ~KTabTestModel() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

    using KTabBase::buildSetPasswordMessage;
    using KTabBase::checkStatusPacket;
    using KTabBase::configPort;
    using KTabBase::numConfigPorts;
    using KTabBase::sign;
    using KTabBase::store;
    using Receiver::setCurrentParameter;
    using Receiver::setRemote;

    bool isDirty(ReceiverParameter p) const { return dirtyFlags[p]; }
    uint16_t attributeWord(ReceiverParameter p) const { return parameterMask[p]; }
    const unsigned char* statusPacket() const { return m_status_packet; }
    bool pollInto(unsigned char* packet, int timeoutMs) { return pollStatus(packet, timeoutMs); }

protected:
    void initAttributes() override;

private:
    const K62ModelInfo& m_model;
};

#endif
