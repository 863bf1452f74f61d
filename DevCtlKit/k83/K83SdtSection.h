#ifndef K83SDTSECTION_H
#define K83SDTSECTION_H

#include <cstddef>
#include <vector>

#include "ServiceDescriptionTable.h"

// One reply to the K83 SI section request as far as it arrived: the section's numbers and the
// services of its SDT body. The service loop starts at byte 27 and covers length - 15 bytes,
// never past the 1024-byte body nor the bytes received; length 15 or less holds no service.
struct K83SdtSection {
    static const unsigned MAX_SECTION = 255;  // the DVB range of section numbers

    // No table: length 0, a header that did not arrive, or a section number past the range.
    bool empty = true;
    unsigned sectionNumber = 0;
    unsigned lastSectionNumber = 0;
    std::vector<DescribedService> services;

    static K83SdtSection read(const unsigned char* reply, size_t received);
};

#endif
