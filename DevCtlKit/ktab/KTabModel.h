#ifndef KTABMODEL_H
#define KTABMODEL_H

#include <cstddef>

#include "ReceiverModelRow.h"

// A KTab model class: the row of Family::ROWS with this model code, over Family::Base. Each
// family names its models as aliases of this template (K62Models.h, K41TabModels.h).
template <class Family, QUELO_DEVICES ModelCode>
class KTabModel : public Family::Base {
public:
    static constexpr const ReceiverModelRow& ROW = modelRowOf(Family::ROWS, ModelCode);

    KTabModel() { initAttributes(); }
    explicit KTabModel(unsigned char* packet) : Family::Base(packet) { this->buildFromPacket(packet); }

    int typeIDCode() override { return ROW.deviceCode; }
    int receiverTypeCode() override { return ModelCode; }

protected:
    void initAttributes() override { this->initModelAttributes(ROW.featureBlocks); }
    bool isOwnDeviceCode(int code) override { return ROW.carries(code); }
};

// What a KTab family's model table states besides its rows: the family base, its
// configuration files' group, the size of its status packet and its model template. Family is the table itself (it adds ROWS).
template <class Family, class FamilyBase, class StatusMessage>
struct KTabFamily {
    using Base = FamilyBase;
    static constexpr ConfigFileGroup FILE_GROUP = ConfigFileGroup::FIRST;
    static constexpr size_t STATUS_SIZE = sizeof(StatusMessage);
    template <QUELO_DEVICES ModelCode>
    using Model = KTabModel<Family, ModelCode>;
};

#endif
