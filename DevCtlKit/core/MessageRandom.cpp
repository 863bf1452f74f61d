/*
 * Draws 16-bit words from a preset queue while it holds any, else from random(), which is seeded
 * at the first such draw.
 */
#include "MessageRandom.h"

#include <cstdlib>
#include <ctime>
#include <deque>

namespace {

std::deque<uint16_t>& presetWords() {
    static std::deque<uint16_t> words;
    return words;
}

void seedOnce() {
    static const bool seeded = [] {
        srandom(static_cast<unsigned>(time(nullptr)));
        return true;
    }();
    (void)seeded;
}

}  // namespace

uint16_t messageRandom() {
    std::deque<uint16_t>& preset = presetWords();
    if (!preset.empty()) {
        uint16_t word = preset.front();
        preset.pop_front();
        return word;
    }
    seedOnce();
    return static_cast<uint16_t>(random());
}

// Replaces words still queued; an empty list goes back to the generator at once.
void setMessageRandomSequence(const std::vector<uint16_t>& words) {
    presetWords().assign(words.begin(), words.end());
}
