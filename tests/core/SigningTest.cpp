// Expected digests come from witness/signing_witness.py (an SHA-1 of its own with the
// receivers' 16-bit length padding, checked against hashlib), witness/sha1_class_witness.py
// (hashlib) and FIPS 180-1.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "MessageRandom.h"
#include "Password.h"
#include "sha1.h"

namespace {

// Bytes count from 0 to 250 and start again. Since 251 is odd, the repeats do not line up with
// SHA-1's 64-byte blocks, so swapped or repeated blocks would change the digest.
std::vector<unsigned char> pattern(size_t n) {
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<unsigned char>(i % 251);
    }
    return bytes;
}

// Two lower-case digits a byte, high half first, so 0x5a gives "5a" and a 20-byte digest gives 40
// characters.
std::string hex(const unsigned char* bytes, size_t n) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 15];
    }
    return text;
}

// Meant for texts of at least one byte: SHA1 answers 1 for length 0 and leaves the digest
// unwritten, which would fail the expectation here.
std::string sha1Hex(const std::vector<unsigned char>& text) {
    unsigned char digest[20];
    EXPECT_EQ(0, SHA1(digest, text.data(), static_cast<int>(text.size())));
    return hex(digest, sizeof digest);
}

std::vector<unsigned char> bytesOf(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(Sha1Test, AgreesWithStandardSha1BelowTheLengthLimit) {
    struct Case {
        std::vector<unsigned char> text;
        const char* digest;
    };
    // The padding needs one marker byte and eight length bytes. 55 + 9 is exactly 64 and fits one
    // block, 56 needs a second, and 64 puts the whole padding in a block of its own. 1000 bytes
    // are 8000 bits, which still fit in 16 bits.
    const std::vector<Case> cases = {
        {bytesOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // FIPS 180-1's two-block example, 56 bytes: the length no longer fits the first block.
        {bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {pattern(55), "8ae2d46729cfe68ff927af5eec9c7d1b66d65ac2"},
        {pattern(56), "636e2ec698dac903498e648bd2f3af641d3c88cb"},
        {pattern(64), "c6138d514ffa2135bfce0ed0b8fac65669917ec7"},
        {pattern(1000), "c9c960a0b925474fab83942cc27d504fc24ac37b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(sha1Hex(c.text), c.digest);
    }
}

TEST(Sha1Test, KeepsOnlySixteenBitsOfTheLength) {
    // Standard SHA-1 of this input is af99e56a73bb60c07a7f7154be3381d665673e75.
    EXPECT_EQ(sha1Hex(pattern(8192)), "39acdde1b3da5cd5b006da3c50e3630b5e191654");
}

TEST(Sha1Test, EmptyOrNegativeLengthLeavesTheDigest) {
    unsigned char digest[20];
    // The filler makes a single written byte visible; both calls must answer 1 and leave all
    // twenty bytes alone.
    memset(digest, 0x5a, sizeof digest);
    const unsigned char text[] = "x";
    EXPECT_EQ(1, SHA1(digest, text, 0));
    EXPECT_EQ(1, SHA1(digest, text, -4));
    for (unsigned char byte : digest) {
        EXPECT_EQ(byte, 0x5a);
    }
}

// Shared by the tests that need a credentials record with a known MAC and password.
class SigningTest : public testing::Test {
protected:
    // MAC 02-47-19-01-02-03; the password field is zero-padded as a login leaves it.
    static pstruct credentials(const char* password) {
        pstruct p;
        // Clears padding bytes as well, which matters because some tests compare whole records
        // with memcmp.
        memset(&p, 0, sizeof p);
        const unsigned char mac[6] = {0x02, 0x47, 0x19, 0x01, 0x02, 0x03};
        memcpy(p.macaddress, mac, sizeof mac);
        // strnlen stops at the field size, so a password that fills the field is copied without a
        // terminator and a longer one is cut.
        memcpy(p.password, password, strnlen(password, sizeof p.password));
        return p;
    }
    // The preset words outlive a test, so leftovers are dropped here; otherwise the next test
    // would draw them instead of generated ones.
    void TearDown() override { setMessageRandomSequence({}); }
};

TEST_F(SigningTest, DerivekeyChainsMacAndPassword) {
    struct Case {
        const char* password;
        const char* key;
        const char* lastDigest;
    };
    const Case cases[] = {
        {"secret", "4eb2f22ff098f2c48df8e40652deaf201dcf0062", "2031842be1dc3f53f95e84e086be598d52a12ccb"},
        {"abcdefgh", "18e35fc2765fc93631c03b1d12d46ba283e97d26", "a4b78cfcc0c7f531645a56ffa7acd44e72fe6704"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        pstruct p = credentials(c.password);
        derivekey(&p);
        EXPECT_EQ(hex(p.key, sizeof p.key), c.key);
        // The digest field is left holding the last link of the chain, so any signature stored
        // there earlier is overwritten by derivekey.
        EXPECT_EQ(hex(p.digest, sizeof p.digest), c.lastDigest);
    }
}

TEST_F(SigningTest, ShortPasswordIsSignedWithItsZeroPadding) {
    pstruct padded = credentials("secret");
    pstruct junkAfterPassword = credentials("secret");
    // As a C string this is still "secret", ended by the zero at index 6. The key differs all the
    // same, because the whole field is hashed and not just the text, so a login must clear the
    // rest of the field.
    junkAfterPassword.password[7] = 'x';
    derivekey(&padded);
    derivekey(&junkAfterPassword);
    EXPECT_NE(hex(padded.key, 20), hex(junkAfterPassword.key, 20));
}

TEST_F(SigningTest, DigitalsignatureMatchesTheModel) {
    struct Case {
        const char* password;
        std::vector<unsigned char> text;
        const char* signature;
    };
    const std::vector<Case> cases = {
        {"secret", {0x00, 0x02, 0x12, 0x34}, "74b1b4a5adf4c7eb247f51773d57dfc88884f557"},
        {"abcdefgh", pattern(644), "983a4d6276413e8187e4622ab2798165cd54fdb0"},
        {"abcdefgh", pattern(MAX_SIGNED_BYTES), "a996c978390d5e4926027cfbde86c47e66670b39"},
        {"secret", {}, "c31e86a1566a8c0f6bd3ae21c91f80c3177944e7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + ", " + std::to_string(c.text.size()) + " bytes");
        // The record holds just MAC and password here: digitalsignature can be called without a
        // derivekey call before it.
        pstruct p = credentials(c.password);
        // An empty text is accepted and gets a signature, although SHA1 itself refuses length 0.
        // MAX_SIGNED_BYTES is the longest text that passes.
        EXPECT_EQ(0, digitalsignature(&p, c.text.data(), static_cast<int>(c.text.size())));
        EXPECT_EQ(hex(p.digest, sizeof p.digest), c.signature);
    }
}

TEST_F(SigningTest, DigitalsignatureRefusesLengthsOutsideItsWorkArea) {
    // The buffer is as long as the longest length tried, so the refusal comes from the limit and
    // the test itself does not read past the end.
    std::vector<unsigned char> text = pattern(MAX_SIGNED_BYTES + 64);
    for (int len : {MAX_SIGNED_BYTES + 1, MAX_SIGNED_BYTES + 64, -1}) {
        SCOPED_TRACE(len);
        pstruct p = credentials("secret");
        memset(p.digest, 0x77, sizeof p.digest);
        // A copy of the whole record shows that a refused call changes neither the digest nor the
        // key.
        pstruct before = p;
        EXPECT_EQ(-1, digitalsignature(&p, text.data(), len));
        EXPECT_EQ(0, memcmp(&p, &before, sizeof p));
    }
}

TEST_F(SigningTest, SignMessageWritesRandomLowByteFirstThenTheSignature) {
    // A reset message's four command bytes, signed under two Random words one apart.
    const std::vector<std::vector<unsigned char>> expected = {
        {0x52, 0x53, 0x45, 0x54, 0x34, 0x12, 0xf1, 0x6e, 0x09, 0xba, 0x5b, 0x57, 0x6f,
         0x38, 0x27, 0x55, 0x7f, 0xd8, 0x81, 0xcd, 0x3a, 0xa9, 0x24, 0xfb, 0xe0, 0x7a},
        {0x52, 0x53, 0x45, 0x54, 0x35, 0x12, 0xde, 0xfc, 0xb7, 0x7e, 0x53, 0x30, 0x4a,
         0x28, 0xca, 0xae, 0x4f, 0x03, 0x6f, 0xbc, 0x6b, 0xa6, 0x94, 0x10, 0xf9, 0x44},
    };
    // 0x1234 appears in the message as 34 12, low byte first. The second word differs by one, yet
    // the signature after it is entirely different.
    setMessageRandomSequence({0x1234, 0x1235});
    pstruct p = credentials("secret");
    for (const std::vector<unsigned char>& want : expected) {
        // Each expected message has 26 bytes: 4 of command, 2 of random word and 20 of signature.
        // The extra byte at the end is a guard that must survive the call.
        unsigned char message[4 + SIGNATURE_TAIL_SIZE + 1] = {0x52, 0x53, 0x45, 0x54};
        message[sizeof message - 1] = 0xee;
        // The answer is the length of the whole signed message, not of the added tail.
        EXPECT_EQ(4 + SIGNATURE_TAIL_SIZE, signMessage(&p, message, 4));
        EXPECT_EQ(std::vector<unsigned char>(message, message + 4 + SIGNATURE_TAIL_SIZE), want);
        EXPECT_EQ(message[sizeof message - 1], 0xee);
    }
}

TEST_F(SigningTest, SignMessageRefusesAMessageTooLongToSign) {
    std::vector<unsigned char> message(MAX_SIGNED_BYTES + SIGNATURE_TAIL_SIZE, 0x11);
    pstruct p = credentials("secret");
    // The two random bytes are signed along with the message, so MAX_SIGNED_BYTES - 1 comes to one
    // byte too many, while MAX_SIGNED_BYTES - 2 just fits.
    EXPECT_EQ(-1, signMessage(&p, message.data(), MAX_SIGNED_BYTES - 1));
    // The refusal must come before the random word is written into the caller's buffer.
    EXPECT_EQ(message, std::vector<unsigned char>(message.size(), 0x11));
    EXPECT_EQ(MAX_SIGNED_BYTES + SIGNATURE_TAIL_SIZE - 2, signMessage(&p, message.data(), MAX_SIGNED_BYTES - 2));
}

// Seeding once per process: messages signed within the same second still carry different words.
TEST_F(SigningTest, MessagesOfOneSecondDrawDifferentRandomWords) {
    pstruct p = credentials("secret");
    std::set<uint16_t> words;
    for (int i = 0; i < 8; ++i) {
        unsigned char message[2 + SIGNATURE_TAIL_SIZE] = {};
        signMessage(&p, message, 2);
        // Puts the word together again from its low byte at index 2 and its high byte at index 3.
        words.insert(static_cast<uint16_t>(message[2] | message[3] << 8));
    }
    // A generator may repeat a word, so eight different ones are not required; two different ones
    // are enough to show that it is not seeded anew for each message.
    EXPECT_GT(words.size(), 1u);
}

TEST_F(SigningTest, PresetRandomWordsAreUsedInOrderThenTheGenerator) {
    setMessageRandomSequence({7, 0xffff});
    EXPECT_EQ(messageRandom(), 7);
    // 0xffff checks that the top value of the 16-bit range passes through unchanged.
    EXPECT_EQ(messageRandom(), 0xffff);
    std::set<uint16_t> drawn;
    for (int i = 0; i < 8; ++i) {
        drawn.insert(messageRandom());
    }
    // With both preset words used up, the later draws must come from the generator and not repeat
    // the last preset word.
    EXPECT_GT(drawn.size(), 1u);
}

TEST_F(SigningTest, WipeCredentialsClearsTheWholeRecord) {
    pstruct p = credentials("secret");
    // Fills key and digest first, so the test covers derived secrets as well as the MAC and the
    // password.
    derivekey(&p);
    wipeCredentials(&p);
    const pstruct zero = {};
    EXPECT_EQ(0, memcmp(&p, &zero, sizeof p));
}

// The input of sha1_class_witness.py.
std::vector<unsigned char> witnessPattern(size_t n) {
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps the low eight bits: index 36 gives 253 and index 37 gives 260 - 256 = 4.
        // The formula has to stay the same as in the script, or the digests below no longer apply.
        bytes[i] = static_cast<unsigned char>(7 * i + 1);
    }
    return bytes;
}

// The lengths around the block's length field and its end, where the padding takes one block
// or two.
TEST(Sha1ClassTest, AgreesWithHashlibAndWithTheDigestFunction) {
    // 119 and 120 are 64 + 55 and 64 + 56, the same padding boundary as 55 and 56 but one block
    // later.
    const struct {
        size_t length;
        const char* digest;
    } cases[] = {
        {3, "29c4bb974bf7a401e2e225f0f9d7ab5e498cc742"},   {55, "04bb34aef4880b625e6b1564a014abd25fc02bfe"},
        {56, "83b9fcb6d3e3b20f376ab989a1b6353bcc6c0f44"},  {63, "ab15090e8dbe512f3733350f9623ab11f9b5165b"},
        {64, "54305ee7e4c7bc5a96afc6d1994fc52d9bcb665f"},  {119, "6839d6c27f22ed884ac43ae6bd3bfcee9e04b938"},
        {120, "8c40517a14ab8b78fd4b8958f4e31254a34c3fb0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<unsigned char> text = witnessPattern(c.length);
        sha1 hash;
        ASSERT_EQ(hash.SHA1(text.data(), static_cast<int>(text.size())), 0);
        EXPECT_EQ(hex(hash.digest, sizeof hash.digest), c.digest);

        unsigned char digest[20];
        // The same text goes through the free function as well; both must give the same digest at
        // these lengths.
        ASSERT_EQ(SHA1(digest, text.data(), static_cast<int>(text.size())), 0);
        EXPECT_EQ(hex(digest, sizeof digest), c.digest);
    }
}

TEST(Sha1ClassTest, AnEmptyInputAnswersOneAndKeepsTheLastDigest) {
    sha1 hash;
    const std::vector<unsigned char> text = witnessPattern(3);
    ASSERT_EQ(hash.SHA1(text.data(), 3), 0);
    // The answer 1 is the sole sign that nothing was hashed: the digest still belongs to the
    // earlier text, so a caller has to check the result before using it.
    EXPECT_EQ(hash.SHA1(text.data(), 0), 1);
    EXPECT_EQ(hex(hash.digest, sizeof hash.digest), "29c4bb974bf7a401e2e225f0f9d7ab5e498cc742");
}

}  // namespace
