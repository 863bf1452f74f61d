#include "TextPlace.h"

namespace {

// The place after text[at], and the offset of the next byte to count.
size_t step(const std::string& text, size_t at, TextPlace& place, int tabSize) {
    const char c = text[at];
    if (c == '\n' || c == '\r') {
        ++place.line;
        place.column = 1;
        return c == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
    }
    if (c == '\t' && tabSize > 0) {
        place.column = (place.column - 1) / tabSize * tabSize + tabSize + 1;
    } else {
        ++place.column;
    }
    return at + 1;
}

}  // namespace

TextPlace placeOf(const std::string& text, size_t begin, size_t offset, int tabSize) {
    TextPlace place = {1, 1};
    for (size_t at = begin; at < offset && at < text.size();) {
        at = step(text, at, place, tabSize);
    }
    return place;
}
