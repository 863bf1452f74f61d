/*
 * Plays a UDP peer that records what it is sent and returns the reply stored for the port, over
 * one of two transports. start() binds real sockets and runs serve() on a thread; attach()
 * registers with a ScriptedNetwork, which calls receive() instead. Both pass each datagram through
 * take(), where the lock guards the requests and replies shared with the test's thread. The socket
 * map has no lock: it is filled before the thread starts and closed after it is joined.
 */
#include "ProbeResponder.h"

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "discovery/ReceiverSearch.h"

ProbeResponder::ProbeResponder() = default;

ProbeResponder::~ProbeResponder() {
    // Still set only if the network outlives this host, since networkGone() clears it; detaching
    // keeps the network from calling a destroyed object.
    if (scripted != nullptr) {
        scripted->detach(*this);
    }
    stopping = true;
    // Joined before the sockets are closed, because serve() polls them until it sees the flag.
    if (server.joinable()) {
        server.join();
    }
    for (const auto& entry : sockets) {
        close(entry.second);
    }
}

bool ProbeResponder::start() {
    at = claim.claimFirstFree();
    if (at.empty()) {
        return false;
    }
    for (uint16_t port : {PROBE_STATUS_PORT, PROBE_DISCOVERY_PORT}) {
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        inet_pton(AF_INET, claim.address().c_str(), &where.sin_addr);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
            if (fd >= 0) {
                close(fd);
            }
            return false;
        }
        // Stored at once, so the destructor closes the first socket even when the second port
        // fails.
        sockets[port] = fd;
    }
    server = std::thread([this] { serve(); });
    return true;
}

bool ProbeResponder::attach(ScriptedNetwork& network) {
    at = network.freeAddress();
    if (at.empty()) {
        return false;
    }
    scripted = &network;
    network.attach(*this);
    return true;
}

void ProbeResponder::receive(ScriptedNetwork& network, const ScriptedNetwork::Datagram& datagram) {
    if (datagram.toPort != PROBE_STATUS_PORT && datagram.toPort != PROBE_DISCOVERY_PORT) {
        return;  // nothing bound there
    }
    if (std::optional<std::vector<uint8_t>> reply = take(datagram.toPort, datagram.bytes)) {
        network.send(*this, {at, datagram.toPort, datagram.fromAddress, datagram.fromPort, *reply}, 0);
    }
}

std::optional<std::vector<uint8_t>> ProbeResponder::take(uint16_t port, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(lock);
    // Recorded before the reply is looked up, so a silent port still shows its requests.
    requests[port].push_back(bytes);
    auto reply = replies.find(port);
    return reply == replies.end() ? std::nullopt : std::make_optional(reply->second);
}

void ProbeResponder::answer(uint16_t port, std::vector<uint8_t> reply) {
    std::lock_guard<std::mutex> guard(lock);
    replies[port] = std::move(reply);
}

std::vector<std::vector<uint8_t>> ProbeResponder::received(uint16_t port) const {
    std::lock_guard<std::mutex> guard(lock);
    auto found = requests.find(port);
    return found == requests.end() ? std::vector<std::vector<uint8_t>>() : found->second;
}

bool ProbeResponder::waitForReceived(uint16_t port, size_t count, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Checked before the deadline, so a time-out of 0 succeeds when enough has already arrived.
    // The lock is free during the sleep, which lets take() record.
    while (received(port).size() < count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ProbeResponder::serve() {
    while (!stopping) {
        std::vector<pollfd> entries;
        std::vector<uint16_t> ports;
        for (const auto& entry : sockets) {
            entries.push_back(pollfd{entry.second, POLLIN, 0});
            ports.push_back(entry.first);
        }
        // The 20 ms limit bounds how long the destructor waits for the thread to notice stopping.
        if (poll(entries.data(), entries.size(), 20) <= 0) {
            continue;
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!(entries[i].revents & POLLIN)) {
                continue;
            }
            std::vector<uint8_t> bytes(1500);
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            ssize_t got = recvfrom(entries[i].fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                   &fromSize);
            if (got < 0) {
                continue;
            }
            // An empty datagram gives 0 and is recorded as an empty entry; only a negative result
            // is skipped.
            bytes.resize(static_cast<size_t>(got));
            if (std::optional<std::vector<uint8_t>> reply = take(ports[i], bytes)) {
                sendto(entries[i].fd, reply->data(), reply->size(), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
            }
        }
    }
}
