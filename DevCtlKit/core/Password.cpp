/*
 * Signs messages with a keyed SHA-1 whose key comes from a MAC address and a password. signMessage
 * appends the random field and calls digitalsignature, which runs derivekey afresh and then hashes
 * twice. All of them share the record's digest field, so a signature must be copied out before the
 * next call on that record.
 */
#include "Password.h"

#include <cstring>

#include "MessageRandom.h"
#include "sha1.h"

pstruct m_sec;

namespace {

const int KEY_CHAIN_ROUNDS = 7;
const unsigned char INNER_PAD = 0x36;
const unsigned char OUTER_PAD = 0x5C;

void xorPad(unsigned char* dst, const unsigned char* key, unsigned char pad) {
    for (int i = 0; i < SIGNATURE_SIZE; ++i) {
        dst[i] = key[i] ^ pad;
    }
}

}  // namespace

void derivekey(pstruct* p) {
    unsigned char link[sizeof p->password + sizeof p->digest];

    memcpy(link, p->macaddress, sizeof p->macaddress);
    memcpy(link + sizeof p->macaddress, p->password, sizeof p->password);
    SHA1(p->digest, link, sizeof p->macaddress + sizeof p->password);
    memcpy(p->key, p->digest, sizeof p->key);

    // Each link hashes the password and the previous digest, 8 + 20 = 28 bytes, so the key ends as
    // the XOR of eight digests.
    for (int round = 0; round < KEY_CHAIN_ROUNDS; ++round) {
        memcpy(link, p->password, sizeof p->password);
        memcpy(link + sizeof p->password, p->digest, sizeof p->digest);
        SHA1(p->digest, link, sizeof link);
        for (size_t i = 0; i < sizeof p->key; ++i) {
            p->key[i] ^= p->digest[i];
        }
    }
    explicit_bzero(link, sizeof link);
}

int digitalsignature(pstruct* p, const unsigned char* text, int len) {
    if (len < 0 || len > MAX_SIGNED_BYTES || (text == nullptr && len > 0)) {
        return -1;
    }
    derivekey(p);

    unsigned char work[SIGNATURE_SIZE + MAX_SIGNED_BYTES];
    // The pads cover only the 20 key bytes, not SHA-1's 64-byte block, so a library HMAC would
    // give another signature.
    xorPad(work, p->key, INNER_PAD);
    if (len > 0) {
        memcpy(work + SIGNATURE_SIZE, text, len);
    }
    unsigned char outer[2 * SIGNATURE_SIZE];
    SHA1(outer + SIGNATURE_SIZE, work, SIGNATURE_SIZE + len);

    xorPad(outer, p->key, OUTER_PAD);
    SHA1(p->digest, outer, sizeof outer);

    // The pad gives the key away, and the copy of a password message is the password in clear.
    explicit_bzero(work, SIGNATURE_SIZE + len);
    explicit_bzero(outer, sizeof outer);
    return 0;
}

int signMessage(pstruct* p, unsigned char* message, int len) {
    if (len < 0 || len > MAX_SIGNED_BYTES - 2) {
        return -1;
    }
    uint16_t random = messageRandom();
    // Random travels low byte first, unlike every other field.
    message[len] = static_cast<unsigned char>(random);
    message[len + 1] = static_cast<unsigned char>(random >> 8);
    // The range test above keeps len + 2 within the limit. With len 10, Random takes bytes 10 and
    // 11, the signature 12 to 31, and 32 is returned.
    digitalsignature(p, message, len + 2);
    memcpy(message + len + 2, p->digest, SIGNATURE_SIZE);
    return len + SIGNATURE_TAIL_SIZE;
}

void wipeCredentials(pstruct* p) {
    explicit_bzero(p, sizeof *p);
}
