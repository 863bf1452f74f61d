/*
 * Makes and checks message signatures through one helper, so that signing and checking digest the
 * same range of bytes. The helper fills a credentials structure and leaves the digest in it; the
 * callers compare or copy that digest and then wipe the structure. The request digest stands
 * apart, being a plain SHA-1 without MAC or password.
 */
#include "SimSignature.h"

#include <algorithm>
#include <cstring>

#include "Password.h"
#include "sha1.h"

namespace {

const size_t REQUEST_DIGESTED_BYTES = 4;

// The digest of message's first signedBytes under mac and password, left in credentials;
// false for a message too long to sign.
bool digest(pstruct& credentials, const uint8_t* message, size_t signedBytes, const SimMac& mac,
            const std::string& password) {
    std::copy(mac.begin(), mac.end(), credentials.macaddress);
    // The structure arrives zeroed, which pads a short password. Characters past the eighth are
    // dropped, so "password1" signs like "password".
    std::copy_n(password.begin(), std::min(password.size(), SimSignature::PASSWORD_BYTES), credentials.password);
    return digitalsignature(&credentials, message, static_cast<int>(signedBytes)) == 0;
}

}  // namespace

bool SimSignature::valid(const std::vector<uint8_t>& message, const SimMac& mac, const std::string& password) {
    if (message.size() < DIGEST_BYTES) {
        return false;
    }
    const size_t signedBytes = message.size() - DIGEST_BYTES;
    pstruct credentials{};
    const bool good = digest(credentials, message.data(), signedBytes, mac, password) &&
                      memcmp(credentials.digest, &message[signedBytes], DIGEST_BYTES) == 0;
    wipeCredentials(&credentials);
    return good;
}

void SimSignature::sign(std::vector<uint8_t>& message, const SimMac& mac, const std::string& password) {
    const size_t signedBytes = message.size() - DIGEST_BYTES;
    pstruct credentials{};
    // If no digest can be made, the message keeps its last 20 bytes as they were.
    if (digest(credentials, message.data(), signedBytes, mac, password)) {
        std::copy_n(credentials.digest, DIGEST_BYTES, message.begin() + static_cast<long>(signedBytes));
    }
    wipeCredentials(&credentials);
}

bool SimSignature::validRequestDigest(const std::vector<uint8_t>& request) {
    // Longer requests are allowed; whatever follows byte 23 is not looked at.
    if (request.size() < REQUEST_DIGESTED_BYTES + DIGEST_BYTES) {
        return false;
    }
    unsigned char expected[DIGEST_BYTES];
    SHA1(expected, request.data(), REQUEST_DIGESTED_BYTES);
    return memcmp(expected, &request[REQUEST_DIGESTED_BYTES], DIGEST_BYTES) == 0;
}
