/*
 * Maps a model code to a configuration file's root element name and back, through the DEVICE_TYPE
 * names.
 */
#include "ConfigRootName.h"

#include "DataTypes.h"
#include "ReceiverParameter.h"
#include "ValueNames.h"

namespace {

const char CONFIG_ROOT_SUFFIX[] = "_CONFIG";
const char ENUMERATOR_PREFIX[] = "R_";

}  // namespace

std::string configRootName(int modelCode) {
    if (!isModelCode(modelCode)) {
        return "";
    }
    return enumToString(DEVICE_TYPE, modelCode) + CONFIG_ROOT_SUFFIX;
}

std::optional<int> configRootModel(const std::string& rootName) {
    const size_t suffixAt = rootName.find(CONFIG_ROOT_SUFFIX);
    if (suffixAt == std::string::npos) {
        return std::nullopt;
    }
    // The table's names carry the prefix, so K62M20_CONFIG is looked up as R_K62M20.
    return stringToEnum(DEVICE_TYPE, ENUMERATOR_PREFIX + rootName.substr(0, suffixAt));
}
