#ifndef CLI_CHARACTERS_H
#define CLI_CHARACTERS_H

// Where the characters of a typed line begin and end, and the cells they take on the screen. On
// a UTF-8 terminal (one with IUTF8) a character is a byte that does not continue one (0x80 to
// 0xBF continue) and the continuation bytes after it, as the terminal's own erase takes it;
// continuation bytes at the line's start make one too. Such a character that is one well-formed
// UTF-8 sequence takes the cells of its code point (cli_display_width.h: two for a wide one, none
// for a combining mark); any other (cut short, overlong, with a byte too many) takes one.
// Elsewhere each byte is a character of one cell.

#include <cstddef>

// Whether standard input is a terminal that takes UTF-8 characters whole (IUTF8).
bool cli_input_is_utf8();

// What the erase key leaves of the line's first `length` bytes: all but the last character.
size_t withoutLastCharacter(const char* line, size_t length, bool utf8);
// Where the character that starts at byte `at` ends. REQUIRES: at < length.
size_t characterEnd(const char* line, size_t length, size_t at, bool utf8);
// How many bytes a character that starts with `lead` has once it is whole.
size_t characterLength(char lead, bool utf8);
// The cells the bytes from `from` up to `to` show in, as one character. REQUIRES: from < to.
size_t characterCells(const char* line, size_t from, size_t to, bool utf8);
// The cells the characters that start in the bytes from `from` up to `to` show in, each taken
// up to `to` at most.
size_t cellCount(const char* line, size_t from, size_t to, bool utf8);

#endif
