/*
 * Enciphers a table of 16-bit key words in place with TEA. encryptCSAkeys checks the table's size,
 * gets key and step from ReceiverSecrets, then for each block calls encrypt and moves the key on
 * with stepKey, so blocks must be taken in order.
 */
#include "Keycrypt.h"

#include <cstring>

#include "ReceiverSecrets.h"
#include "WireFormat.h"

namespace {

const uint32_t TEA_DELTA = 0x9E3779B9;
const int TEA_CYCLES = 32;
const int BLOCK_SIZE = 8;
const int KEY_WORDS_PER_ENTRY = 5;
const int WORDS_PER_BLOCK = 4;

// Each 32-bit word is stepped on its own: a sum past 32 bits wraps and carries nothing into its
// neighbour.
void stepKey(unsigned char* key, uint32_t step) {
    for (int i = 0; i < TRANSPORT_KEY_SIZE; i += 4) {
        put32(key + i, get32(key + i) + step);
    }
}

}  // namespace

void encrypt(const unsigned char* key, unsigned char* text) {
    const uint32_t k0 = get32(key), k1 = get32(key + 4), k2 = get32(key + 8), k3 = get32(key + 12);
    uint32_t y = get32(text), z = get32(text + 4), sum = 0;
    for (int cycle = 0; cycle < TEA_CYCLES; ++cycle) {
        sum += TEA_DELTA;
        y += ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        z += ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
    }
    put32(text, y);
    put32(text + 4, z);
}

bool encryptCSAkeys(uint16_t* ptrKeyTable, int numKeys) {
    if (numKeys < 0 || (numKeys > 0 && ptrKeyTable == nullptr)) {
        return false;
    }
    const long words = static_cast<long>(numKeys) * KEY_WORDS_PER_ENTRY;
    // Four keys are 20 words, five whole blocks; three are 15 and would leave part of a block.
    if (words % WORDS_PER_BLOCK != 0) {
        return false;
    }
    unsigned char key[TRANSPORT_KEY_SIZE];
    uint32_t step = 0;
    bool settingsUsable = ReceiverSecrets::transportKey(key) && ReceiverSecrets::keyStep(step);
    if (settingsUsable) {
        // The table's words are already in wire order, so its memory is enciphered as it lies.
        unsigned char* table = reinterpret_cast<unsigned char*>(ptrKeyTable);
        for (long block = 0; block < words / WORDS_PER_BLOCK; ++block) {
            encrypt(key, table + block * BLOCK_SIZE);
            stepKey(key, step);
        }
    }
    // Unlike memset on a dying buffer, this wipe may not be optimised away.
    explicit_bzero(key, sizeof key);
    return settingsUsable;
}
