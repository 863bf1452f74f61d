#ifndef FUZZINPUT_H
#define FUZZINPUT_H

// What the fuzz targets share: the libFuzzer entry point, and the input cut into words.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The input split at new lines into words (empty words kept: a script can pass "").
inline std::vector<std::string> fuzzWords(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            words.emplace_back();
        } else {
            words.back() += static_cast<char>(data[i]);
        }
    }
    return words;
}

#endif
