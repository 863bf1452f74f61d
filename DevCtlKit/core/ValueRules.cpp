#include "ValueRules.h"

#include <cmath>
#include <cstdio>

#include "NumberText.h"
#include "Receiver.h"

namespace {

const float THOUSANDS_PER_MILLION = 1000.0f;

std::string pendingText(Receiver& receiver, ReceiverParameter p) {
    return receiver.getParameter(p, PENDING).getM_value();
}

}  // namespace

bool withinRule(const ValueRule& rule, double value) {
    if (rule.form == ValueForm::REAL) {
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
    std::string list = *name;
    for (++name; *name != nullptr; ++name) {
        list += (name[1] != nullptr ? ", " : " or ") + std::string(*name);
    }
    return list;
}

bool acceptedFrequency(float megahertz) {
    return withinRule(FREQUENCY_MHZ, megahertz);
}

bool acceptedSymbolRate(float msps, bool hasAutomatic) {
    return (msps == 0.0f && hasAutomatic) || withinRule(SYMBOL_RATE_MSPS, msps);
}

bool acceptedPendingTuning(Receiver& receiver) {
    // An empty text reads as 0, as it would be sent.
    auto real = [&receiver](ReceiverParameter p, float& value) {
        const std::string text = pendingText(receiver, p);
        value = 0.0f;
        return text.empty() || readCReal(text, value);
    };
    float megahertz = 0.0f;
    if (receiver.parameterWriteable(LBAND_FREQUENCY) &&
        !(real(LBAND_FREQUENCY, megahertz) && acceptedFrequency(megahertz))) {
        return false;
    }
    float thousands = 0.0f;
    if (receiver.parameterWriteable(SYMBOL_RATE) &&
        !(real(SYMBOL_RATE, thousands) &&
          acceptedSymbolRate(thousands / THOUSANDS_PER_MILLION, receiver.hasParameter(AUTO_SYMBOL_RATE)))) {
        return false;
    }
    const std::string goldText = pendingText(receiver, GOLD_CODE);
    long gold = 0;
    return !receiver.parameterWriteable(GOLD_CODE) ||
           ((goldText.empty() || readDecimalInteger(goldText, gold)) && withinRule(GOLD_CODE_NUMBER, gold));
}
