// The value rules: the refusal each command prints names its rule's range, ranges of one kind
// of value are named apart, and real numbers and names are compared as the switches compare them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ConfigFileTexts.h"
#include "ValueRules.h"

namespace {

// The refusal names the rule's lowest and then its highest value.
void expectRangeNamed(const char* name, const ValueRule& rule, const std::string& refusal) {
    char lowest[32];
    char highest[32];
    snprintf(lowest, sizeof lowest, "%g", rule.lowest);
    snprintf(highest, sizeof highest, "%g", rule.highest);
    const size_t from = refusal.find(std::string(" ") + lowest + " ");
    ASSERT_NE(from, std::string::npos) << name << ": " << refusal;
    EXPECT_NE(refusal.find(std::string(" ") + highest, from + 1), std::string::npos) << name << ": " << refusal;
}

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
    };
    for (const auto& r : rules) {
        ASSERT_NE(r.rule.refusal, nullptr) << r.name;
        expectRangeNamed(r.name, r.rule, r.rule.refusal);
    }
}

// A refusal that names the value refused names it, and its rule's range after it.
TEST(ValueRules, EachRefusalFormatNamesTheValueAndItsRulesRange) {
    const struct {
        const char* name;
        RefusalFormat refusal;
        const ValueRule& rule;
    } refusals[] = {
        {"STORED_PID_REFUSAL", STORED_PID_REFUSAL, STORED_PID},
        {"STORED_PMT_PID_REFUSAL", STORED_PMT_PID_REFUSAL, STORED_PID},
        {"STORED_PROGRAM_NUMBER_REFUSAL", STORED_PROGRAM_NUMBER_REFUSAL, STORED_PROGRAM_NUMBER},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(r.rule.refusal, nullptr) << r.name;
        const std::string refused = refusalOf(r.refusal, 70000);
        const size_t value = refused.find(" 70000 ");
        ASSERT_NE(value, std::string::npos) << r.name << ": " << refused;
        expectRangeNamed(r.name, r.rule, refused.substr(value + 6));
    }
    EXPECT_EQ(refusalOf(STORED_PROGRAM_NUMBER_REFUSAL, 0),
              "\nProgram number 0 is invalid.  It must be between 1 and 65535.\n");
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

// One conversion between the MSPS a command or a file gives and the thousands the setting keeps.
TEST(ValueRules, TheSymbolRateIsGivenInMillionsAndKeptInThousands) {
    EXPECT_EQ(symbolRateInThousands(27.5f), 27500.0f);
    EXPECT_EQ(symbolRateInMillions(27500.0), 27.5);
    EXPECT_EQ(static_cast<float>(symbolRateInThousands(SYMBOL_RATE_MSPS.lowest)), 128.0f);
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
