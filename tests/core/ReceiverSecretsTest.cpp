/*
 * Checks the getters that supply keys, codes and tokens from built-in defaults or from overrides
 * in named variables written as hexadecimal digits. A getter returns true and fills its output, or
 * returns false, leaves the output alone and sends one event to the report in place. The tests set
 * variables through SecretsEnvironment, call the getters and compare output and events. Variables
 * are read anew on each call, so a test can change one between two calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ReceiverSecrets.h"
#include "support/RecordingReport.h"
#include "support/SecretsEnvironment.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The getters take no report argument; they reach this one because it exists while the test runs.
class ReceiverSecretsTest : public testing::Test {
protected:
    SecretsEnvironment env;
    RecordingReport report;

    // The events reported since the last call.
    std::vector<std::string> reported() {
        // Swapping with an empty vector hands over the events and clears the report, so each check
        // sees just what happened since the one before.
        std::vector<std::string> events;
        events.swap(report.events);
        return events;
    }
};

using Events = std::vector<std::string>;

// These values are pinned here in full, so a change to a default must be made in both places.
// Falling back to a default is no refusal and reports nothing.
TEST_F(ReceiverSecretsTest, DefaultsAreTheDocumentedValues) {
    const unsigned char expectedKey[TRANSPORT_KEY_SIZE] = {0x5d, 0x0f, 0x3a, 0x7c, 0x91, 0xe2, 0xb4, 0x68,
                                                           0xc3, 0xa0, 0x5e, 0x17, 0xf8, 0x4b, 0x2d, 0x69};
    const unsigned char expectedWord[RESET_WORD_SIZE] = {0x52, 0x53, 0x45, 0x54};
    unsigned char key[TRANSPORT_KEY_SIZE];
    unsigned char word[RESET_WORD_SIZE];
    uint32_t step = 0;

    ASSERT_TRUE(ReceiverSecrets::transportKey(key));
    ASSERT_TRUE(ReceiverSecrets::keyStep(step));
    ASSERT_TRUE(ReceiverSecrets::resetWord(word));
    EXPECT_EQ(reported(), Events{});

    EXPECT_EQ(0, memcmp(key, expectedKey, sizeof key));
    EXPECT_EQ(step, 0x7f4a7c15u);
    EXPECT_EQ(0, memcmp(word, expectedWord, sizeof word));
}

// Each pair of digits becomes one byte, in the order of the text. The key step is instead one
// 32-bit number with its highest digit first, so the expected value does not depend on the byte
// order of the machine.
TEST_F(ReceiverSecretsTest, ValidOverridesAreTakenInEitherCase) {
    env.set(ReceiverSecrets::TRANSPORT_KEY_VARIABLE, "00112233445566778899AABBCCDDeeff");
    env.set(ReceiverSecrets::KEY_STEP_VARIABLE, "DEADbeef");
    env.set(ReceiverSecrets::RESET_WORD_VARIABLE, "0a0B0c0D");
    const unsigned char expectedKey[TRANSPORT_KEY_SIZE] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                           0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const unsigned char expectedWord[RESET_WORD_SIZE] = {0x0a, 0x0b, 0x0c, 0x0d};
    unsigned char key[TRANSPORT_KEY_SIZE];
    unsigned char word[RESET_WORD_SIZE];
    uint32_t step = 0;

    ASSERT_TRUE(ReceiverSecrets::transportKey(key));
    ASSERT_TRUE(ReceiverSecrets::keyStep(step));
    ASSERT_TRUE(ReceiverSecrets::resetWord(word));
    EXPECT_EQ(0, memcmp(key, expectedKey, sizeof key));
    EXPECT_EQ(step, 0xdeadbeefu);
    EXPECT_EQ(0, memcmp(word, expectedWord, sizeof word));
}

// Each malformed value fails the getter, is reported with its variable and the digits it must
// have (the report has no room for the value), and leaves the output as it was rather than
// filling in the default.
TEST_F(ReceiverSecretsTest, MalformedOverridesFailWithAMessage) {
    // The wrong lengths here include 16 and 34 digits. The last three entries have exactly 32
    // characters and fail on their content instead: an "x", a leading blank and a final "g". A
    // check of the length alone would let them through.
    const std::vector<std::string> malformed = {
        "",  "0011223344556677", "00112233445566778899aabbccddeeff00", "0x112233445566778899aabbccddeeff",
        " 0112233445566778899aabbccddeeff", "00112233445566778899aabbccddeefg",
    };
    for (const std::string& value : malformed) {
        SCOPED_TRACE("transport key \"" + value + "\"");
        env.set(ReceiverSecrets::TRANSPORT_KEY_VARIABLE, value);
        unsigned char key[TRANSPORT_KEY_SIZE];
        // A known pattern shows any write, even of the first few bytes before a bad digit is met.
        // The final "g" is the case that needs it: 31 good digits come before it.
        memset(key, 0xa5, sizeof key);
        EXPECT_FALSE(ReceiverSecrets::transportKey(key));
        // The number is the count of digits wanted, two for each of the 16 key bytes.
        EXPECT_EQ(reported(), Events{"settingRefused TAVI_TRANSPORT_KEY 32"});
        for (unsigned char byte : key) {
            EXPECT_EQ(byte, 0xa5);
        }
    }

    // Both settings take eight digits, so one list serves both. "-1234567" and "1234567z" have
    // eight characters, yet a lenient number parser would accept the sign or stop at the "z".
    for (const std::string& value : std::vector<std::string>{"1234567", "123456789", "-1234567", "1234567z"}) {
        SCOPED_TRACE("key step \"" + value + "\"");
        env.set(ReceiverSecrets::KEY_STEP_VARIABLE, value);
        uint32_t step = 7;
        EXPECT_FALSE(ReceiverSecrets::keyStep(step));
        EXPECT_EQ(reported(), Events{"settingRefused TAVI_KEY_STEP 8"});
        EXPECT_EQ(step, 7u);

        // The key step trace above is still in scope, so a failure from here on prints both
        // traces.
        SCOPED_TRACE("reset word \"" + value + "\"");
        env.set(ReceiverSecrets::RESET_WORD_VARIABLE, value);
        // The first and last bytes are checked below, to show that neither end was written.
        unsigned char word[RESET_WORD_SIZE] = {1, 2, 3, 4};
        EXPECT_FALSE(ReceiverSecrets::resetWord(word));
        EXPECT_EQ(reported(), Events{"settingRefused TAVI_RESET_WORD 8"});
        EXPECT_EQ(word[0], 1);
        EXPECT_EQ(word[3], 4);
    }
}

TEST_F(ReceiverSecretsTest, TheDownloadTokenIsNineBytesWithADefaultAndAnOverride) {
    unsigned char token[DOWNLOAD_TOKEN_SIZE];
    ASSERT_TRUE(ReceiverSecrets::downloadToken(token));
    // The token has no terminating zero, so its size must be passed to build the string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(token), sizeof token), "TVDLMODE1");

    env.set(ReceiverSecrets::DOWNLOAD_TOKEN_VARIABLE, "00112233445566778F");
    ASSERT_TRUE(ReceiverSecrets::downloadToken(token));
    EXPECT_EQ(token[0], 0x00);
    EXPECT_EQ(token[8], 0x8f);

    // Nine bytes need 18 digits: 16 and 20 are refused. So is the default written as plain text,
    // since an override is always read as hexadecimal digits.
    for (const std::string& value : std::vector<std::string>{"", "0011223344556677", "00112233445566778899", "TVDLMODE1"}) {
        SCOPED_TRACE("download token \"" + value + "\"");
        env.set(ReceiverSecrets::DOWNLOAD_TOKEN_VARIABLE, value);
        // Filled again in each round, so that a write in one round cannot hide behind the one
        // before.
        memset(token, 0xa5, sizeof token);
        EXPECT_FALSE(ReceiverSecrets::downloadToken(token));
        EXPECT_EQ(reported(), Events{"settingRefused TAVI_DOWNLOAD_TOKEN 18"});
        EXPECT_EQ(token[0], 0xa5);
    }
}

TEST_F(ReceiverSecretsTest, OneMalformedSettingLeavesTheOthersUsable) {
    // Eight characters, the right length, so it is the digits that are refused.
    env.set(ReceiverSecrets::KEY_STEP_VARIABLE, "not-hex!");
    unsigned char key[TRANSPORT_KEY_SIZE];
    unsigned char word[RESET_WORD_SIZE];
    uint32_t step = 0;
    EXPECT_TRUE(ReceiverSecrets::transportKey(key));
    EXPECT_TRUE(ReceiverSecrets::resetWord(word));
    EXPECT_FALSE(ReceiverSecrets::keyStep(step));
    EXPECT_EQ(reported(), Events{"settingRefused TAVI_KEY_STEP 8"});
}

// Only a read that found a malformed value is reported, once per read, whichever value it was.
TEST_F(ReceiverSecretsTest, EachMalformedReadIsReportedOnce) {
    unsigned char key[TRANSPORT_KEY_SIZE];
    unsigned char code[FACTORY_RESET_CODE_SIZE];
    uint32_t step = 0;
    // A valid override and a setting left at its default are both read first, to show that neither
    // is reported.
    env.set(ReceiverSecrets::TRANSPORT_KEY_VARIABLE, "00112233445566778899aabbccddeeff");
    EXPECT_TRUE(ReceiverSecrets::transportKey(key));
    EXPECT_TRUE(ReceiverSecrets::keyStep(step));
    EXPECT_EQ(reported(), Events{});

    env.set(ReceiverSecrets::KEY_STEP_VARIABLE, "");
    env.set(ReceiverSecrets::FACTORY_RESET_CODE_VARIABLE, "FACT");
    EXPECT_FALSE(ReceiverSecrets::keyStep(step));
    // The same bad value is read a second time on purpose: a refusal is not remembered, so it
    // yields a second event.
    EXPECT_FALSE(ReceiverSecrets::keyStep(step));
    EXPECT_FALSE(ReceiverSecrets::factoryResetCode(code));
    // Events come in the order of the reads.
    EXPECT_EQ(reported(), (Events{"settingRefused TAVI_KEY_STEP 8", "settingRefused TAVI_KEY_STEP 8",
                                  "settingRefused TAVI_FACTORY_RESET_CODE 8"}));
}

// The library leaves standard error to the program: a refusal with no report put in place
// still fails the getter, and writes nothing.
TEST(ReceiverSecretsUnreported, AMalformedValueWithoutAReportPrintsNothing) {
    // A plain TEST without the fixture, so no RecordingReport exists here.
    SecretsEnvironment env;
    env.set(ReceiverSecrets::RESET_WORD_VARIABLE, "RSET");
    unsigned char word[RESET_WORD_SIZE];
    // The capture must start before the call and lasts until GetCapturedStderr, which returns what
    // was written in between.
    CaptureStderr();
    EXPECT_FALSE(ReceiverSecrets::resetWord(word));
    EXPECT_EQ(GetCapturedStderr(), "");
}

}  // namespace
