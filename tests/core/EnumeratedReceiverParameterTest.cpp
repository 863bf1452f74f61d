/*
 * Checks how a parameter's stored text becomes the text shown for it. The stored text is read as a
 * number, cut to 16 bits and looked up among the names of the parameter that the object was given.
 * Cases cover set, unset and unnamed objects, and numbers that have no name.
 */
#include <string>

#include <gtest/gtest.h>

#include "EnumeratedReceiverParameter.h"

TEST(EnumeratedReceiverParameter, SetValueShowsItsDisplayText) {
    EnumeratedReceiverParameter remap(IP_REMAP_ACTION);
    remap.setM_value("2");
    EXPECT_EQ("Forward", remap.asString());
    EXPECT_EQ("2", remap.getM_value());
    // A number without a name shows as empty text here, not as the number.
    remap.setM_value("7");
    EXPECT_EQ("", remap.asString());

    EnumeratedReceiverParameter sourceRemap(SOURCE_REMAP);
    sourceRemap.setM_value("5");
    EXPECT_EQ("Enabled", sourceRemap.asString());

    // Every display reaches it through the base class.
    EnumeratedReceiverParameter device(DEVICE_TYPE);
    device.setM_value("26");
    const ParameterValue& asValue = device;
    EXPECT_EQ("K62M26", asValue.asString());
}

TEST(EnumeratedReceiverParameter, UnsetValueShowsTheTextOfZero) {
    const EnumeratedReceiverParameter lnbPower(LNB_POWER);
    EXPECT_FALSE(lnbPower.isSet());
    EXPECT_EQ("Off", lnbPower.asString());

    EnumeratedReceiverParameter camStatus(CAM_STATUS);
    camStatus.setM_value("7");
    // Clearing the flag is enough: the 7 stored before no longer decides the text, and 0 does.
    camStatus.setM_isSet(false);
    EXPECT_EQ("Not Inserted", camStatus.asString());

    EXPECT_EQ("No Stream", EnumeratedReceiverParameter(VPROGRAM_TYPE).asString());
    EXPECT_EQ("No CA System", EnumeratedReceiverParameter(CA_SYSTEM_ID).asString());
}

TEST(EnumeratedReceiverParameter, StoredTextIsReadAsAnUnsigned16BitNumber) {
    struct Case {
        ReceiverParameter p;
        std::string stored;
        std::string shown;
    };
    // Numbers without a name differ by parameter: a CA system shows its hexadecimal value, so -1
    // becomes 65535 and then 0xffff, while a program type shows nothing. 65536 keeps only zeros in
    // its low 16 bits and so reads as 0.
    const Case cases[] = {
        {CA_SYSTEM_ID, "-1", "0xffff"},          // 16 bits, not the 32 of a negative int
        {CA_SYSTEM_ID, "2834", "Conax"},         // 0x0B12
        {CAM_STATUS, "0.6", "Initializing"},     // rounded like every short
        {LNB_POWER, "65536", "Off"},             // only the low 16 bits count
        {VPROGRAM_TYPE, "130", "Video Stream"},
        {VPROGRAM_TYPE, "-126", ""},             // 65410, no such type
        {DEVICE_TYPE, "65535", "Unknown"},
        {MODCOD, "abc", "Unknown"},              // no number reads 0
    };
    for (const Case& c : cases) {
        EnumeratedReceiverParameter value(c.p);
        value.setM_value(c.stored);
        EXPECT_EQ(c.shown, value.asString()) << c.p << " \"" << c.stored << "\"";
    }
}

TEST(EnumeratedReceiverParameter, PolaritySwitchingVoltageIgnoresTheHighVoltageSwitch) {
    EnumeratedReceiverParameter voltage(POLARITY_SWITCHING_VOLTAGE);
    voltage.setM_value("0");
    EXPECT_EQ("13-18V", voltage.asString());
    voltage.setM_value("1");
    EXPECT_EQ("11-15V", voltage.asString());
}

TEST(EnumeratedReceiverParameter, DefaultConstructedIsEmptyUntilItsParameterIsNamed) {
    EnumeratedReceiverParameter value;
    EXPECT_FALSE(value.isSet());
    EXPECT_EQ("", value.getM_value());

    // Once a parameter is named, the still empty value shows that parameter's text for 0.
    value.setEnumType(BAND);
    EXPECT_EQ("Low", value.asString());
    value.setM_value("1");
    EXPECT_EQ("High", value.asString());

    // Renaming the parameter keeps the number and changes its text.
    value.setEnumType(DVB_SIGNAL_TYPE_CONTROL);
    EXPECT_EQ("DVBS", value.asString());
}
