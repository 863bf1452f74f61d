/*
 * Checks both directions of the name tables: a parameter's number to its name and back, and a
 * parameter's value to its text and back. ALL_PARAMETERS selects the table of parameter names in
 * the same two functions that otherwise translate values. The expected parameter names are read
 * from the header's source text at run time, while the expected value texts are written out here.
 * Tables with two texts are tested in one loop and the others one by one. The two lists of
 * parameters with texts also tell the last sweep which ones to skip, so a parameter that gains
 * texts must be entered in one of them.
 */
#include <climits>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ReceiverParameter.h"
#include "ValueNames.h"

namespace {

using ValueTexts = std::vector<std::pair<int, std::string>>;

// The enumerators of ReceiverParameter as the header spells them, read independently of the
// name table under test.
std::vector<std::pair<std::string, int>> receiverParameterEnumerators() {
    // An unreadable header gives an empty list instead of an error here; the caller's check of the
    // count then fails.
    std::ifstream header(std::string(TESTS_SOURCE_DIR) + "/../DevCtlKit/core/ReceiverParameter.h");
    std::vector<std::pair<std::string, int>> result;
    std::string line;
    bool inside = false;
    while (std::getline(header, line)) {
        // The enum is found by this exact text, so a change in the spacing or an explicit
        // underlying type in the header would leave the list empty.
        if (line.find("enum ReceiverParameter {") != std::string::npos) {
            inside = true;
        } else if (inside && line.find("};") != std::string::npos) {
            break;
        } else if (inside) {
            // Expects one enumerator a line, with blanks around the equals sign: "SOURCE_REMAP =
            // 206," gives the name, "=" and 206, and reading the number stops at the comma. Blank
            // lines, comment lines and enumerators without a number of their own fail the test
            // below and are skipped.
            std::istringstream words(line);
            std::string name, equals;
            int number = -1;
            if (words >> name >> equals >> number && equals == "=") {
                result.emplace_back(name, number);
            }
        }
    }
    return result;
}

// The texts of a listed parameter, and the fallback for values it does not list.
void expectListedTexts(ReceiverParameter p, const ValueTexts& texts, const std::string& fallback,
                       const std::vector<int>& unlisted) {
    for (const auto& [value, text] : texts) {
        EXPECT_EQ(text, enumToString(p, value)) << "parameter " << p << " value " << value;
    }
    // The caller picks the unlisted values, mostly the neighbours of the listed ones and the gaps
    // between them, where an off-by-one in a table would show.
    for (int value : unlisted) {
        EXPECT_EQ(fallback, enumToString(p, value)) << "parameter " << p << " value " << value;
    }
}

// Text back to number, text by text; `inverse` holds the number each text must give.
void expectInverse(ReceiverParameter p, const ValueTexts& inverse) {
    for (const auto& [value, text] : inverse) {
        EXPECT_EQ(value, stringToEnum(p, text)) << "parameter " << p << " text \"" << text << "\"";
    }
}

// Every listed text that reads back must show the same text again.
void expectRoundTrips(ReceiverParameter p, const ValueTexts& texts) {
    for (const auto& [value, text] : texts) {
        // The number read back may differ from the listed one where two values share a text, so
        // the texts are compared and not the numbers.
        const int number = stringToEnum(p, text);
        // ASSERT leaves only this helper, and the calling test goes on. It stops here because -1
        // would merely fetch the fallback text.
        ASSERT_NE(-1, number) << "parameter " << p << " text \"" << text << "\"";
        EXPECT_EQ(text, enumToString(p, number)) << "parameter " << p << " value " << value;
    }
}

// -1 is the answer for a text that the parameter does not know. It is never a listed number in the
// inverse tables, so it cannot be mistaken for a value.
void expectRejected(ReceiverParameter p, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        EXPECT_EQ(-1, stringToEnum(p, text)) << "parameter " << p << " text \"" << text << "\"";
    }
}

