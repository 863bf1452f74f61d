#ifndef TESTS_DISCOVERY_PROBERESPONDER_H
#define TESTS_DISCOVERY_PROBERESPONDER_H

// The far end of a one-address probe: on a loopback address of its own, it takes datagrams on
// the status-poll and discovery ports, records them, and answers each port with fixed bytes
// (or not at all). Attached to a ScriptedNetwork instead of started, it does the same in
// process, at once on the network's virtual clock.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackAddressClaim.h"
#include "ScriptedNetwork.h"

class ProbeResponder : private ScriptedNetwork::Host {
public:
    ProbeResponder();
    ~ProbeResponder() override;
    ProbeResponder(const ProbeResponder&) = delete;
    ProbeResponder& operator=(const ProbeResponder&) = delete;

    // Claims an address, binds 8209 and 8264 there and starts answering. False when any fails.
    bool start();
    // Instead of start(): answers at the first address free on the scripted network.
    bool attach(ScriptedNetwork& network);
    const std::string& address() const { return at; }

    // Bytes to answer every datagram on port with; unset: stay silent.
    void answer(uint16_t port, std::vector<uint8_t> reply);
    std::vector<std::vector<uint8_t>> received(uint16_t port) const;
    // Whether count datagrams have arrived on port within timeoutMs: the serving thread may
    // record the last one just after the prober has given up on it.
    bool waitForReceived(uint16_t port, size_t count, int timeoutMs) const;

private:
    void serve();
    // Records a datagram on port; the reply to send, if any.
    std::optional<std::vector<uint8_t>> take(uint16_t port, const std::vector<uint8_t>& bytes);

    std::string hostAddress() const override { return at; }
    bool takesBroadcast(uint16_t) const override { return false; }
    void receive(ScriptedNetwork& network, const ScriptedNetwork::Datagram& datagram) override;
    void networkGone() override { scripted = nullptr; }

    LoopbackAddressClaim claim;
    std::string at;
    ScriptedNetwork* scripted = nullptr;
    std::map<uint16_t, int> sockets;
    std::map<uint16_t, std::vector<uint8_t>> replies;
    std::map<uint16_t, std::vector<std::vector<uint8_t>>> requests;
    mutable std::mutex lock;
    std::atomic<bool> stopping{false};
    std::thread server;
};

#endif
