/*
 * Undoes TEA encipherment in place, one 8-byte block at a time. The stepped form runs the
 * single-block routine over consecutive blocks and adds the step to each key word in between, so a
 * block can be read only with the key its position calls for.
 */
#include "SimCipher.h"

namespace {

const uint32_t TEA_DELTA = 0x9E3779B9;
const int TEA_CYCLES = 32;

uint32_t readWord(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void writeWord(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

}  // namespace

void teaDecrypt(const SimTransportKey& key, uint8_t* block) {
    const uint32_t k0 = readWord(&key[0]), k1 = readWord(&key[4]), k2 = readWord(&key[8]), k3 = readWord(&key[12]);
    uint32_t y = readWord(block), z = readWord(block + 4);
    // Starts where enciphering ends, at 32 deltas modulo 2^32 (0xC6EF3720), and is back at zero
    // after the last cycle.
    uint32_t sum = TEA_DELTA * TEA_CYCLES;
    for (int cycle = 0; cycle < TEA_CYCLES; ++cycle) {
        z -= ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
        y -= ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        sum -= TEA_DELTA;
    }
    writeWord(block, y);
    writeWord(block + 4, z);
}

// The key is a copy, so stepping it leaves the caller's key unchanged.
void decipherSteppedBlocks(SimTransportKey key, uint32_t step, uint8_t* data, size_t blocks) {
    for (size_t block = 0; block < blocks; ++block) {
        teaDecrypt(key, data + 8 * block);
        for (size_t word = 0; word < key.size(); word += 4) {
            writeWord(&key[word], readWord(&key[word]) + step);
        }
    }
}
