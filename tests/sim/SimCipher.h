#ifndef SIMCIPHER_H
#define SIMCIPHER_H

// The receiver's side of the transport cipher: TEA decryption, which the library never needs.

#include <array>
#include <cstddef>
#include <cstdint>

using SimTransportKey = std::array<uint8_t, 16>;

// Deciphers one 8-byte block in place; key and block are read as big-endian words.
void teaDecrypt(const SimTransportKey& key, uint8_t* block);

// Deciphers blocks 8-byte blocks in place, the key's four words stepped by step after every
// block, as the fixed-key table is enciphered.
void decipherSteppedBlocks(SimTransportKey key, uint32_t step, uint8_t* data, size_t blocks);

#endif
