#ifndef NUMBERTEXT_H
#define NUMBERTEXT_H

// Numbers read from text, one reader per grammar. Each reads the whole text and answers false
// for a text of any other form; none reads past the text's end.

#include <string>

// Decimal digits and nothing else, the configuration file's whole numbers; saturates far
// beyond every field.
bool readDigits(const std::string& text, double& value);
// Decimal digits with an optional fraction ("27", "27.5", "27500.000000"), the configuration
// file's real numbers, in single precision.
bool readDigitsWithFraction(const std::string& text, float& value);
// A decimal integer with an optional sign, white space after it allowed, within a long: a
// stored value as the receivers' messages take it.
bool readDecimalInteger(const std::string& text, long& value);
// A real number as the C library reads one (an exponent, a hexadecimal form), white space
// after it allowed, finite in single precision: a stored real value.
bool readCReal(const std::string& text, float& value);
// An integer in C notation, as strtol reads it with base 0 ("12", "-3", "0x1F", "017"), white
// space after it allowed: a typed number. `outOfRange` tells of one beyond a long, whose value
// is then the nearest a long holds.
bool readCInteger(const char* text, long& value, bool& outOfRange);
// The integer in C notation that the text begins with, as strtol reads it with base 0; anything
// may follow it ("12abc" reads 12): a number among a switch's values. `outOfRange` as above.
bool readLeadingCInteger(const char* text, long& value, bool& outOfRange);
// A real number in C notation, as strtod reads it ("2.5", "1e3", "0x1p4", "inf", "nan"),
// white space after it allowed: a typed number. `outOfRange` tells of one too large or too
// small for a double, whose value is then strtod's.
bool readCDouble(const char* text, double& value, bool& outOfRange);

#endif
