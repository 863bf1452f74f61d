/*
 * Keeps one table that ties each model's name, codes and expected parameter count to a function
 * building the real class, and finds a row by its name. The table is built on the first call and
 * lives until the program ends, so references to its rows stay valid. A row's make pointer is an
 * instance of open, which hands back an Opened<Model> through the OpenedModel interface.
 */
#include "KTabModelCatalog.h"

#include <stdexcept>

#include "ktab/K41TabModels.h"
#include "ktab/K62Models.h"

namespace {

// Each instance has the same signature, so it fits the plain function pointer in ModelRow.
template <class Model>
std::unique_ptr<OpenedModel> open(unsigned char* packet, const std::string& ip, bool remote) {
    return std::make_unique<Opened<Model>>(packet, ip, remote);
}

}  // namespace

// Parameter counts: 46 words every KTab model has, 11 more in the K62 family or 13 in the
// K41Tab family, and per block A 3, B 1, C 2, D 1, E 7, F 8, G 4, H 4, I 7, J 2, K 1, L 4.
const std::vector<ModelRow>& modelRows() {
    // K62M28, for example, gives 46 + 11 + A 3 + B 1 = 61. Device code 105 stands in two rows, so
    // it does not identify a model.
    static const std::vector<ModelRow> rows = {
        {"K62", Family::K62, 112, 17, 69, "ACI", open<K62>},
        {"K62M18", Family::K62, 113, 18, 81, "ACFGI", open<K62M18>},
        {"K62M19", Family::K62, 114, 19, 76, "ACEI", open<K62M19>},
        {"K62M20", Family::K62, 115, 20, 88, "ACEFGI", open<K62M20>},
        {"K62M24", Family::K62, 116, 24, 73, "ACHI", open<K62M24>},
        {"K62M25", Family::K62, 117, 25, 85, "ACFGHI", open<K62M25>},
        {"K62M28", Family::K62, 119, 28, 61, "AB", open<K62M28>},
        {"K62M21", Family::K62, 120, 21, 76, "CEFJ", open<K62M21>},
        {"K62M22", Family::K62, 121, 22, 77, "CEFJK", open<K62M22>},
        {"K62M23", Family::K62, 122, 23, 78, "CEFL", open<K62M23>},
        {"K41M13", Family::K41TAB, 102, 13, 81, "AEFG", open<K41M13>},
        {"K41M07", Family::K41TAB, 103, 7, 69, "AE", open<K41M07>},
        {"K41M15", Family::K41TAB, 104, 15, 74, "AFG", open<K41M15>},
        {"K41M12", Family::K41TAB, 105, 12, 62, "A", open<K41M12>},
        {"K41M10", Family::K41TAB, 105, 10, 62, "A", open<K41M10>},
        {"K41M14", Family::K41TAB, 106, 14, 80, "ACFGH", open<K41M14>},
        {"K41M11", Family::K41TAB, 107, 11, 68, "ACH", open<K41M11>},
        {"K41M16", Family::K41TAB, 108, 16, 70, "ADI", open<K41M16>},
    };
    return rows;
}

const ModelRow& modelRow(const std::string& name) {
    for (const ModelRow& row : modelRows()) {
        if (row.name == name) {
            return row;
        }
    }
    // An unknown name throws, so callers never get an empty row.
    throw std::invalid_argument("no model row " + name);
}
