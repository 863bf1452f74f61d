#ifndef PASSWORD_H
#define PASSWORD_H

#include <cstdint>

// Credentials record; the key derivation hashes across field boundaries, so no padding.
struct pstruct {
    unsigned char macaddress[6];
    unsigned char password[8];
    unsigned char digest[20];
    unsigned char key[20];
};
static_assert(sizeof(pstruct) == 54, "pstruct is hashed as 54 contiguous bytes");

// Credentials of the current KTab/KRow-protocol receiver (and K41M09).
extern pstruct m_sec;

const int SIGNATURE_SIZE = 20;
const int SIGNATURE_TAIL_SIZE = 2 + SIGNATURE_SIZE;  // Random, then Signature
const int MAX_SIGNED_BYTES = 1536;

// Chained SHA-1 of MAC address and password into p->key; leaves the last link in p->digest.
void derivekey(pstruct* p);
// Keyed SHA-1 of the first len bytes of text into p->digest; answers 0, or -1 (record
// untouched) when len is outside 0..MAX_SIGNED_BYTES.
int digitalsignature(pstruct* p, const unsigned char* text, int len);
// Writes the signature tail at message + len: Random (low byte first), then the Signature
// over the len + 2 bytes before it. Answers the signed message's size, len + 22, or -1
// (nothing written) when len + 2 is outside 0..MAX_SIGNED_BYTES.
// REQUIRES: message has len + SIGNATURE_TAIL_SIZE writable bytes.
int signMessage(pstruct* p, unsigned char* message, int len);
// Clears a record so the plain password does not outlive its use.
void wipeCredentials(pstruct* p);

#endif
