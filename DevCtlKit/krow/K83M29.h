#ifndef K83M29_H
#define K83M29_H

#include "KRow83Base.h"
#include "ReceiverModelRow.h"

// The one KRow83 model (KRowModels.h holds its row): no CAM, no CA programs, PAT entries,
// fixed keys or per-PID routing; a DVB-S2 tuner with gold code, input stream filter and
// target MODCOD.
class K83M29 : public KRow83Base {
public:
    static const ReceiverModelRow& ROW;

    K83M29();
    explicit K83M29(unsigned char* packet);

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    void initAttributes() override;
};

#endif
