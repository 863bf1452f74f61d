#ifndef CONFIGFILEGROUP_H
#define CONFIGFILEGROUP_H

// The two groups of models whose configuration files one another's receivers load: a receiver
// refuses a file whose root names a model of the other group. Each family's model table states
// its group (FILE_GROUP), and the factory's table does not compile where a row's model is not
// in that group here.

#include "DataTypes.h"

enum class ConfigFileGroup { FIRST, K83_BASE };

// The K83Base family's models; every other model code, and a root that names no model (-1),
// is of the first group.
constexpr QUELO_DEVICES K83_BASE_FILE_MODELS[] = {R_K83,    R_K83M31, R_K83M32, R_K83M33, R_K83M34,
                                                  R_K83M35, R_K83M36, R_K83M37, R_K83M38, R_K83M39,
                                                  R_K83M40, R_K83M41, R_K83M42};

constexpr ConfigFileGroup configFileGroup(int modelCode) {
    for (QUELO_DEVICES code : K83_BASE_FILE_MODELS) {
        if (code == modelCode) {
            return ConfigFileGroup::K83_BASE;
        }
    }
    return ConfigFileGroup::FIRST;
}

#endif