// The text for 0 and the text for every other value, which reads back as 1.
struct TwoTexts {
    ReceiverParameter p;
    std::string zero;
    std::string other;
};
// The last sweep skips these parameters, and the total it asserts counts the 39 entries here.
const std::vector<TwoTexts> TWO_VALUED_TABLES = {
    {DVB_SIGNAL_TYPE, "DVBS", "DVBS2"},
    {SIGNAL_LOCK, "No Lock", "Locked"},
    {DATA_LOCK, "No Lock", "Locked"},
    {LNB_FAULT, "No Fault", "Fault"},
    {SPECTRAL_INVERSION_FLAG, "Inverted", "Normal"},
    {PILOT_SYMBOL_FLAG, "Off", "On"},
    {FRAME_LENGTH, "Long", "Short"},
    {CA_PROGRAM_SCRAMBLED_FLAG, "Clear", "Scrambled"},
    {MMI_FLAG, "No Message", "Message Available"},
    {MMI_ANSWER_BLIND, "Answer Clear", "Answer Blind"},
    {IGMP_ENABLE, "Disabled", "Enabled"},
    {DHCP_ENABLE, "Disabled", "Enabled"},
    {ISI_ENABLE, "Disabled", "Enabled"},
    {IP_REMAP_ENABLE, "Disabled", "Enabled"},
    {MCAST_SOURCE_REMAP, "Disabled", "Enabled"},
    {SOURCE_REMAP, "Disabled", "Enabled"},
    {CARRIER_OVER_LO, "Carrier Freq. < L.O. Freq.", "Carrier Freq. >= L.O. Freq."},
    {LNB_POWER, "Off", "On"},
    {HI_VOLTAGE_SWITCH, "Off", "On"},
    {LONG_LINE_COMPENSATION_SWITCH, "Off", "On"},
    {BAND, "Low", "High"},
    {POLARITY, "Vertical/Right", "Horizontal/Left"},
    {POLARITY_SWITCHING_VOLTAGE, "13-18V", "11-15V"},
    {BAND_SWITCHING_TONE_FREQUENCY, "22 kHz", "44 kHz"},
    {RAW_FORWARD_FLAG, "MPE", "RAW"},
    {VPROGRAM_ALL_AUDIO_FLAG, "Forwarding Selected Audio", "Forwarding All Audio"},
    {VPROGRAM_TELETEXT_FLAG, "Teletext Off", "Forwarding Teletex"},
    {VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, "CA Descriptors Intact", "Removing CA Descriptors"},
    {VPROGRAM_PMT_FLAG, "No PMT", "Forwarding PMT"},
    {VPROGRAM_SDT_FLAG, "No SDT", "Forwarding SDT"},
    {VPROGRAM_NIT_FLAG, "No NIT", "Forwarding NIT"},
    {VPROGRAM_CAT_FLAG, "No CAT", "Forwarding CAT"},
    {VPROGRAM_TDT_FLAG, "No TDT", "Forwarding TDT"},
    {RSA_FLAG, "No Key", "Has Key"},
    {CS_FLAG, "No Key", "Has Key"},
    {FORWARD_ALL_FLAG, "Filtering", "Filters Off"},
    {FORWARD_NULLS_FLAG, "No NULLS", "NULLS On"},
    {CIPHER_SABER_VERSION, "1", "2"},
    {FIXED_KEY_SIGN, "Even", "Odd"},
};

// The parameters with value texts of their own, besides the two-valued ones.
const std::vector<ReceiverParameter> LISTED_PARAMETERS = {
    DEVICE_TYPE,       MODULATION,       VITERBI_RATE,  MODCOD,          TARGET_MODCOD,
    DVB_SIGNAL_TYPE_CONTROL,             PROGRAM_GUIDE_PROGRAM_TYPE,      PROGRAM_STREAM_TYPE,
    CAM_STATUS,        CAM_TYPE,         CA_PROGRAM_STATUS,               MMI_MESSAGE_TYPE,
    VPROGRAM_TYPE,     IP_REMAP_ACTION,  CA_SYSTEM_ID,
};

