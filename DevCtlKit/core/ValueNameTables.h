#ifndef VALUENAMETABLES_H
#define VALUENAMETABLES_H

#include <cstddef>

#include "ReceiverParameter.h"

// The data behind enumToString and stringToEnum; only ValueNames.cpp reads it.

struct ValueName {
    int value;
    const char* text;
};

// A parameter that shows one text for 0 and another for every other value.
struct TwoValuedNames {
    ReceiverParameter parameter;
    const char* zeroText;
    const char* otherText;
};

// How a text goes back to its number for a listed parameter.
enum class InverseLookup {
    NONE,           // shown only, never typed
    LISTED_VALUES,  // each listed text gives its value
    VALUE_RANGE,    // the first value from `first` to `last` that shows the text (fallback included)
};

// A parameter whose values have texts of their own; a value not listed shows `fallback`.
struct ListedNames {
    ReceiverParameter parameter;
    const ValueName* names;
    size_t count;
    const char* fallback;
    InverseLookup inverse;
    int first;
    int last;
};

// Each answers nullptr when the parameter has no such table.
const TwoValuedNames* findTwoValuedNames(ReceiverParameter p);
const ListedNames* findListedNames(ReceiverParameter p);

#endif
