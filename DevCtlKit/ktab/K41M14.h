#ifndef K41M14_H
#define K41M14_H

#include "K41TabBase.h"

// K41Tab receiver with code download and reset, FPGA version, PID destinations with a PAT,
// forwarding of the whole stream and fixed keys.
class K41M14 : public K41TabBase {
public:
    K41M14();
    explicit K41M14(unsigned char* packet);
    ~K41M14() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
