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

size_t offsetOf(const std::string& text, size_t begin, TextPlace place, int tabSize) {
    TextPlace counted = {1, 1};
    size_t at = begin;
    auto before = [&place](const TextPlace& p) {
        return p.line < place.line || (p.line == place.line && p.column < place.column);
    };
    while (at < text.size() && before(counted)) {
        TextPlace next = counted;
        const size_t after = step(text, at, next, tabSize);
        // A line that ends before the column: the place lies at its end.
        if (next.line > place.line) {
            break;
        }
        counted = next;
        at = after;
    }
    return at;
}
