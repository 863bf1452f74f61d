#include "SignalQuality.h"

#include <cmath>

float viterbiBitErrorRate(const StatusPacketView& view, size_t mantissaOffset, size_t exponentOffset) {
    unsigned mantissa =
        view.byteAt(mantissaOffset) << 16 | view.byteAt(mantissaOffset + 1) << 8 | view.byteAt(mantissaOffset + 2);
    return static_cast<float>(mantissa / std::pow(10.0, view.byteAt(exponentOffset)));
}

std::string carrierToNoiseText(bool calibratedCodeRate, float ber) {
    if (!calibratedCodeRate) {
        return "100.0";
    }
    if (ber < 1e-8) {
        return "50.0";
    }
    if (ber > 0.01) {
        return "0.0";
    }
    // Only the result is rounded to single precision, not the logarithm of the rounded ber.
    return fixedPointText(static_cast<float>(4.0 - 0.625 * std::log10(static_cast<double>(ber))));
}
