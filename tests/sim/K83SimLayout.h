#ifndef K83SIMLAYOUT_H
#define K83SIMLAYOUT_H

// The K83 list records at their wire offsets, for the simulated receiver and for tests that
// lay out the messages it must get: a 30-byte forwarding-list entry and a remapping rule of
// 16 bytes or, wide, 26.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "K83SimState.h"

struct K83SimLayout {
    static constexpr size_t ENTRY_SIZE = 30;
    static constexpr size_t RULE_SIZE = 16;
    static constexpr size_t WIDE_RULE_SIZE = 26;

    static void putEntry(std::vector<uint8_t>& b, size_t at, const K83SimProgramEntry& e);
    static K83SimProgramEntry getEntry(const std::vector<uint8_t>& b, size_t at);
    static void putRule(std::vector<uint8_t>& b, size_t at, const K83SimRemapRule& rule, bool wide);
    static K83SimRemapRule getRule(const std::vector<uint8_t>& b, size_t at, bool wide);
};

#endif
