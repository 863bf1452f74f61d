// Expected ciphertexts come from witness/keycrypt_witness.py, a TEA written from its published
// description; the all-zero vector is the published one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Keycrypt.h"
#include "ReceiverSecrets.h"
#include "support/RecordingReport.h"
#include "support/SecretsEnvironment.h"
#include "WireFormat.h"

namespace {

// Checks a block cipher, and the encryption of a whole key table with it, against known
// ciphertexts written in hex. Hex texts become bytes through fromHex, two digits to a byte. Both
// encrypt and encryptCSAkeys work in place, so each test compares the buffer it handed over. The
// table tests share a fixture that fills a table of 16-bit words, five to a key, and keeps a copy
// of it, so that whatever a call must leave alone can be compared word for word.
std::vector<unsigned char> fromHex(const std::string& text) {
    std::vector<unsigned char> bytes(text.size() / 2);
    EXPECT_TRUE(parseHexBytes(text, bytes.data(), bytes.size()));
    return bytes;
}

TEST(TeaTest, EnciphersOneBlockBigEndian) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"00000000000000000000000000000000", "0000000000000000", "41ea3a0a94baa940"},
        {"000102030405060708090a0b0c0d0e0f", "0123456789abcdef", "14f0c75d2bebd98d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<unsigned char> key = fromHex(c.key);
        std::vector<unsigned char> block = fromHex(c.plain);
        // The cipher replaces the plain bytes in the same vector, so the plain text is gone after
        // this call.
        encrypt(key.data(), block.data());
        EXPECT_EQ(block, fromHex(c.cipher));
    }
}

// A fixed-key table with guard words behind it; its bytes are i % 251 in memory order.
class CsaKeysTest : public testing::Test {
protected:
    static constexpr int KEYS = 64;
    // Ten bytes to a key: 64 keys take 640 bytes, which is 80 blocks of 8.
    static constexpr int TABLE_BYTES = KEYS * 10;
    static constexpr int GUARD_WORDS = 8;
    static constexpr uint16_t GUARD = 0xa55a;

    // Every word starts as GUARD and the loop then overwrites the first 640 bytes, so just the
    // last 8 words still hold it. The copy must be taken after the loop, since other tests compare
    // the whole table with it, guard words included.
    CsaKeysTest() : table(KEYS * 5 + GUARD_WORDS, GUARD) {
        unsigned char* bytes = tableBytes();
        for (int i = 0; i < TABLE_BYTES; ++i) {
            // The period 251 shares no factor with the block size 8, so the 80 plain blocks all
            // differ. With a period of 256 they would repeat after 32 blocks, and two swapped
            // blocks could go unseen.
            bytes[i] = static_cast<unsigned char>(i % 251);
        }
        original = table;
    }
    unsigned char* tableBytes() { return reinterpret_cast<unsigned char*>(table.data()); }
    // Offsets count bytes, not words, and the end is exclusive: the first 4 keys are bytes 0 to 40
    // but words 0 to 20.
    std::vector<unsigned char> bytes(int from, int to) {
        return std::vector<unsigned char>(tableBytes() + from, tableBytes() + to);
    }

    SecretsEnvironment env;
    std::vector<uint16_t> table;
    std::vector<uint16_t> original;
};

