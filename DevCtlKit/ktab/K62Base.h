#ifndef K62BASE_H
#define K62BASE_H

#include <string>

#include "KTabAttributes.h"
#include "KTabBase.h"

// Family base of the K62 models: receivers whose status packet is the 424-byte K62StatusMSG,
// decoded in either of its two demodulator layouts. Adds the identity fields of that packet, the RF
// message with its DVB-S2 bit, and the family's words of the models' attribute tables.
class K62Base : public KTabBase {
public:
    K62Base();
    explicit K62Base(unsigned char* packet);  // the packet is not read

protected:
    size_t statusPacketSize() const override;
    // REQUIRES: buffer holds a whole status packet (the poll and the status wait only pass those).
    std::string fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) override;
    std::string dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) override;
    bool applyRFConfig() override;

    // A model's initAttributes: the K62 family's words and those of the model's feature blocks.
    void initModelAttributes(unsigned featureBlocks);
};

#endif
