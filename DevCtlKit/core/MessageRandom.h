#ifndef MESSAGERANDOM_H
#define MESSAGERANDOM_H

#include <cstdint>
#include <vector>

// The 16-bit random word that signed messages and discovery requests carry: the low 16 bits
// of the C library generator, seeded with the time once per process (seeding again before
// every message would give every message of the same second the same word).
uint16_t messageRandom();

// Test seam: the next draws answer these words in order, then the generator again.
void setMessageRandomSequence(const std::vector<uint16_t>& words);

#endif
