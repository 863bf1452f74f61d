#ifndef EARLYMODELS_H
#define EARLYMODELS_H

#include <cstddef>

#include "EarlyReceiver.h"

// The early models: a new one is a row here (and an alias after the table when code names it).
struct EarlyModels {
    static constexpr EarlyModelRow ROWS[] = {
        {{R_K41M06, 52, 0}, 32}, {{R_K41M03, 50, 0}, 32}, {{R_K41M04, 51, 0}, 16},
        {{R_W41, 67, 0}, 16},    {{R_W41M08, 68, 0}, 32},
    };
    static constexpr ConfigFileGroup FILE_GROUP = ConfigFileGroup::FIRST;
    static constexpr size_t STATUS_SIZE = EARLY_STATUS_SIZE;

    template <QUELO_DEVICES ModelCode>
    class Model : public EarlyReceiver {
    public:
        explicit Model(unsigned char* packet) : EarlyReceiver(rowOf(), packet) {}

    private:
        static constexpr const EarlyModelRow& rowOf() {
            for (const EarlyModelRow& row : ROWS) {
                if (row.modelCode == ModelCode) {
                    return row;
                }
            }
            throw "model code not in the family's table";
        }
    };
};

#endif
