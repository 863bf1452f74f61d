#ifndef TESTS_SUPPORT_FACTORYBUILDS_H
#define TESTS_SUPPORT_FACTORYBUILDS_H

#include <memory>
#include <vector>

#include "Receiver.h"
#include "SimulatedReceiver.h"
#include "discovery/ReceiverFactory.h"

// Whether this build's factory makes a model object of the simulated receiver's model. Tests
// that run the program assert it first, so a model dropped from the factory's table fails as
// such rather than as output that does not match.
inline bool factoryBuilds(const SimulatedReceiver& sim) {
    std::vector<uint8_t> packet = sim.statusPacketNow();
    std::unique_ptr<Receiver> made(ReceiverFactory::Create(packet.data(), packet.size(), "", 0, true));
    return made != nullptr;
}

#endif
