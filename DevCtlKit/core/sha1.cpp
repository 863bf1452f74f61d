/*
 * Computes a SHA-1 digest by running each 64-byte block of the input, then the padded rest,
 * through one compression step. The class method loads the initial words, processes the blocks in
 * M and writes Hash out as the big-endian digest. The free function does this with a temporary
 * object, which it wipes before returning. An object used directly keeps its state until wipe() is
 * called.
 */
#include "sha1.h"

#include <cstring>

#include "WireFormat.h"

namespace {

const int BLOCK_SIZE = 64;
const int LENGTH_FIELD_OFFSET = 56;
const uint32_t INITIAL_HASH[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

uint32_t rotateLeft(uint32_t value, int bits) {
    // bits must be 1 to 31: a shift by 32 is undefined.
    return (value << bits) | (value >> (32 - bits));
}

void compress(uint32_t state[5], const unsigned char* block) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        w[t] = get32(block + 4 * t);
    }
    // Each later word mixes four earlier ones, so the schedule must be filled in rising order.
    for (int t = 16; t < 80; ++t) {
        w[t] = rotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        // Computed before the shuffle below, which overwrites e and then moves each word down one
        // place.
        uint32_t temp = rotateLeft(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    }
    // Added to the old state, not stored over it, so that each block's result depends on the
    // blocks before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    // The schedule holds the block's words: a password or a signing key in clear.
    explicit_bzero(w, sizeof w);
}

}  // namespace

int SHA1(unsigned char* digest, const unsigned char* text, int len) {
    sha1 hash;
    int result = hash.SHA1(text, len);
    if (result == 0) {
        memcpy(digest, hash.digest, sizeof hash.digest);
    }
    // Signing keys pass through here.
    hash.wipe();
    return result;
}

void sha1::wipe() {
    explicit_bzero(Hash, sizeof Hash);
    explicit_bzero(M, sizeof M);
    explicit_bzero(digest, sizeof digest);
}

int sha1::SHA1(const unsigned char* bytes, int len) {
    if (len <= 0) {
        return 1;
    }
    memcpy(Hash, INITIAL_HASH, sizeof Hash);
    SHA1ProcessMessageBlocks(bytes, len);
    for (int i = 0; i < 5; ++i) {
        put32(digest + 4 * i, Hash[i]);
    }
    return 0;
}

void sha1::SHA1ProcessMessageBlocks(const unsigned char* bytes, int len) {
    // For 100 bytes, whole is 64 and rest is 36. For an exact multiple of 64, rest is 0 and the
    // last block is padding only.
    int whole = len - len % BLOCK_SIZE;
    for (int offset = 0; offset < whole; offset += BLOCK_SIZE) {
        memcpy(M, bytes + offset, BLOCK_SIZE);
        SHA1ProcessMessageBlock();
    }

    int rest = len - whole;
    memset(M, 0, sizeof M);
    memcpy(M, bytes + whole, rest);
    M[rest] = 0x80;
    // With 55 bytes left the 0x80 marker lands at 55, just before the length field. With 56 it
    // falls inside the field.
    if (rest >= LENGTH_FIELD_OFFSET) {
        // No room for the length: it gets a block of its own.
        SHA1ProcessMessageBlock();
        memset(M, 0, sizeof M);
    }
    // Only the low 16 bits of the bit count: the receivers pad this way.
    put16(M + BLOCK_SIZE - 2, static_cast<uint16_t>(static_cast<uint32_t>(len) << 3));
    SHA1ProcessMessageBlock();
}

void sha1::SHA1ProcessMessageBlock() {
    compress(Hash, M);
}