// Values that would hit a listed entry if they were cut to fewer bits: 65536 has 16 low zero bits
// and would pass for 0, as would INT_MIN.
const std::vector<int> FAR_VALUES = {-1, -32768, 65535, 65536, INT_MAX, INT_MIN};

// Takes its argument by value, so the braces at the call make a fresh list and the shared one
// stays unchanged.
std::vector<int> withFarValues(std::vector<int> values) {
    values.insert(values.end(), FAR_VALUES.begin(), FAR_VALUES.end());
    return values;
}

}  // namespace

TEST(ParameterNames, EveryEnumeratorIsNamedExceptTheSevenNumberedOnes) {
    // These seven have no name in the table: their decimal number stands in for it in both
    // directions, so 31 shows as "31" and "31" reads back as 31.
    const std::set<int> numbered = {20, 31, 35, 36, 209, 210, 214};
    const auto enumerators = receiverParameterEnumerators();
    // Guards the loop below, which would pass without checking anything if the header had not been
    // read. The count covers 0 to 229, with ALL_PARAMETERS and MAX_RECEIVER_PARAM at the ends.
    ASSERT_EQ(230u, enumerators.size());
    for (const auto& [name, number] : enumerators) {
        const std::string expected = numbered.count(number) ? std::to_string(number) : name;
        EXPECT_EQ(expected, parameterName(number));
        EXPECT_EQ(expected, enumToString(ALL_PARAMETERS, number));
        // MAX_RECEIVER_PARAM, number 229, has a name to show, but that name does not read back, so
        // the reverse check stops before it.
        if (number < MAX_RECEIVER_PARAM) {
            EXPECT_EQ(number, parameterNumber(expected)) << expected;
            EXPECT_EQ(number, stringToEnum(ALL_PARAMETERS, expected)) << expected;
        }
    }
    EXPECT_EQ("SOURCE_REMAP", enumToString(ALL_PARAMETERS, 206));
    EXPECT_EQ("FIXED_KEY_SIGN", enumToString(ALL_PARAMETERS, 228));
    EXPECT_EQ("MAX_RECEIVER_PARAM", enumToString(ALL_PARAMETERS, 229));
}

TEST(ParameterNames, NumbersOutsideTheTableAreTheirDecimalText) {
    // 230 is the first number past the last enumerator, and from there on the number itself is the
    // text.
    EXPECT_EQ("230", enumToString(ALL_PARAMETERS, 230));
    EXPECT_EQ("-1", enumToString(ALL_PARAMETERS, -1));
    EXPECT_EQ("100000", parameterName(100000));
    EXPECT_EQ("2147483647", parameterName(INT_MAX));
    EXPECT_EQ("-2147483648", parameterName(INT_MIN));
}

TEST(ParameterNames, LookupByNameIsExactAndDoesNotParseNumbers) {
    // "31" is found because it is the table's own text for 31. "32" is not, because 32 has a
    // proper name, so digits are compared as text and not converted.
    EXPECT_EQ(31, stringToEnum(ALL_PARAMETERS, "31"));
    EXPECT_EQ(214, parameterNumber("214"));
    EXPECT_EQ(-1, stringToEnum(ALL_PARAMETERS, "32"));
    EXPECT_EQ(-1, stringToEnum(ALL_PARAMETERS, "RESET_PACKET"));
    EXPECT_EQ(-1, stringToEnum(ALL_PARAMETERS, "MAX_RECEIVER_PARAM"));
    EXPECT_EQ(-1, stringToEnum(ALL_PARAMETERS, "source_remap"));
    EXPECT_EQ(-1, stringToEnum(ALL_PARAMETERS, " SOURCE_REMAP"));
    EXPECT_EQ(-1, stringToEnum(ALL_PARAMETERS, ""));
    EXPECT_EQ(0, parameterNumber("ALL_PARAMETERS"));
}

