#ifndef K62M23_H
#define K62M23_H

#include "K62Base.h"

// K62 receiver with FPGA version, CAM and CA programs, PID destinations with a PAT and key server.
class K62M23 : public K62Base {
public:
    K62M23();
    explicit K62M23(unsigned char* packet);
    ~K62M23() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
