#ifndef K62_H
#define K62_H

#include "K62Base.h"

// K62 receiver with code download and reset, FPGA version and IP remapping.
class K62 : public K62Base {
public:
    K62();
    explicit K62(unsigned char* packet);
    ~K62() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
