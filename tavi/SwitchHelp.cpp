#include "SwitchHelp.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "SwitchTable.h"

namespace {

// The help waits for a key after these switches' description lines.
const char* const PAUSE_AFTER[] = {"-xmlstatus", "-lnbv", "-addvid", "-adddprog"};

const char* const VALUE_INDENT = "                     ";

bool pausesAfter(const SwitchSpec& spec) {
    for (const char* name : PAUSE_AFTER) {
        if (strcmp(name, spec.name) == 0) {
            return true;
        }
    }
    return false;
}

// The help is gathered into one text and written in a single call at each pause and at the
// end, rather than a write per line to the unbuffered standard error.
void writeOut(std::string& text) {
    fwrite(text.data(), 1, text.size(), stderr);
    text.clear();
}

void waitForKey(std::string& text) {
    text += "-- More --\n";
    writeOut(text);
    getchar();
}

// "%19s: %s": the name right-aligned in 19 columns, then its help.
std::string helpLine(const SwitchSpec& spec) {
    const size_t width = 19;
    const size_t length = strlen(spec.name);
    return std::string(length < width ? width - length : 0, ' ') + spec.name + ": " + spec.help + "\n";
}

const char* valueKind(const SwitchSpec& spec) {
    switch (spec.values) {
    case SwitchValues::INTEGERS:
        return "int";
    case SwitchValues::REAL:
        return "float";
    default:
        return "char*";
    }
}

// "1 int value", "2 char* values", "1...16 int values between 0 and 8191".
std::string valueText(const SwitchSpec& spec) {
    std::string text = std::to_string(spec.minCount);
    if (spec.maxCount != spec.minCount) {
        text += "..." + std::to_string(spec.maxCount);
    }
    text += std::string(" ") + valueKind(spec) + (spec.maxCount == 1 ? " value" : " values");
    if (spec.bounded) {
        text += " between " + std::to_string(spec.lowest) + " and " + std::to_string(spec.highest);
    }
    return text;
}

// A switch that is in force without being given shows the value it starts with.
bool hasDefault(const SwitchSpec& spec, const Cmdline& initial) {
    return initial.*spec.present != 0 && spec.integer != nullptr;
}

}  // namespace

void verboseUsage() {
    const Cmdline initial;
    std::string text = "      tavi -ip <ip-address> -pw <password> [ optional switches ]\n";
    for (const SwitchSpec& spec : SWITCHES) {
        text += helpLine(spec);
        if (pausesAfter(spec)) {
            waitForKey(text);
        }
        if (spec.values == SwitchValues::NONE) {
            continue;
        }
        text += VALUE_INDENT + valueText(spec) + "\n";
        if (hasDefault(spec, initial)) {
            text += std::string(VALUE_INDENT) + "default: `" + std::to_string(initial.*spec.integer) + "'\n";
        }
    }
    text += "  version: 1.9.10\n  ";
    writeOut(text);
}
