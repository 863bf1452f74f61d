/*
 * Tests values and texts against a rule's bounds or names, and words its range, names or refusal
 * for a message. Nothing is kept between calls; the frequency and symbol rate checks both go
 * through withinRule.
 */
#include "ValueRules.h"

#include <cmath>
#include <cstdio>

bool withinRule(const ValueRule& rule, double value) {
    if (rule.form == ValueForm::REAL) {
        // The bounds are narrowed like the value: 0.128f differs from the double 0.128 but equals
        // the narrowed bound. NaN and infinity are refused.
        const float single = static_cast<float>(value);
        return std::isfinite(single) && single >= static_cast<float>(rule.lowest) &&
               single <= static_cast<float>(rule.highest);
    }
    return value >= rule.lowest && value <= rule.highest;
}

bool namedByRule(const ValueRule& rule, const std::string& text) {
    for (const char* const* name = rule.names; *name != nullptr; ++name) {
        if (text == *name) {
            return true;
        }
    }
    return false;
}

std::string ruleRange(const ValueRule& rule) {
    char text[64];
    snprintf(text, sizeof text, "from %g to %g", rule.lowest, rule.highest);
    return text;
}

std::string ruleNames(const ValueRule& rule) {
    const char* const* name = rule.names;
    // Read unchecked, so the rule needs at least one name.
    std::string list = *name;
    for (++name; *name != nullptr; ++name) {
        list += (name[1] != nullptr ? ", " : " or ") + std::string(*name);
    }
    return list;
}

std::string refusalOf(RefusalFormat refusal, int value) {
    char text[160];
    snprintf(text, sizeof text, refusal.format, value);
    return text;
}

bool acceptedFrequency(float megahertz) {
    return withinRule(FREQUENCY_MHZ, megahertz);
}

bool acceptedSymbolRate(float msps, bool hasAutomatic) {
    // 0 lies below the range, so it is let through before the range test.
    return (msps == 0.0f && hasAutomatic) || withinRule(SYMBOL_RATE_MSPS, msps);
}
