/*
 * Supplies the fixed identity and keys that the receiver tests share, and builds and reads the
 * datagrams they exchange. testConfig() gives a receiver the same MAC and password that
 * signedRequest() signs with by default, so the two must change together or the signatures no
 * longer match.
 */
#ifndef SIMTESTCONFIG_H
#define SIMTESTCONFIG_H

// The credentials and firmware secrets of the self-tests (those of sim_witness.py), and the
// builders of the test datagrams.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "SimulatedKTabReceiver.h"
#include "TestSigner.h"

const SimMac TEST_MAC = {0x02, 0x47, 0x19, 0xAA, 0xBB, 0xCC};
// The signer uses at most eight characters and fills up with zeros, so this one is signed as six
// letters and two zero bytes.
const char* const TEST_PASSWORD = "secret";
const std::array<uint8_t, 16> TEST_TRANSPORT_KEY = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                    0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
const uint32_t TEST_KEY_STEP = 0x01020304;
const std::array<uint8_t, 4> TEST_RESET_WORD = {0x54, 0x45, 0x53, 0x54};

inline KTabSimConfig testConfig(const std::string& model = "K62M20") {
    KTabSimConfig config;
    config.model = KTabSimModel::byName(model);
    config.password = TEST_PASSWORD;
    config.mac = TEST_MAC;
    config.transportKey = TEST_TRANSPORT_KEY;
    config.keyStep = TEST_KEY_STEP;
    config.resetWord = TEST_RESET_WORD;
    return config;
}

// The part of a signed message before its tail: size - 22 bytes, Opcode first.
inline std::vector<uint8_t> messageBody(size_t size, uint16_t opcode) {
    // The 22 bytes are the tail that sign() appends: 2 of Random and 20 of signature. The size
    // must be at least 24, as the opcode needs two bytes and a size under 22 would wrap round to a
    // huge one. Bytes after the opcode stay zero.
    std::vector<uint8_t> body(size - 22);
    body[0] = static_cast<uint8_t>(opcode >> 8);
    body[1] = static_cast<uint8_t>(opcode);
    return body;
}

inline std::vector<uint8_t> signedRequest(size_t size, uint16_t opcode, const std::string& password = TEST_PASSWORD,
                                          uint16_t random = 0x1234) {
    return TestSigner(TEST_MAC, password).sign(messageBody(size, opcode), random);
}

inline std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    // Takes whole pairs only: "0A1" gives the one byte 0x0A and drops the last digit. A pair that
    // does not start as a number makes stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

inline uint16_t word(const std::vector<uint8_t>& bytes, size_t at) {
    // High byte first: 0x12, 0x34 reads as 0x1234. at() throws past the end, so a packet that is
    // too short fails its test instead of reading stray memory.
    return static_cast<uint16_t>((bytes.at(at) << 8) | bytes.at(at + 1));
}

const uint8_t STATUS_REQUEST_BYTES[] = {0x47, 0x47, 0x48, 0x48, 0x49, 0x49};
const std::vector<uint8_t> STATUS_REQUEST(STATUS_REQUEST_BYTES, STATUS_REQUEST_BYTES + 6);

#endif
