#ifndef DATAGRAMLIMIT_H
#define DATAGRAMLIMIT_H

#include <cstddef>

// The largest datagram exchanged with a receiver; a longer one is cut to it when read.
const size_t DATAGRAM_LIMIT = 1500;

#endif
