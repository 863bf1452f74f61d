#ifndef SIMSIGNATURE_H
#define SIMSIGNATURE_H

// The receiver's side of message signing: a signed message ends in the 20-byte digest of all
// the bytes before it under the receiver's MAC and password (the first eight bytes count, zero
// padded). A discovery or identify request carries the SHA-1 of its first four bytes instead.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SimIdentity.h"

class SimSignature {
public:
    static constexpr size_t DIGEST_BYTES = 20;
    static constexpr size_t PASSWORD_BYTES = 8;

    // Whether message ends in its digest under mac and password.
    static bool valid(const std::vector<uint8_t>& message, const SimMac& mac, const std::string& password);
    // Writes the digest of everything before its last 20 bytes over them.
    // REQUIRES: message holds at least DIGEST_BYTES.
    static void sign(std::vector<uint8_t>& message, const SimMac& mac, const std::string& password);
    // Whether bytes 4-23 of request are the SHA-1 of bytes 0-3.
    static bool validRequestDigest(const std::vector<uint8_t>& request);
};

#endif
