#ifndef K62M19_H
#define K62M19_H

#include "K62Base.h"

// K62 receiver with code download and reset, FPGA version, CAM and CA programs and IP remapping.
class K62M19 : public K62Base {
public:
    K62M19();
    explicit K62M19(unsigned char* packet);
    ~K62M19() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
