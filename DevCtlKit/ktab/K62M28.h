#ifndef K62M28_H
#define K62M28_H

#include "K62Base.h"

// K62 receiver with code download and reset and network firmware download.
class K62M28 : public K62Base {
public:
    K62M28();
    explicit K62M28(unsigned char* packet);
    ~K62M28() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
