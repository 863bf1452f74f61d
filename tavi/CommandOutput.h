#ifndef COMMANDOUTPUT_H
#define COMMANDOUTPUT_H

#include <functional>
#include <string>

// Prints the text and a line end on standard output; the text stops at a zero byte.
void printLine(const std::string& text);
// Prints the text as one line; answers -1, a command's failure.
int failedWith(const std::string& text);

// How a request to the receiver ended.
enum class RequestOutcome { DONE, NOT_SENT, FAILED };

// Says on standard error that the named request was not sent (a firmware setting it carries
// was refused, and its own line is already there), "tavi: the <name> request was not sent.".
void reportNotSent(const std::string& name);
// Runs request (true: done) and tells how it ended. When it failed because the library refused
// a firmware setting it needs meanwhile, it never reached the receiver: that is reported
// (reportNotSent) and the outcome is NOT_SENT, never to be taken for the receiver's silence.
// REQUIRES: the program's report is in place (ProgramReport::install).
RequestOutcome requestOutcome(const std::string& name, const std::function<bool()>& request);

#endif
