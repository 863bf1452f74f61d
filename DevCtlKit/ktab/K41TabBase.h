#ifndef K41TABBASE_H
#define K41TABBASE_H

#include <string>

#include "KTabAttributes.h"
#include "KTabBase.h"

// Family base of the K41Tab models: receivers whose status packet is the 426-byte
// K41M12StatusMSG with raw demodulator registers. Its network and reset messages are the K62
// ones; its RF message has the K62 layout without the DVB-S2 bit and with the rate byte 8. Its
// IP-remap table lives on UDP 39318, and one packet word (MicroFirmWare) reads as RF firmware,
// FPGA or CAM version according to the model's table.
class K41TabBase : public KTabBase {
public:
    K41TabBase();
    explicit K41TabBase(unsigned char* packet);  // the packet is not read

protected:
    size_t statusPacketSize() const override;
    // REQUIRES: buffer holds a whole status packet (the poll and the status wait only pass those).
    std::string fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) override;
    // The signal strength of a K41M10 (current DEVICE_TYPE) is scaled differently.
    std::string dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) override;
    bool applyRFConfig() override;

    // A model's initAttributes: the K41Tab family's words and those of the model's feature blocks.
    void initModelAttributes(unsigned featureBlocks);
};

#endif
