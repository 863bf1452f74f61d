#ifndef K41M07_H
#define K41M07_H

#include "K41TabBase.h"

// K41Tab receiver with code download and reset and CAM and CA programs.
class K41M07 : public K41TabBase {
public:
    K41M07();
    explicit K41M07(unsigned char* packet);
    ~K41M07() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
