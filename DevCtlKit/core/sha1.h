#ifndef SHA1_H
#define SHA1_H

#include <cstdint>

// SHA-1 (FIPS 180-1) with the receivers' padding: the length field carries only the low 16
// bits of the bit count, so results are standard below 8192 bytes. One compression serves the
// function and the class.

// SHA-1 of len bytes of text into the 20 bytes at digest. Answers 0, or 1 for an empty input
// or a negative len (digest untouched).
int SHA1(unsigned char* digest, const unsigned char* text, int len);

// The same digest as an object that keeps its working state; the cipher key file is checked
// with it.
class sha1 {
public:
    virtual ~sha1() = default;

    // Digest of len bytes into `digest`: 0, or 1 (digest unchanged) for a length of 0 or less.
    int SHA1(const unsigned char* bytes, int len);
    // Compresses the whole blocks of bytes, then pads the rest into one or two last blocks.
    // REQUIRES: len > 0; Hash holds the initial words.
    void SHA1ProcessMessageBlocks(const unsigned char* bytes, int len);
    // The compression function over M, updating Hash.
    void SHA1ProcessMessageBlock();
    // Zeroes the working state and the digest (the object stays usable; its vtable pointer is kept).
    void wipe();

    uint32_t Hash[5];
    unsigned char M[64];
    unsigned char digest[20];
};

#endif
