#include "ConfigRootName.h"

#include "ConfigFileValues.h"
#include "DataTypes.h"
#include "ReceiverParameter.h"
#include "ValueNames.h"

std::string configRootName(int modelCode) {
    if (!isModelCode(modelCode)) {
        return "";
    }
    return enumToString(DEVICE_TYPE, modelCode) + CONFIG_ROOT_SUFFIX;
}
