#ifndef SWITCHTABLE_H
#define SWITCHTABLE_H

// The 61 one-shot switches in record order, which is also the order of the help text:
// each names its record fields, what its values are and how many, and its help line.

#include <array>

#include "Cmdline.h"

enum class SwitchValues {
    NONE,         // a flag
    TEXT,         // one text, taken whatever it begins with
    SECRET_TEXT,  // one text, copied and blanked in argv
    TEXTS,        // minCount to maxCount texts
    INTEGERS,     // minCount to maxCount integers (one for a single int field)
    REAL          // one float
};

struct SwitchSpec {
    const char* name;
    SwitchValues values;
    char Cmdline::*present;
    int Cmdline::*count;
    char* Cmdline::*text;
    char** Cmdline::*texts;
    int Cmdline::*integer;   // a single integer ...
    int* Cmdline::*integers; // ... or a list of them
    float Cmdline::*real;
    int minCount;
    int maxCount;
    bool bounded;
    long lowest;
    long highest;
    const char* help;
};

const int SWITCH_COUNT = 61;
extern const std::array<SwitchSpec, SWITCH_COUNT> SWITCHES;

#endif
