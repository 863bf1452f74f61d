#ifndef K62M25_H
#define K62M25_H

#include "K62Base.h"

// K62 receiver with code download and reset, FPGA version, PID destinations with a PAT, forwarding
// of the whole stream, fixed keys and IP remapping.
class K62M25 : public K62Base {
public:
    K62M25();
    explicit K62M25(unsigned char* packet);
    ~K62M25() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
