#ifndef SIMRECEIVERCONFIG_H
#define SIMRECEIVERCONFIG_H

// How a test sets up a simulated receiver of any family; a family's config derives from it
// and adds its model and its own secrets.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "SimIdentity.h"

struct SimReceiverConfig {
    std::string address;                    // "" takes the first free 127.0.0.N (N from 2)
    std::string password = "password";
    std::optional<SimMac> mac;              // default 02-47-19-00-00-N, N the first address's last byte
    bool answerDiscovery = true;            // answer valid discovery requests on 8264 (and 2048)
    bool listenBroadcastDiscovery = false;  // also take broadcasts to UDP 2048 (namespace tests)
    bool followAddressChange = true;        // move to a new loopback address once its change is answered
    // The firmware's transport key; unset, it is read from the receiver settings
    // (ReceiverSecrets) for every message, as the library reads it.
    std::optional<std::array<uint8_t, 16>> transportKey;
};

#endif
