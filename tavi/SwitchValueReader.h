#ifndef SWITCHVALUEREADER_H
#define SWITCHVALUEREADER_H

// Reads the values that follow a switch. A value in error prints its message on standard
// error, program name first, and ends the program with status 1 (exitOnSwitchError).

#include <vector>

class SwitchValueReader {
public:
    SwitchValueReader(const char* program, int argc, char** argv);

    // Each reader takes the values after the switch at index i and answers the index of the
    // last argument it took.

    // The next argument, whatever it begins with.
    int getStringOpt(int i, char*& value) const;
    // cmin arguments whatever they begin with, then up to cmax in all while they do not
    // begin with "-".
    int getStringOpts(int i, std::vector<char*>& values, int cmin, int cmax) const;
    // A C integer (decimal, 0x hexadecimal, leading-0 octal, optional sign), whole argument.
    int getIntOpt(int i, long& value) const;
    // Up to cmax integers, ending at the first argument that is not one; at least cmin.
    int getIntOpts(int i, std::vector<long>& values, int cmin, int cmax) const;
    // A finite real number that fits a float.
    int getFloatOpt(int i, float& value) const;

    // Range checks against the upper (checkIntLower) and the lower (checkIntHigher) bound;
    // the message gives the 1-based position of the first value out of range.
    void checkIntLower(const char* option, const std::vector<long>& values, long max) const;
    void checkIntHigher(const char* option, const std::vector<long>& values, long min) const;
    // The values taken after the switch at index i are stored as int: refuse any beyond that.
    void checkIntFits(int i, const std::vector<long>& values) const;

private:
    void checkFloatConversion(int i, double value, bool rangeError) const;

    const char* program_;
    int argc_;
    char** argv_;
};

// Prints a parser message on standard error and ends the program with status 1.
[[noreturn]] void refuseSwitch(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Every parser error ends here: exit(1), so atexit handlers (the shell's terminal restore) run.
[[noreturn]] void exitOnSwitchError();

#endif
