/*
 * Converts between tenths of a MHz and the values shown or set.
 */
#include "Tenths.h"

#include <cmath>

std::string tenthsText(unsigned tenths) {
    std::string whole = std::to_string(tenths / 10);
    return tenths % 10 == 0 ? whole : whole + "." + std::to_string(tenths % 10);
}

long nearestTenths(const ParameterValue& megahertz) {
    double value = std::floor(megahertz.asFloat() * 10 + 0.5);
    const double LIMIT = 1e9;  // far beyond 16 bits, well within long
    // Must precede the cast: converting NaN or an out-of-range double to long is undefined.
    if (!std::isfinite(value) || value >= LIMIT || value <= -LIMIT) {
        return 0;
    }
    return static_cast<long>(value);
}
