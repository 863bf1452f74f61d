#ifndef TUNINGRANGES_H
#define TUNINGRANGES_H

// The tuner and CAM values the switches and shell commands accept. A loaded configuration file
// is held to the same values, so that no file sends a receiver what a switch would refuse.

class Receiver;

const float LOWEST_FREQUENCY = 950.0f;  // MHz
const float HIGHEST_FREQUENCY = 2150.0f;
const int HIGHEST_GOLD_CODE = 262141;
// A DVB-S2 input stream identifier is one byte.
const int HIGHEST_ISI = 255;
const int HIGHEST_CAM_WATCHDOG_INTERVAL = 254;  // seconds

// LOWEST_FREQUENCY to HIGHEST_FREQUENCY.
bool acceptedFrequency(float megahertz);
// 0.128 to 45.0 MSPS, or 0 (automatic) on a model with an automatic symbol rate.
bool acceptedSymbolRate(float msps, bool hasAutomatic);

// Whether the pending frequency, symbol rate (in thousands of symbols per second) and gold code
// of each that the model can write are numbers in those ranges, the gold code a whole number
// from 0 to HIGHEST_GOLD_CODE. An empty text reads as 0, as it would be sent.
bool acceptedPendingTuning(Receiver& receiver);

#endif
