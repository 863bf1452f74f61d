#ifndef K41M13_H
#define K41M13_H

#include "K41TabBase.h"

// K41Tab receiver with code download and reset, CAM and CA programs, PID destinations with a PAT
// and forwarding of the whole stream.
class K41M13 : public K41TabBase {
public:
    K41M13();
    explicit K41M13(unsigned char* packet);
    ~K41M13() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
    // Its receivers report either of two device codes.
    bool isOwnDeviceCode(int code) override;
};

#endif
