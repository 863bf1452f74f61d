#ifndef COMMANDOUTPUT_H
#define COMMANDOUTPUT_H

#include <string>

// Prints the text and a line end on standard output; the text stops at a zero byte.
void printLine(const std::string& text);
// Prints the text as one line; answers -1, a command's failure.
int failedWith(const std::string& text);

#endif
