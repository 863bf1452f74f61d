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

void waitForKey() {
    fputs("-- More --\n", stderr);
    getchar();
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
    fputs("      tavi -ip <ip-address> -pw <password> [ optional switches ]\n", stderr);
    for (const SwitchSpec& spec : SWITCHES) {
        fprintf(stderr, "%19s: %s\n", spec.name, spec.help);
        if (pausesAfter(spec)) {
            waitForKey();
        }
        if (spec.values == SwitchValues::NONE) {
            continue;
        }
        fprintf(stderr, "%s%s\n", VALUE_INDENT, valueText(spec).c_str());
        if (hasDefault(spec, initial)) {
            fprintf(stderr, "%sdefault: `%d'\n", VALUE_INDENT, initial.*spec.integer);
        }
    }
    fputs("  version: 1.9.10\n  ", stderr);
}
