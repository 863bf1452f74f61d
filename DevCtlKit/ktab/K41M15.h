#ifndef K41M15_H
#define K41M15_H

#include "K41TabBase.h"

// K41Tab receiver with code download and reset, PID destinations with a PAT and forwarding of the
// whole stream.
class K41M15 : public K41TabBase {
public:
    K41M15();
    explicit K41M15(unsigned char* packet);
    ~K41M15() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