TEST(ValueNames, TwoValuedParametersShowTheirSecondTextForEveryNonZeroValue) {
    for (const TwoTexts& table : TWO_VALUED_TABLES) {
        // 2, 255 and the far values, negative ones included, must show the second text: a flag
        // counts as set when it is not 0.
        expectListedTexts(table.p, {{0, table.zero}, {1, table.other}}, table.other, withFarValues({2, 255}));
        expectInverse(table.p, {{0, table.zero}, {1, table.other}});
        std::string upper = table.other;
        for (char& c : upper) {
            // The cast to unsigned char is needed because toupper is undefined for negative char
            // values other than EOF.
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
        // Blanks are not trimmed and numbers are not accepted. "1" could not be in this list,
        // since it is the text for 0 of CIPHER_SABER_VERSION.
        expectRejected(table.p, {"", table.zero + " ", " " + table.other, "0", "Unknown"});
        // Texts without small letters, such as "DVBS2" or "11-15V", are unchanged in capitals and
        // therefore still valid, so they are not tried.
        if (upper != table.other) {
            expectRejected(table.p, {upper});
        }
    }
}

TEST(ValueNames, PolaritySwitchingVoltageKnowsTheHighVoltagePair) {
    // The flag matters only for value 0, which shows as "13-18V" or "12-20V". Any other value,
    // even -5, shows as "11-15V" whatever the flag is.
    EXPECT_EQ("13-18V", polaritySwitchingVoltageName(0, false));
    EXPECT_EQ("12-20V", polaritySwitchingVoltageName(0, true));
    EXPECT_EQ("11-15V", polaritySwitchingVoltageName(1, true));
    EXPECT_EQ("11-15V", polaritySwitchingVoltageName(-5, false));
    // Both texts for 0 read back as 0, so the text alone carries the flag and it is lost in the
    // number.
    EXPECT_EQ(0, stringToEnum(POLARITY_SWITCHING_VOLTAGE, "12-20V"));
    EXPECT_EQ(0, stringToEnum(POLARITY_SWITCHING_VOLTAGE, "13-18V"));
    EXPECT_EQ(1, stringToEnum(POLARITY_SWITCHING_VOLTAGE, "11-15V"));
    // Only this parameter knows the high-voltage pair.
    EXPECT_EQ(-1, stringToEnum(HI_VOLTAGE_SWITCH, "12-20V"));
}

TEST(ValueNames, DeviceTypeShowsTheModelDisplayNames) {
    const ValueTexts texts = {
        {0, "Any"},     {1, "Unknown"}, {2, "K41M02"},  {3, "K41M03"},  {4, "K41M04"},  {5, "W41"},
        {6, "K41M06"},  {7, "K41M07"},  {8, "W41M08"},  {9, "K41M09"},  {10, "K41M10"}, {11, "K41M11"},
        {12, "K41M12"}, {13, "K41M13"}, {14, "K41M14"}, {15, "K41M15"}, {16, "K41M16"}, {17, "K62"},
        {18, "K62M18"}, {19, "K62M19"}, {20, "K62M20"}, {21, "K62M21"}, {22, "K62M22"}, {23, "K62M23"},
        {24, "K62M24"}, {25, "K62M25"}, {26, "K62M26"}, {27, "K62M27"}, {28, "K62M28"}, {29, "K83M29"},
        {30, "K83"},    {31, "K83M31"}, {32, "K83M32"}, {33, "K83M33"}, {34, "K83M34"}, {35, "K83M35"},
        {36, "K83M36"}, {37, "K83M37"}, {38, "K83M38"}, {39, "K83M39"}, {40, "K83M40"}, {41, "K83M41"},
        {42, "K83M42"},
    };
    // "Unknown" is both the listed text of 1 and the fallback for unlisted codes. An unlisted 43
    // therefore shows as "Unknown", which reads back as 1.
    expectListedTexts(DEVICE_TYPE, texts, "Unknown", withFarValues({43, 44, 128}));
    expectInverse(DEVICE_TYPE, texts);
    // Each model is also accepted with "R_" in front, so 5 reads back from "W41" and from "R_W41".
    // Codes 0 and 1 are left out because "R_Any" and "R_Unknown" are rejected.
    ValueTexts enumeratorNames;
    for (const auto& [code, name] : texts) {
        if (code >= 2) {
            enumeratorNames.emplace_back(code, "R_" + name);
        }
    }
    expectInverse(DEVICE_TYPE, enumeratorNames);
    // "R_K41" stands for code 1, although that code shows as "Unknown"; the plain loop above
    // cannot produce this pair.
    expectInverse(DEVICE_TYPE, {{1, "R_K41"}, {39, "K83M39"}, {39, "R_K83M39"}, {5, "R_W41"}, {30, "R_K83"}});
    expectRejected(DEVICE_TYPE,
                   {"k83m39", "r_K83M39", "R_ANY", "R_UNKNOWN", "R_Any", "R_Unknown", "R_", "R_K43", "K83M43", ""});
}

TEST(ValueNames, ModulationIsShownButNeverReadBack) {
    const ValueTexts texts = {{0, "QPSK"}, {1, "8PSK"}, {2, "16APSK"}, {3, "32APSK"}};
    expectListedTexts(MODULATION, texts, "Unknown", withFarValues({4, 5}));
    // No inverse check here: even the listed texts give -1, so a modulation can be shown but not
    // set from its text.
    expectRejected(MODULATION, {"QPSK", "8PSK", "16APSK", "32APSK", "Unknown"});
}

TEST(ValueNames, ViterbiRateTexts) {
    const ValueTexts texts = {{1, "1/2 QPSK"}, {2, "2/3 QPSK"}, {3, "3/4 QPSK"}, {4, "4/5 QPSK"},
                              {5, "5/6 QPSK"}, {6, "6/7 QPSK"}, {7, "7/8 QPSK"}, {8, "8/9 QPSK"}};
    expectListedTexts(VITERBI_RATE, texts, "Unknown", withFarValues({0, 9}));
    expectInverse(VITERBI_RATE, texts);
    // 0 is not listed and shows the fallback, yet "Unknown" reads back as 0. An unlisted 9 shows
    // the same text and so comes back as 0, not 9.
    expectInverse(VITERBI_RATE, {{0, "Unknown"}});
    // "9/10 QPSK" is a text of MODCOD and not of this table. Shared texts may differ in number
    // too: "1/2 QPSK" is 1 here and 4 there.
    expectRejected(VITERBI_RATE, {"1/2 qpsk", "1/2", "9/10 QPSK"});
}

TEST(ValueNames, ModcodAndTargetModcodShareOneTable) {
    const ValueTexts texts = {
        {1, "1/4 QPSK"},    {2, "1/3 QPSK"},    {3, "2/5 QPSK"},    {4, "1/2 QPSK"},     {5, "3/5 QPSK"},
        {6, "2/3 QPSK"},    {7, "3/4 QPSK"},    {8, "4/5 QPSK"},    {9, "5/6 QPSK"},     {10, "8/9 QPSK"},
        {11, "9/10 QPSK"},  {12, "3/5 8PSK"},   {13, "2/3 8PSK"},   {14, "3/4 8PSK"},    {15, "5/6 8PSK"},
        {16, "8/9 8PSK"},   {17, "9/10 8PSK"},  {18, "2/3 16APSK"}, {19, "3/4 16APSK"},  {20, "4/5 16APSK"},
        {21, "5/6 16APSK"}, {22, "8/9 16APSK"}, {23, "9/10 16APSK"}, {24, "3/4 32APSK"}, {25, "4/5 32APSK"},
        {26, "5/6 32APSK"}, {27, "8/9 32APSK"}, {28, "9/10 32APSK"}, {29, "1/3 BPSK"},   {30, "1/4 BPSK"},
    };
    // Both parameters run through the same list, so a change to one table that leaves the other
    // behind fails here.
    for (ReceiverParameter p : {MODCOD, TARGET_MODCOD}) {
        expectListedTexts(p, texts, "Unknown", withFarValues({0, 31, 32}));
        expectInverse(p, texts);
        // As with the Viterbi rates, the fallback text reads back as 0, while 0 itself is not a
        // listed code.
        expectInverse(p, {{0, "Unknown"}, {14, "3/4 8PSK"}});
        expectRejected(p, {"3/4 8psk", "1/2 BPSK", ""});
    }
}

TEST(ValueNames, SignalTypeControlTexts) {
    // The numbers are one higher than for DVB_SIGNAL_TYPE, where "DVBS" is 0 and "DVBS2" is 1,
    // because 0 is "Auto" here.
    const ValueTexts texts = {{0, "Auto"}, {1, "DVBS"}, {2, "DVBS2"}};
    expectListedTexts(DVB_SIGNAL_TYPE_CONTROL, texts, "None", withFarValues({3}));
    expectInverse(DVB_SIGNAL_TYPE_CONTROL, texts);
    // "None" is shown for unlisted values but is not a setting, so it does not read back.
    expectRejected(DVB_SIGNAL_TYPE_CONTROL, {"None", "auto", "AUTO"});
}

TEST(ValueNames, ProgramGuideServiceTypeTexts) {
    const ValueTexts texts = {{1, "Digital Television"}, {2, "Digital Radio"},     {3, "Teletext"},
                              {4, "NVOD Reference"},     {5, "NVOD Time Shifted"}, {6, "Mosaic"},
                              {7, "PAL coded"},          {8, "SECAM coded"},       {9, "D/D2 MAC"},
                              {10, "FM Radio"},          {11, "NTSC coded"},       {12, "Data Broadcast"}};
    // The codes run from 1 to 12 without a gap, so 0 and 13 are the nearest unlisted ones on
    // either side.
    expectListedTexts(PROGRAM_GUIDE_PROGRAM_TYPE, texts, "Unknown Service Type", withFarValues({0, 13}));
    expectInverse(PROGRAM_GUIDE_PROGRAM_TYPE, texts);
    expectRejected(PROGRAM_GUIDE_PROGRAM_TYPE, {"Unknown Service Type", "teletext"});
}

TEST(ValueNames, ProgramStreamTypeTexts) {
    const ValueTexts texts = {{1, "MPEG-1 Video"},
                              {2, "MPEG-2 Video"},
                              {3, "MPEG-1 Audio"},
                              {4, "MPEG-2 Audio"},
                              {6, "MPEG-2 A/V"},
                              {10, "ISO/IEC 13818-6 type A, MPE"},
                              {13, "ISO/IEC 13818-6 type D, DSM-CC Sections"},
                              {27, "H.264 Video"}};
    // The listed codes have gaps, and 5, 7, 11 and 26 lie inside them: a lookup that took the
    // nearest entry or counted positions would fail.
    expectListedTexts(PROGRAM_STREAM_TYPE, texts, "Unknown Stream Type", withFarValues({0, 5, 7, 11, 26, 28}));
    expectInverse(PROGRAM_STREAM_TYPE, texts);
    expectRejected(PROGRAM_STREAM_TYPE, {"Unknown Stream Type", "H.264 video"});
}

TEST(ValueNames, CamStatusAndTypeTexts) {
    const ValueTexts status = {{0, "Not Inserted"}, {1, "Initializing"}, {3, "Initialized"}, {7, "Ready"}};
    // The codes 0, 1, 3 and 7 are matched as whole numbers: 2, 4, 5 and 6 show "Unknown" and not
    // the text of a neighbour.
    expectListedTexts(CAM_STATUS, status, "Unknown", withFarValues({2, 4, 5, 6, 8}));
    expectInverse(CAM_STATUS, status);
    expectRejected(CAM_STATUS, {"Unknown", "ready"});

    const ValueTexts type = {{0, "CI"}, {1, "CI+"}};
    expectListedTexts(CAM_TYPE, type, "Unknown", withFarValues({2}));
    expectInverse(CAM_TYPE, type);
    expectRejected(CAM_TYPE, {"Unknown", "ci"});
}

TEST(ValueNames, CaProgramStatusReadsBackToTheFirstOfEachPair) {
    const ValueTexts texts = {{0, "No Program"}, {1, "No Program"}, {2, "Searching"}, {3, "Decoding"}, {4, "Decoding"}};
    expectListedTexts(CA_PROGRAM_STATUS, texts, "Unknown", withFarValues({5}));
    // Two texts each serve two values, and reading picks one: "No Program" gives 1, not 0, and
    // "Decoding" gives 3, not 4.
    expectInverse(CA_PROGRAM_STATUS, {{1, "No Program"}, {2, "Searching"}, {3, "Decoding"}});
    // The values 0 and 4 come back as 1 and 3, but with the same text, which is what has to hold
    // for them.
    expectRoundTrips(CA_PROGRAM_STATUS, texts);
    expectRejected(CA_PROGRAM_STATUS, {"Unknown", "decoding"});
}

TEST(ValueNames, MmiMessageTypeTexts) {
    const ValueTexts texts = {{1, "MMI Menu"}, {3, "MMI Enquiry"}};
    // The codes 1 and 3 are listed, and 2 between them must show the fallback.
    expectListedTexts(MMI_MESSAGE_TYPE, texts, "Unknown Message Type", withFarValues({0, 2, 4}));
    expectInverse(MMI_MESSAGE_TYPE, texts);
    expectRejected(MMI_MESSAGE_TYPE, {"Unknown Message Type", "MMI List"});
}

TEST(ValueNames, VprogramTypeAndIpRemapActionShowNothingForUnlistedValues) {
    const ValueTexts vprogram = {
        {0, "No Stream"}, {128, "Generic MPE"}, {129, "Generic PID"}, {130, "Video Stream"}, {131, "Data Stream"}};
    // Unlike the tables above, this one shows an empty text for an unlisted value. The empty text
    // is rejected on reading, so it does not turn into 0, "No Stream".
    expectListedTexts(VPROGRAM_TYPE, vprogram, "", withFarValues({1, 127, 132}));
    expectInverse(VPROGRAM_TYPE, vprogram);
    expectRejected(VPROGRAM_TYPE, {"", "video stream"});

    const ValueTexts remap = {{0, "No Rule"}, {1, "Normal"}, {2, "Forward"}, {3, "Discard"}};
    // The fallback is empty here too, and 0 has a text of its own, "No Rule", so the two stay
    // apart.
    expectListedTexts(IP_REMAP_ACTION, remap, "", withFarValues({4, 7}));
    expectInverse(IP_REMAP_ACTION, remap);
    expectRejected(IP_REMAP_ACTION, {"", "normal", "No Action"});
}

TEST(ValueNames, CaSystemIdNamesTheVendorByTheHighByte) {
    // The vendor comes from the bits above the low byte: 0x0B12 gives 0x0B, "Conax". 0 is an
    // exception, since 0x0001 has the same high byte but shows "Standardized". Unlisted vendors
    // show the number in small hex letters with at least four digits, so 0x0200 keeps its leading
    // zero, 0x12345 takes five digits and -1 is printed as unsigned.
    const ValueTexts texts = {
        {0, "No CA System"},       {0x0001, "Standardized"},  {0x00FF, "Standardized"},
        {0x0100, "Canal Plus"},    {0x01FF, "Canal Plus"},    {0x0500, "France Telecom"},
        {0x0600, "Irdeto"},        {0x06FF, "Irdeto"},        {0x0B00, "Conax"},
        {0x0B12, "Conax"},         {0x0D00, "Philips"},       {0x1700, "Beta Technik"},
        {0x17FF, "Beta Technik"},  {0x0200, "0x0200"},        {0x4A10, "0x4a10"},
        {0x1800, "0x1800"},        {0xFFFF, "0xffff"},        {0x12345, "0x12345"},
        {-1, "0xffffffff"},        {-256, "0xffffff00"},
    };
    // The shared helper does not fit, because it expects one fallback text and here each unlisted
    // value has its own.
    for (const auto& [value, text] : texts) {
        EXPECT_EQ(text, enumToString(CA_SYSTEM_ID, value)) << value;
    }
    // Reading gives the vendor's number with a low byte of 0, so 0x06FF shows "Irdeto" and comes
    // back as 0x0600.
    expectInverse(CA_SYSTEM_ID, {{0, "Standardized"},
                                 {0x0100, "Canal Plus"},
                                 {0x0500, "France Telecom"},
                                 {0x0600, "Irdeto"},
                                 {0x0B00, "Conax"},
                                 {0x0D00, "Philips"},
                                 {0x1700, "Beta Technik"}});
    // "Standardized" is left out because it reads back as 0, which shows as "No CA System".
    expectRoundTrips(CA_SYSTEM_ID, {{0x0100, "Canal Plus"}, {0x1700, "Beta Technik"}});
    expectRejected(CA_SYSTEM_ID, {"No CA System", "0x4a10", "conax"});
}

TEST(ValueNames, EveryOtherParameterHasNoValueTexts) {
    // The set holds plain int, so it can be searched with the loop counter below.
    std::set<int> withTexts(LISTED_PARAMETERS.begin(), LISTED_PARAMETERS.end());
    for (const TwoTexts& table : TWO_VALUED_TABLES) {
        withTexts.insert(table.p);
    }
    // 39 parameters with two texts and 15 others. One that stood in both lists would be counted
    // once and make the total fall short.
    ASSERT_EQ(54u, withTexts.size());
    // Starts at 1 because 0 is ALL_PARAMETERS, whose values are the parameter names.
    for (int p = 1; p < MAX_RECEIVER_PARAM; ++p) {
        if (withTexts.count(p)) {
            continue;
        }
        const ReceiverParameter parameter = static_cast<ReceiverParameter>(p);
        // 0, 1 and 2 would show a text if the parameter were wired to one of the small tables by
        // mistake, and -1 would reveal a fallback text.
        for (int value : {0, 1, 2, -1}) {
            EXPECT_EQ("", enumToString(parameter, value)) << parameterName(p) << " value " << value;
        }
        // Texts that other tables do accept, such as "Off" and "Enabled", must not be found
        // through a parameter without texts.
        expectRejected(parameter, {"", "0", "Off", "Enabled", "Unknown"});
    }
}

TEST(ValueNames, ParameterNumbersOutsideTheTablesGiveNothing) {
    // 255 is the top of the enum's range: enumerators up to 229 need 8 bits, so the cast stays
    // defined.
    for (ReceiverParameter p : {MAX_RECEIVER_PARAM, static_cast<ReceiverParameter>(255)}) {
        EXPECT_EQ("", enumToString(p, 0));
        // 229 has a name under ALL_PARAMETERS, so an empty text shows that a number out of range
        // does not fall back to the table of names.
        EXPECT_EQ("", enumToString(p, 229));
        EXPECT_EQ(-1, stringToEnum(p, "ALL_PARAMETERS"));
        EXPECT_EQ(-1, stringToEnum(p, "Off"));
    }
}
