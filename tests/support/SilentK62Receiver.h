#ifndef TESTS_SUPPORT_SILENTK62RECEIVER_H
#define TESTS_SUPPORT_SILENTK62RECEIVER_H

// A K62 receiver whose status replies stop, or turn into packets that cannot be its status, from
// some request on: what the one-shot runs against a receiver that fell silent start from.

#include <cstddef>
#include <memory>

#include "SimulatedK62Receiver.h"

namespace silentk62 {

const char* const PASSWORD = "secret";
// The datagrams on the status port that a login takes when all goes well: the probe, the
// link's first status and the login's own refresh.
const int LOGIN_STATUS_REQUESTS = 3;

inline std::unique_ptr<SimulatedK62Receiver> receiver() {
    KTabSimConfig config;
    config.model = KTabSimModel::byName("K62M20");
    config.password = PASSWORD;
    return std::make_unique<SimulatedK62Receiver>(config);
}

inline SimFaults silence() {
    SimFaults faults;
    faults.silent = true;
    return faults;
}

inline SimFaults longerBy(size_t bytes) {
    SimFaults faults;
    faults.extendBy = bytes;
    return faults;
}

inline SimFaults noise() {
    SimFaults faults;
    faults.garbage = true;
    return faults;
}

// From the from-th status request on, the receiver's status replies get faults.
inline void statusFaultsFrom(SimulatedReceiver& sim, int from, const SimFaults& faults) {
    SimFaultWindow window;
    window.port = ktabport::STATUS_POLL;
    window.from = from;
    window.faults = faults;
    sim.addFaultWindow(window);
}

}  // namespace silentk62

#endif
