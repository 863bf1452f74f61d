/*
 * Exercises the parameter store of a receiver through TestReceiver models built from pairs of
 * parameter and attribute word. The word decides which value objects exist: a current one, and for
 * writeable parameters a pending one with a dirty mark. Setters for the user side write pending
 * values, setCurrentParameter and setCurrentEntry write what the device reported, and getParameter
 * picks between the two or hands out one shared null value. Counting, matching, enum names and
 * cancelling are all checked on top of that pair of values.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "EnumeratedReceiverParameter.h"
#include "ValueNames.h"
#include "support/TestReceiver.h"

namespace {

// Attribute words as the models use them.
const uint16_t DEVICE_TYPE_WORD = 0x1A13;
const uint16_t MAC_WORD = 0x080B;
const uint16_t IP_WORD = 0x480F;
const uint16_t SYMBOL_RATE_WORD = 0x6047;
const uint16_t FLAG_ENUM_WORD = 0x4287;
const uint16_t SIZE_WORD = 0x1013;
const uint16_t COUNTER_WORD = 0x2013;
const uint16_t PID_WORD = 0x4417;
const uint16_t VPROGRAM_TYPE_WORD = 0x4617;
// Compare 0x000D with the MAC's 0x080B: the first lacks bit 0x2 and is write-only, the second
// lacks bit 0x4 and is read-only, as the attribute tests below confirm.
const uint16_t PASSWORD_WORD = 0x000D;
const uint16_t FIXED_KEY_WORD = 0x040D;

// Holds a fresh receiver for each test, so values and dirty marks do not carry over. MODCOD is
// left out of the model on purpose: the tests use it as the parameter that is absent.
class ReceiverStore : public ::testing::Test {
protected:
    TestReceiver r{{{DEVICE_TYPE, DEVICE_TYPE_WORD},
                    {RECEIVER_MAC, MAC_WORD},
                    {RECEIVER_IP, IP_WORD},
                    {SYMBOL_RATE, SYMBOL_RATE_WORD},
                    {LNB_POWER, FLAG_ENUM_WORD},
                    {SIZE_PID_LIST, SIZE_WORD},
                    {PID_COUNT, COUNTER_WORD},
                    {PID, PID_WORD},
                    {SIZE_VPROGRAM_LIST, SIZE_WORD},
                    {VPROGRAM_COUNT, COUNTER_WORD},
                    {VPROGRAM_TYPE, VPROGRAM_TYPE_WORD},
                    {PASSWORD, PASSWORD_WORD},
                    {FIXED_KEY, FIXED_KEY_WORD},
                    // Present alone: no value objects at all.
                    {GOLD_CODE, PARAM_PRESENT},
                    // Bits without PARAM_PRESENT count for nothing.
                    {BAND, PARAM_READABLE | PARAM_WRITEABLE | PARAM_TYPE_FLAG}}};
};

TEST_F(ReceiverStore, ValueObjectsFollowTheAttributeWord) {
    // A readable parameter that cannot be written has a current object and no pending one; a
    // writeable parameter has both.
    EXPECT_TRUE(r.hasCurrentObject(DEVICE_TYPE));
    EXPECT_FALSE(r.hasPendingObject(DEVICE_TYPE));
    EXPECT_TRUE(r.hasCurrentObject(SYMBOL_RATE));
    EXPECT_TRUE(r.hasPendingObject(SYMBOL_RATE));
    EXPECT_FALSE(r.isDirty(SYMBOL_RATE));
    // Write-only still gets a current value object.
    EXPECT_TRUE(r.hasCurrentObject(PASSWORD));
    EXPECT_TRUE(r.hasPendingObject(PASSWORD));
    EXPECT_FALSE(r.hasCurrentObject(GOLD_CODE));
    EXPECT_FALSE(r.hasCurrentObject(BAND));
    EXPECT_FALSE(r.hasPendingObject(BAND));
    EXPECT_FALSE(r.hasCurrentObject(MODCOD));

    // On a pointer, dynamic_cast gives null for the wrong class, so this tells which class the
    // store created. Both copies of an enumerated parameter must be of the enumerated class, or
    // one of them would lose its display names.
    EXPECT_NE(nullptr, dynamic_cast<const EnumeratedReceiverParameter*>(r.currentObject(LNB_POWER)));
    EXPECT_NE(nullptr, dynamic_cast<const EnumeratedReceiverParameter*>(r.pendingObject(LNB_POWER)));
    EXPECT_EQ(nullptr, dynamic_cast<const EnumeratedReceiverParameter*>(r.currentObject(SYMBOL_RATE)));
    EXPECT_FALSE(r.currentObject(SYMBOL_RATE)->isSet());
}

TEST_F(ReceiverStore, AttributeTestsReadTheirBits) {
    EXPECT_TRUE(r.hasParameter(SYMBOL_RATE));
    EXPECT_FALSE(r.hasParameter(MODCOD));
    EXPECT_FALSE(r.hasParameter(BAND));
    EXPECT_TRUE(r.parameterReadable(RECEIVER_MAC));
    EXPECT_FALSE(r.parameterWriteable(RECEIVER_MAC));
    // PASSWORD is the write-only case: it is present and writeable, yet reading is refused.
    EXPECT_FALSE(r.parameterReadable(PASSWORD));
    EXPECT_TRUE(r.parameterWriteable(PASSWORD));
    EXPECT_TRUE(r.parameterIsIndexed(PID));
    EXPECT_FALSE(r.parameterIsIndexed(SYMBOL_RATE));
    EXPECT_TRUE(r.parameterIsIdentifier(RECEIVER_IP));
    EXPECT_FALSE(r.parameterIsIdentifier(SYMBOL_RATE));
    EXPECT_TRUE(r.parameterIsDefinition(SIZE_PID_LIST));
    EXPECT_TRUE(r.parameterIsStatus(SYMBOL_RATE));
    EXPECT_FALSE(r.parameterIsStatus(LNB_POWER));
    EXPECT_TRUE(r.parameterIsConfig(LNB_POWER));
    EXPECT_FALSE(r.parameterIsConfig(DEVICE_TYPE));
    EXPECT_TRUE(r.parameterIsEnumerated(DEVICE_TYPE));
    EXPECT_FALSE(r.parameterIsEnumerated(SYMBOL_RATE));
}

TEST_F(ReceiverStore, ParameterNumbersOutsideTheTablesAreRefused) {
    // The enumeration can hold numbers up to 255; those from 229 on name no parameter.
    const ReceiverParameter outside[] = {MAX_RECEIVER_PARAM, static_cast<ReceiverParameter>(230),
                                         static_cast<ReceiverParameter>(255)};
    // A cast can produce such numbers, so each entry point has to check the range before it uses
    // the number as a table index.
    for (ReceiverParameter p : outside) {
        EXPECT_FALSE(r.hasParameter(p));
        EXPECT_FALSE(r.parameterReadable(p));
        EXPECT_FALSE(r.parameterWriteable(p));
        EXPECT_FALSE(r.parameterIsEnumerated(p));
        // Addresses are compared, not contents: the caller must get the shared null value itself.
        EXPECT_EQ(&r.nullValue(), &r.getParameter(p, CURRENT));
        EXPECT_EQ(&r.nullValue(), &r.getParameter(p, PENDING));
        EXPECT_FALSE(r.setParameter(p, "1"));
        EXPECT_FALSE(r.setCurrentParameter(p, "1", 0));
        // Even the empty text must not match, or an unknown parameter would look like one that is
        // present and empty.
        EXPECT_FALSE(r.matches(p, "", CURRENT));
        EXPECT_FALSE(r.matches(p, "", PENDING));
        EXPECT_FALSE(r.cancelParameter(p));
    }
}

TEST_F(ReceiverStore, WriteOnlyParametersNeverReadBack) {
    // Setting works and marks the value dirty, so it can be sent, but neither set gives the text
    // back afterwards.
    EXPECT_TRUE(r.setParameter(PASSWORD, "secret"));
    EXPECT_TRUE(r.isDirty(PASSWORD));
    EXPECT_TRUE(r.setIndexedParameter(FIXED_KEY, 0, "00112233445566778899"));
    const ParameterSet sets[] = {CURRENT, PENDING};
    for (ParameterSet set : sets) {
        EXPECT_EQ(&r.nullValue(), &r.getParameter(PASSWORD, set));
        EXPECT_EQ(&r.nullValue(), &r.getParameter(FIXED_KEY, set));
    }
    // What comes back is the null value, so the text "secret" does not show through it and the
    // number reads as 0.
    const ParameterValue& hidden = r.getParameter(PASSWORD, PENDING);
    EXPECT_EQ("", hidden.asString());
    EXPECT_FALSE(hidden.isSet());
    EXPECT_EQ(0, hidden.asShort());
}

TEST_F(ReceiverStore, ReadOnlyAndAbsentParametersCannotBeSet) {
    EXPECT_FALSE(r.setParameter(DEVICE_TYPE, "26"));
    EXPECT_FALSE(r.setParameter(RECEIVER_MAC, "02-47-19-00-00-01"));
    EXPECT_FALSE(r.setParameter(MODCOD, "1"));
    EXPECT_FALSE(r.setParameter(BAND, "1"));
    // A refused set must leave no trace: no dirty mark and no current value.
    EXPECT_FALSE(r.isDirty(DEVICE_TYPE));
    EXPECT_FALSE(r.getParameter(DEVICE_TYPE, CURRENT).isSet());
    EXPECT_EQ(&r.nullValue(), &r.getParameter(MODCOD, CURRENT));
    EXPECT_EQ(&r.nullValue(), &r.getParameter(BAND, CURRENT));
}

TEST_F(ReceiverStore, PendingFallsBackToCurrentUntilSet) {
    ASSERT_TRUE(r.setCurrentParameter(SYMBOL_RATE, "27500", 0));
    EXPECT_EQ("27500", r.getParameter(SYMBOL_RATE, PENDING).asString());
    // Until something is set, PENDING returns the current object itself and not a copy of its
    // text.
    EXPECT_EQ(r.currentObject(SYMBOL_RATE), &r.getParameter(SYMBOL_RATE, PENDING));

    // Setting an empty text still counts as setting. The fallback depends on whether the pending
    // value was set, not on whether its text is empty, so a user can clear a field while "27500"
    // stays current.
    ASSERT_TRUE(r.setParameter(SYMBOL_RATE, ""));
    EXPECT_TRUE(r.isDirty(SYMBOL_RATE));
    EXPECT_EQ(r.pendingObject(SYMBOL_RATE), &r.getParameter(SYMBOL_RATE, PENDING));
    EXPECT_EQ("", r.getParameter(SYMBOL_RATE, PENDING).asString());
    EXPECT_EQ("27500", r.getParameter(SYMBOL_RATE, CURRENT).asString());

    // A read-only parameter has no pending copy: PENDING reads the current value.
    ASSERT_TRUE(r.setCurrentParameter(RECEIVER_MAC, "02-47-19-00-00-01", 0));
    EXPECT_EQ("02-47-19-00-00-01", r.getParameter(RECEIVER_MAC, PENDING).asString());
}

TEST_F(ReceiverStore, SetCurrentParameterLeavesPendingAndDirtyAlone) {
    ASSERT_TRUE(r.setParameter(SYMBOL_RATE, "30000"));
    // A value reported by the device arrives after the user's edit; it must replace the current
    // value without discarding the "30000" still waiting to be sent.
    ASSERT_TRUE(r.setCurrentParameter(SYMBOL_RATE, "27500", 7));
    EXPECT_TRUE(r.isDirty(SYMBOL_RATE));
    EXPECT_EQ("30000", r.getParameter(SYMBOL_RATE, PENDING).asString());
    EXPECT_EQ("27500", r.getParameter(SYMBOL_RATE, CURRENT).asString());
    // Read-only parameters take current values; a parameter without a value object does not.
    EXPECT_TRUE(r.setCurrentParameter(DEVICE_TYPE, "26", 0));
    EXPECT_FALSE(r.setCurrentParameter(GOLD_CODE, "5", 0));
    EXPECT_FALSE(r.setCurrentParameter(MODCOD, "5", 0));
}

TEST_F(ReceiverStore, PidCountSkipsNullPidsAndCountsUnsetEntries) {
    r.setCurrentParameter(SIZE_PID_LIST, "32", 0);
    for (int i = 0; i < 32; ++i) {
        r.setCurrentEntry(PID, i, "8191");
    }
    // All 32 entries hold 8191, the null PID, so none counts as used.
    EXPECT_EQ("0", r.getParameter(PID_COUNT, CURRENT).asString());
    EXPECT_EQ("0", r.getParameter(PID_COUNT, PENDING).asString());

    r.setCurrentEntry(PID, 3, "100");
    // This writes the pending copy of entry 5. The current set then has one used entry, number 3;
    // the pending set has two, because entry 3 falls back to its current value.
    r.setIndexedParameter(PID, 5, "200");
    EXPECT_EQ("1", r.getParameter(PID_COUNT, CURRENT).asString());
    EXPECT_EQ("2", r.getParameter(PID_COUNT, PENDING).asString());
    // The count asked for the pending set lands in the current value.
    EXPECT_EQ("2", r.currentObject(PID_COUNT)->asString());

    // An entry never read counts as used; only the first SIZE_PID_LIST entries are looked at.
    TestReceiver fresh({{SIZE_PID_LIST, SIZE_WORD}, {PID_COUNT, COUNTER_WORD}, {PID, PID_WORD}});
    fresh.setCurrentParameter(SIZE_PID_LIST, "4", 0);
    EXPECT_EQ("4", fresh.getParameter(PID_COUNT, CURRENT).asString());
    // A 16-bit compare: 73727 has the low 16 bits of 8191.
    fresh.setCurrentEntry(PID, 0, "73727");
    // 73727 is 65536 + 8191, so entry 0 counts as free and the three unset entries remain.
    EXPECT_EQ("3", fresh.getParameter(PID_COUNT, CURRENT).asString());
    // A size beyond the model's list reads the missing entries as nullParameter (PID 0, used).
    fresh.setCurrentParameter(SIZE_PID_LIST, "40", 0);
    // Of the 40 entries looked at, entry 0 alone holds the null PID, which leaves 39.
    EXPECT_EQ("39", fresh.getParameter(PID_COUNT, CURRENT).asString());
}

TEST_F(ReceiverStore, VProgramCountUsesTypeOrElseNumber) {
    r.setCurrentParameter(SIZE_VPROGRAM_LIST, "16", 0);
    for (int i = 0; i < 16; ++i) {
        // Entries 0 to 2 get a non-zero type and count as used; a type of 0 marks a free entry.
        r.setCurrentEntry(VPROGRAM_TYPE, i, i < 3 ? "130" : "0");
    }
    EXPECT_EQ("3", r.getParameter(VPROGRAM_COUNT, CURRENT).asString());
    r.setIndexedParameter(VPROGRAM_TYPE, 0, "65536");  // low 16 bits are 0: free
    // Entry 0 is free in the pending set, while entries 1 and 2 still read 130 from the current
    // set.
    EXPECT_EQ("2", r.getParameter(VPROGRAM_COUNT, PENDING).asString());

    // This model has no VPROGRAM_TYPE, so the count has to go by VPROGRAM_NUMBER, where entry 6 is
    // the one that is not 0.
    TestReceiver numbered({{SIZE_VPROGRAM_LIST, SIZE_WORD}, {VPROGRAM_COUNT, COUNTER_WORD}, {VPROGRAM_NUMBER, PID_WORD}});
    numbered.setCurrentParameter(SIZE_VPROGRAM_LIST, "8", 0);
    for (int i = 0; i < 8; ++i) {
        numbered.setCurrentEntry(VPROGRAM_NUMBER, i, i == 6 ? "1001" : "0");
    }
    EXPECT_EQ("1", numbered.getParameter(VPROGRAM_COUNT, CURRENT).asString());
}

TEST_F(ReceiverStore, CountParameterTouchesNothingElse) {
    r.setCurrentParameter(SYMBOL_RATE, "27500", 0);
    // SYMBOL_RATE is not a counter, so the call must not write a count over its value.
    r.countParameter(SYMBOL_RATE, CURRENT);
    EXPECT_EQ("27500", r.getParameter(SYMBOL_RATE, CURRENT).asString());
    // Without its size parameter the list is empty.
    TestReceiver noSize({{PID_COUNT, COUNTER_WORD}, {PID, PID_WORD}});
    // Unset PID entries would count as used, so the 0 here comes from the missing size and not
    // from the entries.
    EXPECT_EQ("0", noSize.getParameter(PID_COUNT, CURRENT).asString());
}

TEST_F(ReceiverStore, MatchesComparesTheShownTextExactly) {
    r.setCurrentParameter(RECEIVER_IP, "10.0.0.5", 0);
    EXPECT_TRUE(r.matches(RECEIVER_IP, "10.0.0.5", CURRENT));
    EXPECT_FALSE(r.matches(RECEIVER_IP, "10.0.0.5 ", CURRENT));
    EXPECT_FALSE(r.matches(RECEIVER_IP, "10.0.0.05", CURRENT));
    // With PENDING the pending value itself is compared, never the current fallback.
    EXPECT_FALSE(r.matches(RECEIVER_IP, "10.0.0.5", PENDING));
    // RECEIVER_IP has a pending object that was not set, and its empty text matches.
    EXPECT_TRUE(r.matches(RECEIVER_IP, "", PENDING));
    r.setParameter(RECEIVER_IP, "10.0.0.6");
    EXPECT_TRUE(r.matches(RECEIVER_IP, "10.0.0.6", PENDING));

    r.setCurrentParameter(RECEIVER_MAC, "02-47-19-00-00-01", 0);
    EXPECT_TRUE(r.matches(RECEIVER_MAC, "02-47-19-00-00-01", CURRENT));
    EXPECT_FALSE(r.matches(RECEIVER_MAC, "02-47-19-00-00-01", PENDING));
    // The read-only MAC has no pending object, so the empty text fails here although it matched
    // for RECEIVER_IP above. Note that getParameter with PENDING would fall back to the current
    // MAC instead.
    EXPECT_FALSE(r.matches(RECEIVER_MAC, "", PENDING));
    // No value object: no match, not even for the empty text.
    EXPECT_FALSE(r.matches(GOLD_CODE, "", CURRENT));
    EXPECT_FALSE(r.matches(MODCOD, "", CURRENT));
}

TEST_F(ReceiverStore, MatchesAnEnumeratedValueByItsDisplayText) {
    r.setCurrentParameter(DEVICE_TYPE, "26", 0);
    std::string name = enumToString(DEVICE_TYPE, 26);
    // The literal is asserted first, so that the comparisons below are known to run against a real
    // name and not an empty one.
    ASSERT_EQ("K62M26", name);
    EXPECT_TRUE(r.matches(DEVICE_TYPE, name, CURRENT));
    EXPECT_FALSE(r.matches(DEVICE_TYPE, "26", CURRENT));
    // The comparison is case-sensitive, and the raw number "26" does not match either.
    EXPECT_FALSE(r.matches(DEVICE_TYPE, "k62m26", CURRENT));
}

TEST_F(ReceiverStore, EnumNamesForwardToTheValueNameTables) {
    // The unqualified call reaches the free function, since the fixture has no member of that
    // name; the method must give the same answer for this model.
    EXPECT_EQ(enumToString(DEVICE_TYPE, 26), r.enumToString(DEVICE_TYPE, 26));
    // With ALL_PARAMETERS the value is itself a parameter number, and the answer is that
    // parameter's name.
    EXPECT_EQ("SYMBOL_RATE", r.enumToString(ALL_PARAMETERS, SYMBOL_RATE));
    EXPECT_EQ(26, r.stringToEnum(DEVICE_TYPE, "K62M26"));
    EXPECT_EQ(-1, r.stringToEnum(DEVICE_TYPE, "no such model"));
}

TEST(ReceiverEnumNames, AnswerOnlyForParametersTheModelHas) {
    TestReceiver r{{{DEVICE_TYPE, DEVICE_TYPE_WORD}}};
    EXPECT_EQ("", r.enumToString(LNB_POWER, 1));
    EXPECT_EQ(-1, r.stringToEnum(LNB_POWER, "ON"));
    // ALL_PARAMETERS is not in this model and LNB_POWER is not either, yet the name is still
    // given: looking up parameter names does not depend on the model.
    EXPECT_EQ("LNB_POWER", r.enumToString(ALL_PARAMETERS, LNB_POWER));
}

TEST(ReceiverEnumNames, PolarityVoltageFollowsTheHighVoltageSwitch) {
    TestReceiver r{{{POLARITY_SWITCHING_VOLTAGE, 0x4287}, {HI_VOLTAGE_SWITCH, 0x4287}}};
    EXPECT_EQ("13-18V", r.enumToString(POLARITY_SWITCHING_VOLTAGE, 0));
    // The same value 0 now reads "12-20V" instead of "13-18V". The text depends on the current
    // value of another parameter, so it cannot be kept from an earlier call.
    r.setCurrentParameter(HI_VOLTAGE_SWITCH, "1", 0);
    EXPECT_EQ("12-20V", r.enumToString(POLARITY_SWITCHING_VOLTAGE, 0));
    EXPECT_EQ("11-15V", r.enumToString(POLARITY_SWITCHING_VOLTAGE, 1));
}

TEST_F(ReceiverStore, CancelRestoresCurrentTextsAndClearsDirty) {
    r.setCurrentParameter(SYMBOL_RATE, "27500", 0);
    r.setParameter(SYMBOL_RATE, "30000");
    r.setParameter(RECEIVER_IP, "10.0.0.9");  // current never set
    r.setCurrentEntry(PID, 0, "100");
    r.setIndexedParameter(PID, 0, "200");

    // Scalars go back to their current state one by one, and indexed values are handled through a
    // separate call, which the receiver counts in cancelIndexedCalls.
    r.cancel();
    EXPECT_FALSE(r.isDirty(SYMBOL_RATE));
    EXPECT_FALSE(r.isDirty(RECEIVER_IP));
    EXPECT_TRUE(r.pendingObject(SYMBOL_RATE)->isSet());
    EXPECT_EQ("27500", r.pendingObject(SYMBOL_RATE)->asString());
    // An unset current value leaves the pending one unset, its text kept.
    EXPECT_FALSE(r.pendingObject(RECEIVER_IP)->isSet());
    // The old text remains in the object but no longer counts as set, so getParameter on the next
    // line falls back to the current value, which is unset and empty.
    EXPECT_EQ("10.0.0.9", r.pendingObject(RECEIVER_IP)->asString());
    EXPECT_EQ("", r.getParameter(RECEIVER_IP, PENDING).asString());
    EXPECT_EQ(1, r.cancelIndexedCalls);
    EXPECT_EQ("100", r.getIndexedParameter(PID, 0, PENDING).asString());
}

TEST_F(ReceiverStore, CancelParameterDiscardsOnePendingValue) {
    r.setCurrentParameter(SYMBOL_RATE, "27500", 0);
    r.setParameter(SYMBOL_RATE, "30000");
    r.setParameter(LNB_POWER, "1");
    EXPECT_TRUE(r.cancelParameter(SYMBOL_RATE));
    EXPECT_FALSE(r.isDirty(SYMBOL_RATE));
    EXPECT_EQ("27500", r.getParameter(SYMBOL_RATE, PENDING).asString());
    EXPECT_TRUE(r.isDirty(LNB_POWER));
    // Nothing can be pending for a read-only or absent parameter, so the call answers false.
    EXPECT_FALSE(r.cancelParameter(DEVICE_TYPE));
    EXPECT_FALSE(r.cancelParameter(MODCOD));
    // Cancelling single parameters must not reach the indexed lists, which a full cancel() resets.
    EXPECT_EQ(0, r.cancelIndexedCalls);
}

TEST_F(ReceiverStore, CancelParameterWithoutACurrentValueLeavesNothingPending) {
    r.setParameter(LNB_POWER, "1");
    EXPECT_TRUE(r.cancelParameter(LNB_POWER));
    EXPECT_FALSE(r.isDirty(LNB_POWER));
    EXPECT_FALSE(r.pendingObject(LNB_POWER)->isSet());
    r.setCurrentParameter(LNB_POWER, "0", 0);
    // The later current value shows through PENDING, which proves that the cancelled "1" is really
    // gone and not kept as a set value.
    EXPECT_EQ("0", r.getParameter(LNB_POWER, PENDING).getM_value());
}

TEST_F(ReceiverStore, NullParameterIsNotWritableThroughTheInterface) {
    const ParameterValue& none = r.getParameter(MODCOD, CURRENT);
    // Checked while compiling: the reference has to be removed first, because is_const is false
    // for a reference type. Were the return type made non-const, a caller could change the shared
    // null value for everyone.
    static_assert(std::is_const<std::remove_reference<decltype(r.getParameter(MODCOD, CURRENT))>::type>::value,
                  "getParameter hands out read-only values");
    EXPECT_EQ(&r.nullValue(), &none);
    EXPECT_FALSE(none.isSet());
}

TEST_F(ReceiverStore, BaseBodiesAnswerTheirDefaults) {
    // Of the calls in this test, login alone answers true: it accepts any text, while the others
    // refuse or give the null value.
    EXPECT_TRUE(r.login("anything"));
    EXPECT_EQ(&r.nullValue(), &r.getDblIndexedParameter(VPROGRAM_PID, 0, 0, CURRENT));
    EXPECT_FALSE(r.setDblIndexedParameter(VPROGRAM_PID, 0, 0, "100"));
    EXPECT_FALSE(r.factoryReset());
    EXPECT_FALSE(r.readStreamInfo());
    EXPECT_FALSE(r.readProgramNames());
}

}  // namespace
