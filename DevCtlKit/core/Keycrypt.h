#ifndef KEYCRYPT_H
#define KEYCRYPT_H

#include <cstdint>

// TEA encryption in place of one 8-byte block under a 16-byte key; key and block are read as
// big-endian words.
void encrypt(const unsigned char* key, unsigned char* text);
// Enciphers numKeys fixed keys of five 16-bit words each (already in wire byte order) in place
// under the transport key, 8 bytes at a time in memory order, stepping each key word by the key
// step after every block. Answers false (table untouched) when the transport settings are
// unusable (ReceiverSecrets), numKeys is negative or 5 * numKeys is not a multiple of 4.
bool encryptCSAkeys(uint16_t* ptrKeyTable, int numKeys);

#endif
