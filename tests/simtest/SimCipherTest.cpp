/*
 * Checks the simulator's own decryption and the test signer against fixed witness values, and the
 * decryption also against the library's encrypt(), so that the two sides are not merely consistent
 * with themselves. The ciphers work in place, so each test hands them a copy.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Keycrypt.h"
#include "SimCipher.h"
#include "SimTestConfig.h"
#include "SimWitness.h"

TEST(SimCipherTest, DecryptsPublishedAndWitnessBlocks) {
    std::vector<uint8_t> zero = witness::TEA_ZERO_CIPHER;
    teaDecrypt(SimTransportKey{}, zero.data());
    EXPECT_EQ(zero, std::vector<uint8_t>(8, 0));

    std::vector<uint8_t> block = witness::TEA_TEST_CIPHER;
    teaDecrypt(TEST_TRANSPORT_KEY, block.data());
    EXPECT_EQ(block, fromHex("0123456789abcdef"));
}

TEST(SimCipherTest, UndoesTheLibraryCipher) {
    std::vector<uint8_t> block = fromHex("fedcba9876543210");
    encrypt(TEST_TRANSPORT_KEY.data(), block.data());
    EXPECT_NE(block, fromHex("fedcba9876543210"));
    teaDecrypt(TEST_TRANSPORT_KEY, block.data());
    EXPECT_EQ(block, fromHex("fedcba9876543210"));
}

TEST(SimCipherTest, SteppedBlocksEachUseTheirOwnKey) {
    std::vector<uint8_t> data = witness::STEPPED_CIPHER;
    // Three blocks of 8 bytes make the 24 expected values; a step wrongly applied between blocks
    // would spoil the later ones.
    decipherSteppedBlocks(TEST_TRANSPORT_KEY, TEST_KEY_STEP, data.data(), 3);
    std::vector<uint8_t> expected;
    for (uint8_t i = 0; i < 24; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(data, expected);
}

TEST(SimCipherTest, TestSignerMatchesTheWitness) {
    std::vector<uint8_t> request = signedRequest(248, 1);
    // The signature fills the last 20 of 248 bytes, from 228; these two bytes stand just before
    // it.
    EXPECT_EQ(std::vector<uint8_t>(request.begin() + 226, request.begin() + 228), (std::vector<uint8_t>{0x34, 0x12}));
    EXPECT_EQ(std::vector<uint8_t>(request.begin() + 228, request.end()), witness::PID_READ_SIGNATURE);
}
