#ifndef CONFIGROOTNAME_H
#define CONFIGROOTNAME_H

#include <string>

// A configuration file's root element for a model: the model's enumerator without "R_", then
// CONFIG_ROOT_SUFFIX (K62M20_CONFIG); "" for a code that is no model.
std::string configRootName(int modelCode);

#endif
