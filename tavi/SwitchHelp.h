#ifndef SWITCHHELP_H
#define SWITCHHELP_H

// Prints the help on every switch on standard error, pausing four times for a key.
void verboseUsage();

#endif
