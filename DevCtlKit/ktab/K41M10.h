#ifndef K41M10_H
#define K41M10_H

#include "K41TabBase.h"

// K41Tab receiver with code download and reset.
// Shares its device code and table with K41M12; the model code alone sets them apart (it decides
// how the signal strength reads).
class K41M10 : public K41TabBase {
public:
    K41M10();
    explicit K41M10(unsigned char* packet);
    ~K41M10() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
