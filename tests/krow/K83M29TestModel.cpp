/*
 * Builds a zeroed status packet buffer and fills in just the address, device code, firmware and
 * FPGA bytes the tests need.
 */
#include "K83M29TestModel.h"

std::vector<unsigned char> k83m29StatusPacket(unsigned dspByte) {
    std::vector<unsigned char> packet(1500, 0);
    const unsigned char mac[] = {0x02, 0x47, 0x19, 0x0a, 0x0b, 0x0c};
    for (size_t i = 0; i < sizeof mac; ++i) {
        packet[4 + i] = mac[i];
    }
    packet[2] = 3;
    packet[3] = 1;
    packet[32] = 144;
    packet[33] = static_cast<unsigned char>(dspByte);
    return packet;
}
