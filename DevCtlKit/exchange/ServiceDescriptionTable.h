#ifndef SERVICEDESCRIPTIONTABLE_H
#define SERVICEDESCRIPTIONTABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The service loop of a Service Description Table section (EN 300 468) as a receiver copies it
// out of the stream. Each service: its id (16 bits), a flag byte, free_CA_mode (0x10) and the
// 12-bit length of its descriptor loop, then the descriptors (tag, length, content). Nothing
// is read past the bytes the loop was given.

const size_t SERVICE_NAME_BUFFER = 128;  // 127 characters and the terminating zero
const unsigned char SERVICE_DESCRIPTOR_TAG = 0x48;

struct DescribedService {
    uint16_t serviceId;
    // The provider name, " - ", the service name, and " (CA)" when free_CA_mode is set.
    std::string name;
    // Of its service descriptor; 0 without one.
    unsigned serviceType = 0;
};

// The services of a loop of `size` bytes at loop, in order. A service or descriptor that runs
// past the loop's end is cut off, and the walk ends with the services before it.
std::vector<DescribedService> describedServices(const unsigned char* loop, size_t size);

// The names of the service descriptor of `size` bytes at ptrDesc (from its tag byte): the
// provider name into strA and the service name into strB, each zero-terminated and at most 127
// characters (both SERVICE_NAME_BUFFER bytes). Bytes from 0x80 up are dropped, and from the
// service name every byte that is not printable; a zero byte ends a name; the names stop where
// the descriptor's bytes do. Always true.
bool ParseServiceDescriptor(char* strA, char* strB, const unsigned char* ptrDesc, size_t size);

#endif
