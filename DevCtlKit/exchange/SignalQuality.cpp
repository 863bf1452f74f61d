/*
 * Turns raw demodulator readings into the numbers and texts shown for signal quality.
 * viterbiBitErrorRate supplies the ber that carrierToNoiseText expects; the other functions are
 * independent conversions without shared state.
 */
#include "SignalQuality.h"

#include <cmath>
#include <cstdio>

#include "ValueEnums.h"

float viterbiBitErrorRate(const StatusPacketView& view, size_t mantissaOffset, size_t exponentOffset) {
    unsigned mantissa =
        view.byteAt(mantissaOffset) << 16 | view.byteAt(mantissaOffset + 1) << 8 | view.byteAt(mantissaOffset + 2);
    // Bytes 00 03 E8 with exponent 7 give 1000 / 10^7 = 1e-4, which carrierToNoiseText shows as 4
    // + 0.625 * 4 = "6.500000".
    return static_cast<float>(mantissa / std::pow(10.0, view.byteAt(exponentOffset)));
}

std::string carrierToNoiseText(bool calibratedCodeRate, float ber) {
    if (!calibratedCodeRate) {
        return "100.0";
    }
    // Also catches a rate of 0, for which the logarithm below would be infinite.
    if (ber < 1e-8) {
        return "50.0";
    }
    if (ber > 0.01) {
        return "0.0";
    }
    // Only the result is rounded to single precision, not the logarithm of the rounded ber.
    return fixedPointText(static_cast<float>(4.0 - 0.625 * std::log10(static_cast<double>(ber))));
}

std::string signalDbmText(bool locked, int level) {
    if (!locked) {
        return "-100";
    }
    return std::to_string(level > 4 ? 100 : level);
}

std::string signalPercentageText(bool locked, int level) {
    if (!locked) {
        return "0.0";
    }
    // Both ends lie on the line: -75 gives 0, -50 gives 50 and -25 gives 100; from -24 up it reads
    // 101.
    double percentage = level <= -75 ? 0.0 : level > -25 ? 101.0 : (level + 75) * 2.0;
    return fixedPointText(percentage);
}

std::string carrierFrequencyText(long tenthsOfMegahertz, int offsetKilohertz) {
    char text[48];
    // %d writes its own minus sign, so only a positive offset needs the plus in the format.
    snprintf(text, sizeof text, offsetKilohertz > 0 ? "%ld MHz (+%d kHz)" : "%ld MHz (%d kHz)",
             tenthsOfMegahertz / 10, offsetKilohertz);
    return text;
}

int dvbsCodeRate(int index) {
    switch (index) {
    case 0: return HALF;
    case 1: return TWO_THIRDS;
    case 2: return THREE_QUARTERS;
    case 4: return FIVE_SIXTHS;
    case 6: return SEVEN_EIGTHS;
    default: return VITERBI_ERROR;
    }
}
