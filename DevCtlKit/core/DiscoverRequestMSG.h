#ifndef DISCOVERREQUESTMSG_H
#define DISCOVERREQUESTMSG_H

#include <cstddef>
#include <cstdint>

const uint16_t DISCOVER_REQUEST_OPCODE = 0x800C;
const int DISCOVER_REQUEST_SIZE = 24;
// The reply's size: only a datagram of exactly this size answers the request.
const size_t DISCOVERY_REPLY_SIZE = 40;

// The discovery request: the opcode (big-endian), a random word (low byte first) and the plain
// SHA-1 of those four bytes, with no key or password, so any receiver can check it.
struct DiscoverRequestMSG {
    unsigned char OpCode[2];
    unsigned char Random[2];
    unsigned char Signature[20];
};
static_assert(sizeof(DiscoverRequestMSG) == DISCOVER_REQUEST_SIZE, "DiscoverRequestMSG is 24 bytes");

// Fills msg with the opcode, a fresh word from messageRandom() and the digest.
void buildDiscoverRequest(DiscoverRequestMSG& msg);

#endif
