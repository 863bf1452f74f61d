#ifndef K62M26MODEL_H
#define K62M26MODEL_H

#include "K62M26Base.h"
#include "Password.h"
#include "ReceiverModelRow.h"

// A K62M26-family model class: the row of Family::ROWS with this model code, built from its
// status packet, with a credentials record of its own (K62M26Models.h names the two).
template <class Family, QUELO_DEVICES ModelCode>
class K62M26Model : public K62M26Base {
public:
    static constexpr const ReceiverModelRow& ROW = modelRowOf(Family::ROWS, ModelCode);

    // REQUIRES: packet holds a whole status packet.
    explicit K62M26Model(unsigned char* packet) : K62M26Base(ROW, m_sec, packet) {}

private:
    inline static pstruct m_sec = {};
};

#endif
