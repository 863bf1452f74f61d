#ifndef ITOA_H
#define ITOA_H

// Room for any int in any radix: a sign, 32 binary digits and the terminator.
const int ITOA_BUFFER_SIZE = 34;

// Writes n in the given radix into s, lower-case letters above 9 and a leading "-" for a
// negative n (the most negative int included), and answers s. A radix outside 2..36 gives
// the empty text.
// REQUIRES: s has ITOA_BUFFER_SIZE writable bytes (12 are enough for radix 10).
char* itoa(int n, char* s, int radix);
// Reverses the terminated text s in place.
void reverse(char* s);

#endif
