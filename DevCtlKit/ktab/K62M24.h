#ifndef K62M24_H
#define K62M24_H

#include "K62Base.h"

// K62 receiver with code download and reset, FPGA version, fixed keys and IP remapping.
class K62M24 : public K62Base {
public:
    K62M24();
    explicit K62M24(unsigned char* packet);
    ~K62M24() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
