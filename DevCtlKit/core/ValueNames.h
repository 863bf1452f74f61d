#ifndef VALUENAMES_H
#define VALUENAMES_H

#include <cstdint>
#include <string>

#include "ReceiverParameter.h"

// With ALL_PARAMETERS: the name of parameter number `value`; otherwise the display text of
// `value` in the parameter's value-name table ("" for a parameter without one).
// Knows no model: POLARITY_SWITCHING_VOLTAGE 0 always reads "13-18V" here.
std::string enumToString(ReceiverParameter p, int value);
// Inverse of enumToString: the number of `text` (exact match), or -1 when it names none.
int stringToEnum(ReceiverParameter p, const std::string& text);

// Name of parameter number `number`; its decimal text where it has no name (also outside 0 to 229).
std::string parameterName(int number);
// The parameter 0 to 228 that parameterName gives `name` for; -1 when there is none.
int parameterNumber(const std::string& name);

// The text of a cleared IP_REMAP_ACTION entry: no display text, and no number either, so that it
// reads as 0 and is sent as NO_RULE.
const char CLEARED_REMAP_ACTION[] = "No Action";

// The remapping rule an IP_REMAP_ACTION display text names, as both families send it: NO_RULE
// for any other text, CLEARED_REMAP_ACTION among them.
uint16_t remapActionNumber(const std::string& text);

// POLARITY_SWITCHING_VOLTAGE as a model shows it: 0 is the 12/20 V pair while the model's
// HI_VOLTAGE_SWITCH is on.
std::string polaritySwitchingVoltageName(int value, bool hiVoltageSwitchOn);

#endif
