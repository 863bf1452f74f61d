#ifndef TESTS_KROW_K83M29TESTMODEL_H
#define TESTS_KROW_K83M29TESTMODEL_H

#include <vector>

#include "krow/K83M29.h"

// A 130-byte K83M29 status packet: MAC 02-47-19-0a-0b-0c, device code 144, the given DSP
// firmware byte, FPGA 3.1.
std::vector<unsigned char> k83m29StatusPacket(unsigned dspByte = 0x2A);
const char* const K83M29_TEST_MAC = "02-47-19-0a-0b-0c";

// A K83M29 built from a status packet as the factory builds one, its protected parts opened.
class K83M29TestModel : public K83M29 {
public:
    explicit K83M29TestModel(unsigned char* packet) : K83M29(packet) {}

    using K83M29::fixedParamFromStatus;
    using K83M29::store;
    using Receiver::setCurrentParameter;
    using Receiver::setRemote;

    uint16_t attributeWord(ReceiverParameter p) const { return parameterMask[p]; }
    bool isDirty(ReceiverParameter p) const { return dirtyFlags[p]; }
    bool sendRF() { return applyRFConfig(); }
};

#endif
