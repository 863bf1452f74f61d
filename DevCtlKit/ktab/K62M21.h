#ifndef K62M21_H
#define K62M21_H

#include "K62Base.h"

// K62 receiver with FPGA version, CAM and CA programs, PID destinations with a PAT and cipher key
// upload.
class K62M21 : public K62Base {
public:
    K62M21();
    explicit K62M21(unsigned char* packet);
    ~K62M21() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
