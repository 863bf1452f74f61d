#ifndef SIGNALQUALITY_H
#define SIGNALQUALITY_H

#include <cstddef>
#include <string>

#include "StatusPacketView.h"

// Rules that several demodulators share: the raw Viterbi bit-error rate and the carrier-to-noise
// estimate made from it, the signal strength shown for a level in dBm, and the DVB-S code-rate
// index.

// The 24-bit mantissa at mantissaOffset (most significant byte first) over the power of ten
// of the byte at exponentOffset, computed in double and held in single precision: the
// carrier-to-noise thresholds compare that rounded value.
float viterbiBitErrorRate(const StatusPacketView& view, size_t mantissaOffset, size_t exponentOffset);

// The estimate is calibrated for one code rate only: "100.0" at any other, "50.0" for a rate
// below 1e-8, "0.0" above 0.01, else 4 - 0.625 log10(ber) as "%f".
std::string carrierToNoiseText(bool calibratedCodeRate, float ber);

// The signal level in dBm as shown: "-100" without lock, 100 for any level above 4 dBm.
std::string signalDbmText(bool locked, int level);
// A straight line from -75 dBm (0 %) to -25 dBm (100 %) as "%f"; anything stronger reads 101,
// and "0.0" without lock.
std::string signalPercentageText(bool locked, int level);

// The carrier as whole MHz of a frequency in tenths (cut toward zero), with its offset in kHz:
// "1234 MHz (+25 kHz)", "1234 MHz (-25 kHz)", "1234 MHz (0 kHz)".
std::string carrierFrequencyText(long tenthsOfMegahertz, int offsetKilohertz);

// A demodulator's code-rate index 0, 1, 2, 4, 6 as HALF, TWO_THIRDS, THREE_QUARTERS,
// FIVE_SIXTHS, SEVEN_EIGTHS; every other index gives VITERBI_ERROR.
int dvbsCodeRate(int index);

#endif
