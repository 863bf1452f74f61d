/*
 * Writes the discovery reply into a zeroed 40-byte buffer at fixed offsets. The fields follow one
 * another without gaps, so changing one field's width would shift everything after it; fields left
 * at their defaults go out as zeros.
 */
#include "SimDiscoveryReply.h"

#include "SimBytes.h"

using namespace simbytes;

std::vector<uint8_t> SimDiscoveryReply::bytes() const {
    std::vector<uint8_t> reply(SIZE);
    put16(reply, 0, OPCODE);
    put16(reply, 2, deviceCode);
    put16(reply, 4, dspVersion);
    put16(reply, 6, dspRevision);
    put16(reply, 8, dspMinorRevision);
    put16(reply, 10, protocolVersion);
    put16(reply, 12, protocolRevision);
    put16(reply, 14, camVersion);
    put16(reply, 16, camRevision);
    put8(reply, 18, fpgaVersion);
    put8(reply, 19, fpgaRevision);
    putBytes(reply, 20, mac);
    putBytes(reply, 26, ip);
    putBytes(reply, 30, mask);
    putBytes(reply, 34, gateway);
    put16(reply, 38, commandPort);
    return reply;
}
