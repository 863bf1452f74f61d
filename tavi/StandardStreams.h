#ifndef STANDARDSTREAMS_H
#define STANDARDSTREAMS_H

// Standard input, output and error at the two ends of a run, kept as daemons and coreutils
// keep them.

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no socket or file
// opened later takes one of them and gets what is meant for the terminal. Answers false when
// that cannot be done: the run must not go on.
bool openStandardStreams();

// Prints "tavi: write error: <reason>" on standard error for a write to standard output that
// failed with the given errno (0: the reason is not known, and "tavi: write error" alone is
// printed); the failure counts as reported. Answers the exit status of such a run, 1.
int reportWriteError(int reason);

// As a run ends: flushes and closes standard output, and a write to it that failed, now or
// earlier, is reported and makes the status 1; so does a standard error that could not be
// written, though nothing can say so. Answers the status the run ends with.
int finishStandardStreams(int status);

#endif
