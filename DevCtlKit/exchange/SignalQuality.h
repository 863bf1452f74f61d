#ifndef SIGNALQUALITY_H
#define SIGNALQUALITY_H

#include <cstddef>
#include <string>

#include "StatusPacketView.h"

// The rules of demodulators that report a raw Viterbi bit-error rate: the rate itself and the
// carrier-to-noise estimate made from it.

// The 24-bit mantissa at mantissaOffset (most significant byte first) over the power of ten
// of the byte at exponentOffset, computed in double and held in single precision: the
// carrier-to-noise thresholds compare that rounded value.
float viterbiBitErrorRate(const StatusPacketView& view, size_t mantissaOffset, size_t exponentOffset);

// The estimate is calibrated for one code rate only: "100.0" at any other, "50.0" for a rate
// below 1e-8, "0.0" above 0.01, else 4 - 0.625 log10(ber) as "%f".
std::string carrierToNoiseText(bool calibratedCodeRate, float ber);

#endif
