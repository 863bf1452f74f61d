#ifndef TESTS_E2E_STARTEDK62RECEIVER_H
#define TESTS_E2E_STARTEDK62RECEIVER_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "E2ESupport.h"
#include "SimulatedK62Receiver.h"

// A simulated K62 receiver with that password in `sim`, started and known to the factory.
inline void startK62Receiver(std::unique_ptr<SimulatedK62Receiver>& sim, const std::string& password) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName("K62");
    config.password = password;
    sim.reset(new SimulatedK62Receiver(config));
    ASSERT_TRUE(sim->start()) << sim->error();
    ASSERT_TRUE(factoryBuilds(*sim));
}

#endif
