#ifndef K83MODEL_H
#define K83MODEL_H

#include "K83Base.h"
#include "ReceiverModelRow.h"

// A K83Base model class: the row of Family::ROWS with this model code, built from its
// discovery reply (K83Models.h names the models).
template <class Family, QUELO_DEVICES ModelCode>
class K83Model : public K83Base {
public:
    static constexpr const ReceiverModelRow& ROW = modelRowOf(Family::ROWS, ModelCode);

    // Nothing in the program builds a model without its discovery reply.
    K83Model() { initAttributes(); }
    // REQUIRES: reply holds a whole discovery reply. One with another device code gives an
    // object without identity or address values.
    explicit K83Model(unsigned char* reply) : K83Base(reply) { buildFromReply(reply); }

    int typeIDCode() override { return ROW.deviceCode; }
    int receiverTypeCode() override { return ModelCode; }

protected:
    void initAttributes() override { initGroupAttributes(ROW.featureBlocks); }
};

#endif
