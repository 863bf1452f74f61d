#ifndef TESTS_SUPPORT_LOCALRECEIVERS_H
#define TESTS_SUPPORT_LOCALRECEIVERS_H

// The receivers on the local network that a search is to find, each broadcasting its status as
// receivers do. How they join the network is the test's: started on loopback (inside the test
// namespace) or attached to a scripted network.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "SimulatedK83M29Receiver.h"

class LocalReceivers {
public:
    using Join = std::function<bool(SimulatedReceiver&)>;

    static constexpr int STATUS_INTERVAL_MS = 400;
    // The status port of a receiver that broadcasts no status.
    static constexpr uint16_t NO_STATUS = 0;

    explicit LocalReceivers(Join join) : m_join(std::move(join)) {}

    // A table-protocol receiver of model that answers the broadcast discovery; mac and
    // deviceCode, when given, replace the model's own.
    static K83M29SimConfig ktabConfig(const std::string& model, const SimMac* mac = nullptr, int deviceCode = 0) {
        K83M29SimConfig config;
        config.model = model == K83M29_SIM_MODEL.name ? K83M29_SIM_MODEL : KTabSimModel::byName(model);
        if (deviceCode != 0) {
            config.model.deviceCode = static_cast<uint8_t>(deviceCode);
        }
        config.listenBroadcastDiscovery = true;
        if (mac != nullptr) {
            config.mac = *mac;
        }
        return config;
    }

    // Joins sim to the network and has it broadcast its status to statusPort every
    // STATUS_INTERVAL_MS (unless NO_STATUS); it lives as long as this object.
    template <class Sim>
    Sim* add(std::unique_ptr<Sim> sim, uint16_t statusPort) {
        EXPECT_TRUE(m_join(*sim)) << sim->error();
        if (statusPort != NO_STATUS) {
            sim->startPeriodicStatus("255.255.255.255", statusPort, STATUS_INTERVAL_MS);
        }
        Sim* added = sim.get();
        m_all.push_back(std::move(sim));
        return added;
    }

    // A receiver of ktabConfig(model, mac, deviceCode), of the model's family.
    SimulatedKTabReceiver* addKTab(const std::string& model, uint16_t statusPort, const SimMac* mac = nullptr,
                                   int deviceCode = 0) {
        const K83M29SimConfig config = ktabConfig(model, mac, deviceCode);
        std::unique_ptr<SimulatedKTabReceiver> sim;
        if (config.model.family == KTabFamily::KROW) {
            sim.reset(new SimulatedK83M29Receiver(config));
        } else if (config.model.family == KTabFamily::K62) {
            sim.reset(new SimulatedK62Receiver(config));
        } else {
            sim.reset(new SimulatedK41TabReceiver(config));
        }
        return add(std::move(sim), statusPort);
    }

    const std::vector<std::unique_ptr<SimulatedReceiver>>& all() const { return m_all; }

private:
    Join m_join;
    std::vector<std::unique_ptr<SimulatedReceiver>> m_all;
};

#endif
