#ifndef ARGUMENTREADERS_H
#define ARGUMENTREADERS_H

// Readers of the numbers typed after a shell command. Position i indexes argv (argc words).
// A word is a whole number in C notation (decimal, 0x hexadecimal, a leading 0 for octal) or a
// real number, optionally followed by blanks. Their messages go to standard error.

#include <vector>

// Reads argv[i] as a whole number into value and answers i. A number outside the int range
// prints "Parameter too large to represent" and answers -1. No word or no whole number: the
// reporting form (force) prints "Missing or malformed integer value" and answers -1, the
// silent form answers i - 1; value is left as it was.
int mygetIntOpt(int argc, char** argv, int i, int& value, bool force);

// The same for a real number that fits a float. "nan" and "inf" are malformed (no receiver
// setting can take them); the reporting form prints "Missing or malformed float value after
// option ".
int mygetFloatOpt(int argc, char** argv, int i, float& value, bool force);

// Reads whole numbers from argv[i] on into values (replacing what it held) until cmax were read
// (cmax -1: no limit), the words end, or a word is not a whole number. Answers i plus the
// count; 0 (after "Option wants at least N parameters") when fewer than cmin words stand from
// i on; -1 after "Parameter too large to represent" or, with fewer than cmin numbers read,
// "Parameter should be an integer value". Running out of memory prints "Out of memory while
// parsing option" and ends the program with status 1.
int mygetIntOpts(int argc, char** argv, int i, std::vector<int>& values, int cmin, int cmax);

#endif
