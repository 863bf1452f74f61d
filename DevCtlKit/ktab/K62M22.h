#ifndef K62M22_H
#define K62M22_H

#include "K62Base.h"

// K62 receiver with FPGA version, CAM and CA programs, PID destinations with a PAT, cipher key
// upload and cipher version.
class K62M22 : public K62Base {
public:
    K62M22();
    explicit K62M22(unsigned char* packet);
    ~K62M22() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
