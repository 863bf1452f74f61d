#ifndef TENTHS_H
#define TENTHS_H

#include <string>

#include "ParameterValue.h"

// Frequencies travel in tenths of a MHz. A decoder keeps the tenth it received, and a writer
// sends the nearest tenth of what was set, so that a value read back and written again does
// not move the receiver.

// "1234" for 12340, "1234.5" for 12345.
std::string tenthsText(unsigned tenths);
// A value in MHz as whole tenths, halves up; a text that is no number, or one far beyond any
// wire field, reads 0.
long nearestTenths(const ParameterValue& megahertz);

#endif
