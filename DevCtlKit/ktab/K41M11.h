#ifndef K41M11_H
#define K41M11_H

#include "K41TabBase.h"

// K41Tab receiver with code download and reset, FPGA version and fixed keys.
class K41M11 : public K41TabBase {
public:
    K41M11();
    explicit K41M11(unsigned char* packet);
    ~K41M11() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
