#ifndef K41M16_H
#define K41M16_H

#include "K41TabBase.h"

// K41Tab receiver with code download and reset, RF firmware version and IP remapping.
class K41M16 : public K41TabBase {
public:
    K41M16();
    explicit K41M16(unsigned char* packet);
    ~K41M16() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
