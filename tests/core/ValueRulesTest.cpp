// The value rules: the refusal each command prints names its rule's range, ranges of one kind
// of value are named apart, and real numbers and names are compared as the switches compare them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ValueRules.h"

namespace {

// A bound changed without its refusal would print a range the command no longer keeps.
TEST(ValueRules, EachRefusalNamesItsRulesRange) {
    const struct {
        const char* name;
        const ValueRule& rule;
    } rules[] = {
        {"FREQUENCY_MHZ", FREQUENCY_MHZ},
        {"SYMBOL_RATE_MSPS", SYMBOL_RATE_MSPS},
        {"GOLD_CODE_NUMBER", GOLD_CODE_NUMBER},
        {"INPUT_STREAM_ID", INPUT_STREAM_ID},
        {"CAM_WATCHDOG_SECONDS", CAM_WATCHDOG_SECONDS},
        {"STORED_PROGRAM_NUMBER", STORED_PROGRAM_NUMBER},
    };
    for (const auto& r : rules) {
        ASSERT_NE(r.rule.refusal, nullptr) << r.name;
        const std::string refusal = r.rule.refusal;
        char lowest[32];
        char highest[32];
        snprintf(lowest, sizeof lowest, "%g", r.rule.lowest);
        snprintf(highest, sizeof highest, "%g", r.rule.highest);
        const size_t from = refusal.find(std::string(" ") + lowest + " ");
        ASSERT_NE(from, std::string::npos) << r.name << ": " << refusal;
        EXPECT_NE(refusal.find(std::string(" ") + highest, from + 1), std::string::npos) << r.name << ": " << refusal;
    }
}

// Two ranges of one kind of value, each named for what it means.
TEST(ValueRules, TheNullPIDAndAFreePortHaveRulesOfTheirOwn) {
    EXPECT_TRUE(withinRule(LISTED_PID, NULL_PID));
    EXPECT_FALSE(withinRule(STORED_PID, NULL_PID));
    EXPECT_TRUE(withinRule(STORED_PID, NULL_PID - 1));
    EXPECT_TRUE(withinRule(PORT_OR_NONE, 0));
    EXPECT_FALSE(withinRule(DESTINATION_PORT, 0));
    EXPECT_FALSE(withinRule(PORT_OR_NONE, 65536));
    EXPECT_EQ(std::to_string(NULL_PID), NULL_PID_TEXT);
}

TEST(ValueRules, ARealRuleComparesInSinglePrecision) {
    EXPECT_TRUE(withinRule(SYMBOL_RATE_MSPS, 0.128f));
    EXPECT_FALSE(withinRule(SYMBOL_RATE_MSPS, 0.1279f));
    EXPECT_FALSE(withinRule(FREQUENCY_MHZ, std::nan("")));
    EXPECT_EQ(ruleRange(SYMBOL_RATE_MSPS), "from 0.128 to 45");
}

TEST(ValueRules, NamesAreComparedExactlyAndListedForAMessage) {
    const ValueRule modes = namedRule(FORWARDING_MODE_TEXTS);
    EXPECT_TRUE(namedByRule(modes, "ALL Minus NULL"));
    EXPECT_FALSE(namedByRule(modes, "ALL minus NULL"));
    EXPECT_FALSE(namedByRule(modes, "ALL "));
    EXPECT_EQ(ruleNames(namedRule(ON_OFF_TEXTS)), "ON or OFF");
    EXPECT_EQ(ruleNames(namedRule(SEARCH_TYPE_TEXTS)), "DVBS, DVBS2 or AUTO");
}

}  // namespace
