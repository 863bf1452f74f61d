// The strict dotted-decimal reader against an independent reading of the same rule: four
// parts of one to three decimal digits, each at most 255, joined by single dots, nothing else.
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "WireFormat.h"

namespace {

// Writes out only when the whole text is accepted, so a refusal leaves the caller's bytes as they
// were.
bool independentReading(const std::string& text, unsigned char out[4]) {
    unsigned char parts[4];
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') {
                return false;
            }
            ++at;
        }
        unsigned value = 0;
        size_t digits = 0;
        // Stopping at four digits lets a fourth be seen and refused below, and keeps value at 9999
        // or less, so a long run of digits cannot overflow it.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) {
            return false;
        }
        parts[part] = static_cast<unsigned char>(value);
    }
    // Refuses whatever follows the fourth part, such as the last dot of "1.2.3.4.".
    if (at != text.size()) {
        return false;
    }
    memcpy(out, parts, sizeof parts);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    unsigned char parsed[4] = {1, 2, 3, 4};
    // Both buffers start alike, so the comparison also catches a parser that changes its output on
    // refused text.
    unsigned char expected[4] = {1, 2, 3, 4};
    const bool accepted = parseAddress(text, parsed);
    if (accepted != independentReading(text, expected) || memcmp(parsed, expected, 4) != 0) {
        abort();
    }
    const std::string canonical = canonicalAddress(text);
    unsigned char again[4];
    // The canonical text must be empty exactly when the input is refused. Otherwise it must parse
    // to the same four bytes and match what addressText makes of them; again is compared only
    // after that parse has succeeded.
    if (accepted != !canonical.empty() || (accepted && (!parseAddress(canonical, again) || memcmp(again, parsed, 4) != 0 ||
                                                        addressText(parsed) != canonical))) {
        abort();
    }
    return 0;
}