TEST_F(CsaKeysTest, EnciphersSixtyFourKeysAsEightyBlocksUnderSteppedKeys) {
    const std::string expected =
        "db357cbe7d73228210c594009b1cc25190562a40d6effbb010f2bfc596810f48"
        "123c5790bcf82687e007ceae7b00b98d03cd1ae350f2a50abedae1da39d68fc3"
        "c985f678207060dbec11880565543e7f57778ea760aedac48bd2d30d299702e3"
        "f71c5e3e94ad4c5128dd674fcf95660311475ace6b4f45bc2a0cfc09b3f3a6af"
        "3cb9724304d6414c1ee8bff78e862ade1c4df3cbf8711409ed86f011eef3c928"
        "b99952b424431d0ae373c52cbe30249fb7c038634ea539a56a0aaeea4649122c"
        "fbd3ddc0e997895353bc45c7c1fb2dea669f497fe926856287202c26ae2ea0b3"
        "67b3f0d2a203e1347a082821c8e6c12c55f4d0093303f42ca39fbc424c6f5452"
        "0af196e0d1c8b81c6e2c85e6dec960a338a749fac08ed8ffca4211b4358aa20e"
        "6c07dbdf9bd0aae77ac6b1e8749bff98557e859c0b1bb8e8ec8b05b73ffa3923"
        "6f3e991091d175b40c67dad27ead2c2bedd2f6ac5012227eab104f5888ae4ba0"
        "36e42d536f3b324050c1c608d74137fcb9c2b355f82a5fa935205016cd2cf4ba"
        "3f05f88dfdef224767b47ca3c9d239062bac27074931fc61166af23cc2ccb3cf"
        "5072a8b4e23f324865798eb23c8651cbe386ef077333ef1b05dc0beeacac5e8c"
        "a9e4b03a14603930a71bd40aa3f7124ea8cd96eda1e8887b0d0afae7075e064c"
        "61fa668a5628d3293735535c1111b4f830d209db21a638a7174a9d1dc74a8947"
        "4d3f7b4c8f3f9d1635f596d87072f1351635be35fa344ebb792e326e2820448e"
        "7954626d58e2e674fbe94e695e7fb8356a7ce599b055334c69a13afff3b82705"
        "374874063566befaff61592264f75f26be52f02f469f4385d5ca29cae28c9296"
        "1d49e622175fe9a09e12e11c2fb5b21375b96ad211cb28bca5a3ccb82f457dab";
    ASSERT_TRUE(encryptCSAkeys(table.data(), KEYS));
    EXPECT_EQ(bytes(0, TABLE_BYTES), fromHex(expected));
    // A write past the last key would land in these words.
    EXPECT_EQ(std::vector<uint16_t>(table.begin() + KEYS * 5, table.end()),
              std::vector<uint16_t>(GUARD_WORDS, GUARD));
}

TEST_F(CsaKeysTest, OverriddenKeyAndStepAreUsed) {
    env.set(ReceiverSecrets::TRANSPORT_KEY_VARIABLE, "00112233445566778899aabbccddeeff");
    env.set(ReceiverSecrets::KEY_STEP_VARIABLE, "01000001");
    // Only 4 of the 64 keys are handed over, 40 bytes or 5 blocks. Everything from word 20 on, the
    // other 60 keys and the guard, must stay as it was.
    ASSERT_TRUE(encryptCSAkeys(table.data(), 4));
    EXPECT_EQ(bytes(0, 40), fromHex("cb4a756a44049ba9de785751852cfe677e1dc8fb66472a4e20305de3eeb3ec4bc9c0190d4b0626fe"));
    EXPECT_EQ(std::vector<uint16_t>(table.begin() + 20, table.end()),
              std::vector<uint16_t>(original.begin() + 20, original.end()));
}

TEST_F(CsaKeysTest, RefusesKeyCountsThatDoNotFillWholeBlocks) {
    // Keys of 10 bytes fill whole 8-byte blocks only in multiples of four: 63 keys are 630 bytes,
    // 78 blocks and 6 bytes over. Minus four is such a multiple, but is refused as negative.
    for (int numKeys : {1, 3, 63, -4}) {
        SCOPED_TRACE(numKeys);
        EXPECT_FALSE(encryptCSAkeys(table.data(), numKeys));
        EXPECT_EQ(table, original);
    }
    // No keys at all is a success that changes nothing, not a refusal.
    EXPECT_TRUE(encryptCSAkeys(table.data(), 0));
    EXPECT_EQ(table, original);
}

TEST_F(CsaKeysTest, MalformedTransportSettingsLeaveTheTableUntouched) {
    const char* variables[] = {ReceiverSecrets::TRANSPORT_KEY_VARIABLE, ReceiverSecrets::KEY_STEP_VARIABLE};
    for (const char* variable : variables) {
        SCOPED_TRACE(variable);
        SecretsEnvironment scoped;
        scoped.set(variable, "zz");
        // The report is never passed to the call, so it has to exist before it to receive the
        // event.
        RecordingReport report;
        // 64 is a count the other test has accepted, so the refusal here comes from the setting.
        EXPECT_FALSE(encryptCSAkeys(table.data(), KEYS));
        // Fatal on failure, because the next line reads the first event.
        ASSERT_EQ(report.events.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the event begins with the text. The words after the variable's name are left open.
        EXPECT_EQ(report.events[0].rfind("settingRefused " + std::string(variable) + " ", 0), 0u);
        EXPECT_EQ(table, original);
    }
}

}  // namespace
