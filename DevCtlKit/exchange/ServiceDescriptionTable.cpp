/*
 * Turns the raw service loop of a Service Description Table into a list of named services.
 * describedServices steps through the loop with one offset, reading a service header and then that
 * service's descriptors, and hands each service descriptor to ParseServiceDescriptor. That
 * function fills two fixed buffers through copyName, which are then joined into the display name.
 * Every length taken from the stream is compared with the bytes left before it is followed.
 */
#include "ServiceDescriptionTable.h"

#include <cctype>
#include <cstring>

namespace {

const size_t SERVICE_HEADER = 5;
const size_t DESCRIPTOR_HEADER = 2;
const unsigned char FREE_CA_MODE = 0x10;
const size_t SERVICE_TYPE_BYTE = 2;
const size_t PROVIDER_LENGTH_BYTE = 3;

// Copies up to `count` bytes from `from` (within end) into the name buffer `to`, keeping those
// that `keep` accepts; a zero byte ends the name.
template <class Keep>
void copyName(char* to, const unsigned char* from, size_t count, const unsigned char* end, Keep keep) {
    size_t kept = 0;
    // Dropped bytes use up count but no room in the buffer; kept + 1 reserves the place of the
    // closing zero.
    for (size_t i = 0; i < count && from + i < end && kept + 1 < SERVICE_NAME_BUFFER; ++i) {
        unsigned char c = from[i];
        if (c == 0) {
            break;
        }
        // The range test comes first, so isprint sees only values from 0 to 127.
        if (c < 0x80 && keep(c)) {
            to[kept++] = static_cast<char>(c);
        }
    }
    to[kept] = '\0';
}

}  // namespace

bool ParseServiceDescriptor(char* strA, char* strB, const unsigned char* ptrDesc, size_t size) {
    strA[0] = '\0';
    strB[0] = '\0';
    if (ptrDesc == nullptr || size <= PROVIDER_LENGTH_BYTE) {
        return true;
    }
    const unsigned char* end = ptrDesc + size;
    size_t providerLength = ptrDesc[PROVIDER_LENGTH_BYTE];
    const unsigned char* provider = ptrDesc + PROVIDER_LENGTH_BYTE + 1;
    copyName(strA, provider, providerLength, end, [](unsigned char) { return true; });
    // The service name's length byte follows the provider name, so it must lie before end. In 48
    // 08 01 03 41 42 43 02 58 59, six bytes remain from the provider name on, 3 is less than 6,
    // and the names are "ABC" and "XY".
    if (providerLength >= static_cast<size_t>(end - provider)) {
        return true;
    }
    const unsigned char* serviceLength = provider + providerLength;
    copyName(strB, serviceLength + 1, *serviceLength, end, [](unsigned char c) { return isprint(c) != 0; });
    return true;
}

std::vector<DescribedService> describedServices(const unsigned char* loop, size_t size) {
    std::vector<DescribedService> services;
    size_t at = 0;
    while (loop != nullptr && at < size && size - at >= SERVICE_HEADER) {
        const unsigned char* service = loop + at;
        DescribedService found{static_cast<uint16_t>(service[0] << 8 | service[1]), ""};
        bool scrambled = (service[3] & FREE_CA_MODE) != 0;
        // The low four bits of byte 3 are the high part of the length: 0x91 0x2C gives 300, with
        // free_CA_mode set. The count is signed because a descriptor longer than the remainder
        // takes it below zero, which ends the inner loop.
        long descriptorsLeft = (service[3] & 0x0F) << 8 | service[4];
        at += SERVICE_HEADER;
        char provider[SERVICE_NAME_BUFFER] = "";
        char name[SERVICE_NAME_BUFFER] = "";
        while (descriptorsLeft > 0) {
            // at never exceeds size, so the subtractions cannot wrap. The service being read is
            // discarded here, as it is only added once its descriptors are done.
            if (size - at < DESCRIPTOR_HEADER || size - at - DESCRIPTOR_HEADER < loop[at + 1]) {
                return services;
            }
            size_t descriptorSize = DESCRIPTOR_HEADER + loop[at + 1];
            if (loop[at] == SERVICE_DESCRIPTOR_TAG) {
                ParseServiceDescriptor(provider, name, loop + at, descriptorSize);
                found.serviceType = descriptorSize > SERVICE_TYPE_BYTE ? loop[at + SERVICE_TYPE_BYTE] : 0;
            }
            at += descriptorSize;
            descriptorsLeft -= static_cast<long>(descriptorSize);
        }
        found.name = std::string(provider) + " - " + name + (scrambled ? " (CA)" : "");
        services.push_back(found);
    }
    return services;
}
