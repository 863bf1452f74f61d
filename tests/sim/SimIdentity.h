#ifndef SIMIDENTITY_H
#define SIMIDENTITY_H

// What every simulated receiver knows of itself, whatever its family: its MAC and the password
// its signatures are made with. A family's state derives from it, so the shared signature
// check and the address rules reach these fields in any family.

#include <array>
#include <cstdint>
#include <string>

using SimAddress = std::array<uint8_t, 4>;  // dotted order
using SimMac = std::array<uint8_t, 6>;

struct SimIdentity {
    SimMac mac{};
    std::string password;  // at most 8 characters count
};

#endif
