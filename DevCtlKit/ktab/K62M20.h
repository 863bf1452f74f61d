#ifndef K62M20_H
#define K62M20_H

#include "K62Base.h"

// K62 receiver with code download and reset, FPGA version, CAM and CA programs, PID destinations
// with a PAT, forwarding of the whole stream and IP remapping.
class K62M20 : public K62Base {
public:
    K62M20();
    explicit K62M20(unsigned char* packet);
    ~K62M20() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
