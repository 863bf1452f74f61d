#ifndef PROGRAMGUIDE_H
#define PROGRAMGUIDE_H

// A receiver's program guide: the services of its Service Description Table in the order they
// were read, up to this many; SIZE_PROGRAM_GUIDE reports the same number.
const int PROGRAM_GUIDE_ENTRIES = 300;

#endif
