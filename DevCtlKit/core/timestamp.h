#ifndef TIMESTAMP_H
#define TIMESTAMP_H

#include <sys/time.h>

#include <string>

// The current UTC time as "year/MM/DD H:MM:SS.mmm", e.g. 2026/03/07 9:05:03.042.
std::string timestamp();
// The same text for a given moment; milliseconds are cut, not rounded.
std::string timestamp(const timeval& moment);

#endif
