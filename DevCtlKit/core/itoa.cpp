/*
 * Writes an int as text by repeated division, lowest digit first with the sign last, then reverses
 * it in place: -255 in radix 16 is built as "ff-" and becomes "-ff".
 */
#include "itoa.h"

#include <cstring>

char* itoa(int n, char* s, int radix) {
    if (radix < 2 || radix > 36) {
        s[0] = '\0';
        return s;
    }
    // The magnitude is taken unsigned so that the most negative int has one too.
    unsigned int magnitude = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
    unsigned int base = static_cast<unsigned int>(radix);
    int length = 0;
    // The body runs once even for 0, which gives "0".
    do {
        unsigned int digit = magnitude % base;
        s[length++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude /= base;
    } while (magnitude != 0);
    if (n < 0) {
        s[length++] = '-';
    }
    s[length] = '\0';
    reverse(s);
    return s;
}

void reverse(char* s) {
    size_t length = strlen(s);
    // j is one past the right-hand character, so an empty text needs no length - 1, which would
    // wrap.
    for (size_t i = 0, j = length; i + 1 < j; ++i, --j) {
        char c = s[i];
        s[i] = s[j - 1];
        s[j - 1] = c;
    }
}
