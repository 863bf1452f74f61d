#ifndef KROW83BASE_H
#define KROW83BASE_H

#include <string>

#include "KRowBase.h"

// The KRow receivers with the 130-byte status packet KRow83StatusMSG and a DVB-S2 tuner: the
// identity fields and the decoding of that packet, and the RF message with demodulator
// configuration, gold code, input stream filter and target MODCOD. Poll, network, reset and
// clearing are the table protocol's.
class KRow83Base : public KRowBase {
public:
    KRow83Base();
    explicit KRow83Base(unsigned char* packet);  // the packet is not read

protected:
    size_t statusPacketSize() const override;
    // REQUIRES: buffer holds a whole status packet (the poll and the status wait only pass those).
    std::string fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) override;
    std::string dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) override;
    // Sends nothing and answers false while a member has neither a pending nor a current
    // value: a receiver whose status was never read would be tuned to zeros.
    bool applyRFConfig() override;
};

#endif
