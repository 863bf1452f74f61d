#ifndef VALUENAMES_H
#define VALUENAMES_H

#include <string>

#include "ReceiverParameter.h"

// With ALL_PARAMETERS: the name of parameter number `value`; otherwise the display text of
// `value` in the parameter's value-name table.
std::string enumToString(ReceiverParameter p, int value);
// Inverse of enumToString.
int stringToEnum(ReceiverParameter p, const std::string& text);

#endif
