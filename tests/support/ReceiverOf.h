#ifndef TESTS_SUPPORT_RECEIVEROF_H
#define TESTS_SUPPORT_RECEIVEROF_H

#include <functional>
#include <memory>
#include <string>

#include "SimulatedReceiver.h"

using MakeReceiver = std::function<std::unique_ptr<SimulatedReceiver>()>;

// Makes, on each call, a simulated receiver of the Sim class from a Config with the password
// and whatever adjust changes; a table of cases holds one per row.
template <class Sim, class Config>
MakeReceiver receiverOf(const std::string& password, std::function<void(Config&)> adjust = nullptr) {
    return [password, adjust] {
        Config config;
        config.password = password;
        if (adjust) {
            adjust(config);
        }
        return std::unique_ptr<SimulatedReceiver>(new Sim(config));
    };
}

#endif
