#ifndef TESTS_CORE_LINKEDRECEIVER_H
#define TESTS_CORE_LINKEDRECEIVER_H

#include <cstdint>
#include <utility>
#include <vector>

#include "support/TestReceiver.h"

// Away from the 127.0.0.N addresses the simulated receivers hold.
constexpr const char* PEER_ADDRESS = "127.0.1.7";
constexpr const char* FOREIGN_ADDRESS = "127.0.1.8";

// A model with one configuration port per peer (0 for none) at the peer address; in remote
// mode unless asked otherwise, so that linking takes no broadcast wait.
struct LinkedReceiver {
    static constexpr uint16_t STATUS_PORT_WORD = 0x4017;
    static constexpr uint16_t IP_WORD = 0x480F;

    explicit LinkedReceiver(std::vector<uint16_t> ports, bool withStatusPort = false, bool remote = true)
        : r(withStatusPort ? std::vector<TestReceiver::Word>{{RECEIVER_IP, IP_WORD},
                                                             {BROADCAST_STATUS_PORT, STATUS_PORT_WORD}}
                           : std::vector<TestReceiver::Word>{{RECEIVER_IP, IP_WORD}}) {
        r.currentPorts = std::move(ports);
        r.setCurrentParameter(RECEIVER_IP, PEER_ADDRESS, 0);
        if (withStatusPort) {
            r.setCurrentParameter(BROADCAST_STATUS_PORT, "0", 0);  // the system picks one
        }
        if (remote) {
            r.setRemote();
        }
    }

    bool link(ParameterSet set = CURRENT, bool passive = false) {
        error = Q_ERROR_FAILED;
        return r._connect(1000, error, set, passive);
    }

    TestReceiver r;
    QUELO_ERRORS error = Q_ERROR_FAILED;
};

#endif
