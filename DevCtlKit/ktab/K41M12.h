#ifndef K41M12_H
#define K41M12_H

#include "K41TabBase.h"

// K41Tab receiver with code download and reset.
// Shares its device code and table with K41M10; the model code alone sets them apart (it decides
// how the signal strength reads).
class K41M12 : public K41TabBase {
public:
    K41M12();
    explicit K41M12(unsigned char* packet);
    ~K41M12() override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
