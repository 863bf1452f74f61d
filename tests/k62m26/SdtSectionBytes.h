#ifndef SDTSECTIONBYTES_H
#define SDTSECTIONBYTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One section reply of the receivers' SDT read (a 1046-byte K62M26SITable), written byte by
// byte: its head, then services with their descriptors behind the body's first three bytes.
class SdtSectionBytes {
public:
    SdtSectionBytes() : bytes(1046, 0) { word(0, 0x42); }

    SdtSectionBytes& word(size_t offset, unsigned value) {
        bytes.at(offset) = static_cast<unsigned char>(value >> 8);
        bytes.at(offset + 1) = static_cast<unsigned char>(value);
        return *this;
    }
    // A service with a service descriptor (provider, name) and any further descriptor bytes.
    SdtSectionBytes& service(unsigned id, bool scrambled, const std::string& provider, const std::string& name,
                             const std::vector<unsigned char>& otherDescriptors = {}) {
        std::vector<unsigned char> descriptor = {0x48, 0, 0x01, static_cast<unsigned char>(provider.size())};
        descriptor.insert(descriptor.end(), provider.begin(), provider.end());
        descriptor.push_back(static_cast<unsigned char>(name.size()));
        descriptor.insert(descriptor.end(), name.begin(), name.end());
        descriptor[1] = static_cast<unsigned char>(descriptor.size() - 2);
        descriptor.insert(descriptor.end(), otherDescriptors.begin(), otherDescriptors.end());
        return rawService(id, scrambled, descriptor);
    }
    // A service with exactly these descriptor bytes, its loop length their count.
    SdtSectionBytes& rawService(unsigned id, bool scrambled, const std::vector<unsigned char>& descriptors,
                                int loopLength = -1) {
        unsigned length = loopLength < 0 ? static_cast<unsigned>(descriptors.size()) : static_cast<unsigned>(loopLength);
        std::vector<unsigned char> head = {static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id), 0xFC,
                                           static_cast<unsigned char>((scrambled ? 0x10 : 0) | ((length >> 8) & 0x0F)),
                                           static_cast<unsigned char>(length)};
        loop.insert(loop.end(), head.begin(), head.end());
        loop.insert(loop.end(), descriptors.begin(), descriptors.end());
        return *this;
    }
    // The bytes as sent: the loop in place, length covering it unless told otherwise.
    std::vector<unsigned char> reply(unsigned section = 0, unsigned lastSection = 0, int length = -1) {
        std::vector<unsigned char> out = bytes;
        for (size_t i = 0; i < loop.size() && 25 + i < out.size(); ++i) {
            out[25 + i] = loop[i];
        }
        unsigned sectionLength = length < 0 ? static_cast<unsigned>(loop.size() + 15) : static_cast<unsigned>(length);
        out[8] = static_cast<unsigned char>(sectionLength >> 8);
        out[9] = static_cast<unsigned char>(sectionLength);
        out[10] = static_cast<unsigned char>(section >> 8);
        out[11] = static_cast<unsigned char>(section);
        out[12] = static_cast<unsigned char>(lastSection >> 8);
        out[13] = static_cast<unsigned char>(lastSection);
        return out;
    }

    std::vector<unsigned char> bytes;
    std::vector<unsigned char> loop;
};

#endif
