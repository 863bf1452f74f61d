/*
 * Checks the header of a section reply, then cuts out the service loop and has describedServices
 * turn it into a list. The header numbers are filled in before the body is looked at, so a section
 * without services still counts as a table that arrived.
 */
#include "K83SdtSection.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "K83Messages.h"
#include "WireFormat.h"

namespace {

const size_t SECTION_OVERHEAD = 15;
const size_t SERVICE_LOOP_START = offsetof(K83M39SITable, SiTable) + 3;

}  // namespace

K83SdtSection K83SdtSection::read(const unsigned char* reply, size_t received) {
    K83SdtSection section;
    uint16_t length = 0, number = 0, last = 0;
    if (reply == nullptr || !get16(reply, received, offsetof(K83M39SITable, length), length) ||
        !get16(reply, received, offsetof(K83M39SITable, sectionNumber), number) ||
        !get16(reply, received, offsetof(K83M39SITable, lastSectionNumber), last) || length == 0 ||
        number > MAX_SECTION || last > MAX_SECTION) {
        return section;
    }
    section.empty = false;
    section.sectionNumber = number;
    section.lastSectionNumber = last;
    if (length <= SECTION_OVERHEAD) {
        return section;
    }
    // A length of 35 means a loop of 20 bytes, from byte 27 up to 47. The smallest limit wins, so
    // a length larger than the reply cannot move the end past the received bytes.
    size_t loopEnd = std::min({SERVICE_LOOP_START + (length - SECTION_OVERHEAD), received, sizeof(K83M39SITable)});
    if (loopEnd > SERVICE_LOOP_START) {
        section.services = describedServices(reply + SERVICE_LOOP_START, loopEnd - SERVICE_LOOP_START);
    }
    // The provider names keep control characters that the service names drop; a name goes to
    // a terminal, so neither keeps them here.
    for (DescribedService& service : section.services) {
        service.name.erase(std::remove_if(service.name.begin(), service.name.end(),
                                          [](char c) { return isprint(static_cast<unsigned char>(c)) == 0; }),
                           service.name.end());
    }
    return section;
}
