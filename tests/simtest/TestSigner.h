#ifndef TESTSIGNER_H
#define TESTSIGNER_H

// Signs test datagrams as the protocol defines it (chained-SHA-1 key from MAC and password,
// keyed SHA-1 with 20-byte pads), written here apart from the library's signing; the witness
// test pins it to the Python computation.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sha1.h"

class TestSigner {
public:
    TestSigner(const std::array<uint8_t, 6>& mac, const std::string& password) : mac(mac) {
        std::copy_n(password.begin(), std::min<size_t>(password.size(), 8), this->password.begin());
    }

    // body, then Random low byte first, then the signature over both.
    std::vector<uint8_t> sign(std::vector<uint8_t> body, uint16_t random) const {
        body.push_back(static_cast<uint8_t>(random));
        body.push_back(static_cast<uint8_t>(random >> 8));
        const std::array<uint8_t, 20> key = signingKey();
        std::vector<uint8_t> inner(key.begin(), key.end());
        for (uint8_t& byte : inner) {
            byte ^= 0x36;
        }
        inner.insert(inner.end(), body.begin(), body.end());
        std::vector<uint8_t> outer(key.begin(), key.end());
        for (uint8_t& byte : outer) {
            byte ^= 0x5C;
        }
        const std::array<uint8_t, 20> innerDigest = sha1(inner);
        outer.insert(outer.end(), innerDigest.begin(), innerDigest.end());
        const std::array<uint8_t, 20> signature = sha1(outer);
        body.insert(body.end(), signature.begin(), signature.end());
        return body;
    }

private:
    std::array<uint8_t, 6> mac;
    std::array<uint8_t, 8> password{};

    static std::array<uint8_t, 20> sha1(const std::vector<uint8_t>& data) {
        std::array<uint8_t, 20> digest{};
        SHA1(digest.data(), data.data(), static_cast<int>(data.size()));
        return digest;
    }

    std::array<uint8_t, 20> signingKey() const {
        std::vector<uint8_t> seed(mac.begin(), mac.end());
        seed.insert(seed.end(), password.begin(), password.end());
        std::array<uint8_t, 20> link = sha1(seed);
        std::array<uint8_t, 20> key = link;
        for (int round = 0; round < 7; ++round) {
            std::vector<uint8_t> next(password.begin(), password.end());
            next.insert(next.end(), link.begin(), link.end());
            link = sha1(next);
            for (size_t i = 0; i < key.size(); ++i) {
                key[i] ^= link[i];
            }
        }
        return key;
    }
};

#endif
