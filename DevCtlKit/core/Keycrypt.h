#ifndef KEYCRYPT_H
#define KEYCRYPT_H

#include <cstdint>

// TEA encryption in place of one 8-byte block; key and block are read as big-endian words.
void encrypt(const unsigned char* key, unsigned char* text);
// Enciphers numKeys fixed keys of five 16-bit words each under the transport key, stepping
// the key after every 8-byte block. Answers false (table untouched) when the transport
// settings are unusable or 5 * numKeys is not a multiple of 4.
bool encryptCSAkeys(uint16_t* ptrKeyTable, int numKeys);

#endif
