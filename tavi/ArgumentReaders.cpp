/*
 * Reads integer and float option values from the argument words and tells the caller by an index
 * how far it got. Two helpers sort a word into read, too large or malformed, and the public
 * readers turn that into a result and a message on standard error. The single-value readers answer
 * the index of the word they used, while mygetIntOpts answers the index after its last one.
 */
#include "ArgumentReaders.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "CallbackSupport.h"
#include "NumberText.h"

namespace {

enum class NumberText { READ, TOO_LARGE, MALFORMED };

NumberText readWholeNumber(const char* text, int& value) {
    long number = 0;
    bool outOfRange = false;
    if (!readCInteger(text, number, outOfRange)) {
        return NumberText::MALFORMED;
    }
    // Where long is wider than int, 3000000000 fits `number` but not `value`; `value` is written
    // only on READ.
    if (outOfRange || number > INT_MAX || number < INT_MIN) {
        return NumberText::TOO_LARGE;
    }
    value = static_cast<int>(number);
    return NumberText::READ;
}

NumberText readRealNumber(const char* text, float& value) {
    double number = 0;
    bool rangeError = false;
    const bool read = readCDouble(text, number, rangeError);
    // A range error also covers underflow, where the number is tiny: that one is accepted as about
    // zero.
    bool overflow = rangeError && std::fabs(number) > 1.0;
    if (!read || (!overflow && !std::isfinite(number))) {
        return NumberText::MALFORMED;
    }
    // 1e39 is a finite double but exceeds FLT_MAX, so it is refused before the cast.
    if (overflow || std::fabs(number) > FLT_MAX) {
        return NumberText::TOO_LARGE;
    }
    value = static_cast<float>(number);
    return NumberText::READ;
}

// What both single-number readers answer for what they found.
int answer(NumberText found, int i, bool force, const char* malformedMessage) {
    switch (found) {
    case NumberText::READ:
        return i;
    case NumberText::TOO_LARGE:
        fputs("Parameter too large to represent\n", stderr);
        return -1;
    case NumberText::MALFORMED:
        break;
    }
    if (force) {
        fputs(malformedMessage, stderr);
        return -1;
    }
    // An optional value is absent: stepping back one leaves this word to be read as something
    // else.
    return i - 1;
}

}  // namespace

int mygetIntOpt(int argc, char** argv, int i, int& value, bool force) {
    const char* word = wordAt(argc, argv, i);
    NumberText found = word != nullptr ? readWholeNumber(word, value) : NumberText::MALFORMED;
    return answer(found, i, force, "Missing or malformed integer value\n");
}

int mygetFloatOpt(int argc, char** argv, int i, float& value, bool force) {
    const char* word = wordAt(argc, argv, i);
    NumberText found = word != nullptr ? readRealNumber(word, value) : NumberText::MALFORMED;
    return answer(found, i, force, "Missing or malformed float value after option \n");
}

int mygetIntOpts(int argc, char** argv, int i, std::vector<int>& values, int cmin, int cmax) {
    // This counts words, not integers, so the minimum is checked again after reading; `values` is
    // still untouched here.
    if (i < 0 || argc - i < cmin) {
        fprintf(stderr, "Option wants at least %d parameters\n", cmin);
        return 0;
    }
    try {
        values.clear();
        for (int k = i; k < argc && (cmax == -1 || static_cast<int>(values.size()) < cmax); ++k) {
            int value = 0;
            NumberText found = readWholeNumber(argv[k], value);
            // The first word that is no integer, such as the next option, ends the list without an
            // error.
            if (found == NumberText::MALFORMED) {
                break;
            }
            if (found == NumberText::TOO_LARGE) {
                fputs("Parameter too large to represent\n", stderr);
                return -1;
            }
            values.push_back(value);
        }
    } catch (const std::bad_alloc&) {
        // exit, not abort: the shell's exit hook puts the terminal settings back.
        fputs("Out of memory while parsing option\n", stderr);
        exit(1);
    }
    if (static_cast<int>(values.size()) < cmin) {
        fputs("Parameter should be an integer value\n", stderr);
        return -1;
    }
    // With i = 2 and three values read, the answer is 5.
    return i + static_cast<int>(values.size());
}
