#ifndef CLI_CHARACTERS_H
#define CLI_CHARACTERS_H

// Where the characters of a typed line begin and end. On a UTF-8 terminal (one with IUTF8) a
// character is a byte that does not continue one (0x80 to 0xBF continue) and the continuation
// bytes after it, as the terminal's own erase takes it; continuation bytes at the line's start
// make one too. Elsewhere each byte is a character. Each character takes one cell on the screen.

#include <cstddef>

// Whether standard input is a terminal that takes UTF-8 characters whole (IUTF8).
bool cli_input_is_utf8();

// What the erase key leaves of the line's first `length` bytes: all but the last character.
size_t withoutLastCharacter(const char* line, size_t length, bool utf8);
// Where the character that starts at byte `at` ends. REQUIRES: at < length.
size_t characterEnd(const char* line, size_t length, size_t at, bool utf8);
// How many bytes a character that starts with `lead` has once it is whole.
size_t characterLength(char lead, bool utf8);
// How many characters start in the bytes from `from` up to `to`: the cells they show in.
size_t characterCount(const char* line, size_t from, size_t to, bool utf8);

#endif
