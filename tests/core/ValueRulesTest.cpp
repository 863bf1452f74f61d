// The value rules: the refusal each command prints names its rule's range, and the tuner values
// a loaded file may leave pending are those the switches accept, read as the receivers'
// messages read them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ValueRules.h"
#include "support/TestReceiver.h"

namespace {

const uint16_t REAL_SETTING = 0x4047;
const uint16_t WHOLE_SETTING = 0x4027;
const uint16_t FLAG_SETTING = 0x4087;

std::vector<TestReceiver::Word> tunerWords(bool automaticRate, bool goldCode) {
    std::vector<TestReceiver::Word> words = {{LBAND_FREQUENCY, REAL_SETTING}, {SYMBOL_RATE, REAL_SETTING}};
    if (automaticRate) {
        words.push_back({AUTO_SYMBOL_RATE, FLAG_SETTING});
    }
    if (goldCode) {
        words.push_back({GOLD_CODE, WHOLE_SETTING});
    }
    return words;
}

struct Pending {
    const char* frequency;
    const char* symbolRate;  // thousands of symbols per second, as the load leaves it
    const char* goldCode;
};

bool accepted(const Pending& p, bool automaticRate) {
    TestReceiver r(tunerWords(automaticRate, true));
    EXPECT_TRUE(r.setParameter(LBAND_FREQUENCY, p.frequency));
    EXPECT_TRUE(r.setParameter(SYMBOL_RATE, p.symbolRate));
    EXPECT_TRUE(r.setParameter(GOLD_CODE, p.goldCode));
    return acceptedPendingTuning(r);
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

TEST(PendingTuning, ThePendingTunerValuesMustBeOnesTheSwitchesAccept) {
    const struct {
        Pending pending;
        bool accepted;
    } cases[] = {
        {{"1200", "27500.000000", "5"}, true},
        {{"950", "128.000000", "0"}, true},
        {{"2150", "45000.000000", "262141"}, true},
        {{"1125.5 ", "27500", ""}, true},  // a missing gold code reads 0, as it is sent
        {{"949.9", "27500.000000", "5"}, false},
        {{"2150.1", "27500.000000", "5"}, false},
        {{"0", "27500.000000", "5"}, false},
        {{"", "27500.000000", "5"}, false},
        {{"abc", "27500.000000", "5"}, false},
        {{"1200MHz", "27500.000000", "5"}, false},
        {{"nan", "27500.000000", "5"}, false},
        {{"1e999", "27500.000000", "5"}, false},
        {{"1200", "127.900000", "5"}, false},
        {{"1200", "45000.100000", "5"}, false},
        {{"1200", "-27500.000000", "5"}, false},
        {{"1200", "nan", "5"}, false},
        {{"1200", "inf", "5"}, false},
        {{"1200", "0.000000", "5"}, false},
        {{"1200", "27500.000000", "262142"}, false},
        {{"1200", "27500.000000", "-1"}, false},
        {{"1200", "27500.000000", "4294967295"}, false},
        {{"1200", "27500.000000", "99999999999999999999"}, false},
        {{"1200", "27500.000000", "1.5"}, false},
        {{"1200", "27500.000000", "0x10"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accepted(c.pending, false), c.accepted)
            << c.pending.frequency << " / " << c.pending.symbolRate << " / " << c.pending.goldCode;
    }
}

TEST(PendingTuning, ARateOfZeroIsAutomaticOnlyWhereTheModelHasAnAutomaticRate) {
    EXPECT_TRUE(accepted({"1200", "0.000000", "5"}, true));
    EXPECT_FALSE(accepted({"1200", "0.000000", "5"}, false));
    EXPECT_FALSE(accepted({"1200", "-0.100000", "5"}, true));
}

TEST(PendingTuning, ValuesTheModelCannotWriteAreNotLookedAt) {
    TestReceiver r({{LBAND_FREQUENCY, 0x2043}, {SYMBOL_RATE, 0x2043}});
    EXPECT_TRUE(acceptedPendingTuning(r));
    TestReceiver none({});
    EXPECT_TRUE(acceptedPendingTuning(none));
}

}  // namespace
