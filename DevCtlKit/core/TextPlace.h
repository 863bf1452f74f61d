#ifndef TEXTPLACE_H
#define TEXTPLACE_H

// A line and a column of a text as TinyXML counts them, from 1: LF, CR and CR LF each end a
// line, a tab moves on to the next tab stop, and every other byte is one column.

#include <cstddef>
#include <string>

struct TextPlace {
    int line;
    int column;
};

// The place of text[offset], counting from text[begin] with a tab stop every tabSize columns.
TextPlace placeOf(const std::string& text, size_t begin, size_t offset, int tabSize);
// The offset of the byte at that place, counted the same way; the text's end where the text ends
// first.
size_t offsetOf(const std::string& text, size_t begin, TextPlace place, int tabSize);

#endif
