#ifndef CONFIGROOTNAME_H
#define CONFIGROOTNAME_H

#include <optional>
#include <string>

// A configuration file's root element for a model: the model's enumerator without "R_", then
// "_CONFIG" (K62M20_CONFIG); "" for a code that is no model.
std::string configRootName(int modelCode);

// The model a configuration file's root element names: the code of the enumerator "R_" and the
// name before its first "_CONFIG" give, -1 where none does (K41_CONFIG gives R_UNKNOWN); none for
// a name without "_CONFIG", which is no configuration's root.
std::optional<int> configRootModel(const std::string& rootName);

#endif
