#ifndef SHA1_H
#define SHA1_H

// SHA-1 of len bytes of text into the 20 bytes at digest. The length field carries only the
// low 16 bits of the bit count, as the receivers compute it; exact below 8192 bytes.
// Answers 0, or 1 for an empty input or a negative len (digest untouched).
int SHA1(unsigned char* digest, const unsigned char* text, int len);

#endif
