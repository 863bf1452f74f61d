#ifndef K62BASE_H
#define K62BASE_H

#include <string>

#include "KTabBase.h"

// Family base of the K62 models: receivers whose status packet is the 424-byte K62StatusMSG.
// Adds the status poll, the identity fields of the packet, the network message (with the
// re-contact at a new address), the RF message with its DVB-S2 bit, the reset message and the
// clearing of pending settings. The family has no CAM menu operations.
class K62Base : public KTabBase {
public:
    K62Base();
    explicit K62Base(unsigned char* packet);  // the packet is not read

    void clear(bool clear_network) override;
    bool reset() override;
    bool getCAMProductInfo() override;
    bool getMMIMenu() override;
    bool closeMMI() override;
    bool getMMIMessage() override;
    bool sendMMIMenuOption(int choice) override;
    bool sendMMIListOption(int choice) override;
    bool sendMMICancel() override;
    bool sendMMIAnswer(std::string answer) override;

protected:
    bool pollStatus(unsigned char* packet, int timeout) override;
    std::string fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) override;
    std::string dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) override;
    bool applyNetworkConfig() override;
    bool applyRFConfig() override;
};

#endif
