/*
 * Joins copies of a text end to end in one reserved buffer: "ab" three times gives "ababab", zero
 * times an empty string.
 */
#ifndef REPEATEDTEXT_H
#define REPEATEDTEXT_H

#include <cstddef>
#include <string>

// `text`, `times` times over.
inline std::string repeated(const std::string& text, size_t times) {
    std::string all;
    all.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

#endif
