#ifndef TESTS_E2E_KTABWRITES_H
#define TESTS_E2E_KTABWRITES_H

// The configuration writes a simulated KTab receiver took: RF and network messages, and the
// table messages whose second byte marks a write (a login's reads are not counted).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SimulatedKTabReceiver.h"

namespace ktabwrites {

const uint8_t TABLE_WRITE = 2;

inline bool isWrite(const SimDatagram& d) {
    if (d.localPort == ktabport::RF || d.localPort == ktabport::NETWORK) {
        return true;
    }
    return d.localPort != ktabport::STATUS_POLL && d.bytes.size() >= 2 && d.bytes[0] == 0 && d.bytes[1] == TABLE_WRITE;
}

// The writes a receiver took on a port.
inline size_t writes(const SimulatedReceiver& sim, uint16_t port) {
    size_t count = 0;
    for (const SimDatagram& d : sim.received(port)) {
        count += isWrite(d);
    }
    return count;
}

// The ports of every configuration write, in the order they came.
inline std::vector<uint16_t> writePorts(const SimulatedReceiver& sim) {
    std::vector<uint16_t> ports;
    for (const SimDatagram& d : sim.datagrams()) {
        if (d.direction == SimDirection::RECEIVED && isWrite(d)) {
            ports.push_back(d.localPort);
        }
    }
    return ports;
}

}  // namespace ktabwrites

#endif
