#ifndef K83SIMSDT_H
#define K83SIMSDT_H

// The replies a K83 receiver gives to the SI section request: one SDT section at the offsets of
// EN 300 468, as a test lays it out.

#include <cstdint>
#include <string>
#include <vector>

struct K83SimSdt {
    static constexpr size_t SECTION_SIZE = 1048;
    static constexpr size_t LOOP_AT = 27;

    struct Service {
        uint16_t id;
        uint8_t type;
        std::string provider;
        std::string name;
        bool scrambled;
        bool described = true;  // has a service descriptor
    };

    // A whole reply: opcode, table 0x42, the section's length and numbers, the service loop.
    static std::vector<uint8_t> section(unsigned number, unsigned last, const std::vector<Service>& services);
};

#endif
