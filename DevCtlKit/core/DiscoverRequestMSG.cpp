/*
 * Fills a discovery request in place, its digest last.
 */
#include "DiscoverRequestMSG.h"

#include <cstddef>

#include "MessageRandom.h"
#include "WireFormat.h"
#include "sha1.h"

void buildDiscoverRequest(DiscoverRequestMSG& msg) {
    put16(msg.OpCode, DISCOVER_REQUEST_OPCODE);
    uint16_t word = messageRandom();
    msg.Random[0] = static_cast<unsigned char>(word);
    msg.Random[1] = static_cast<unsigned char>(word >> 8);
    // The digest covers the bytes before Signature, so OpCode and Random must be set first.
    SHA1(msg.Signature, reinterpret_cast<const unsigned char*>(&msg), static_cast<int>(offsetof(DiscoverRequestMSG, Signature)));
}
