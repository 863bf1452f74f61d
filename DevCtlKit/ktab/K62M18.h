#ifndef K62M18_H
#define K62M18_H

#include "K62Base.h"

// K62 receiver with code download and reset, FPGA version, PID destinations with a PAT, forwarding
// of the whole stream and IP remapping.
class K62M18 : public K62Base {
public:
    K62M18();
    explicit K62M18(unsigned char* packet);
    ~K62M18() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
