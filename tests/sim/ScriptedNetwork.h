#ifndef SCRIPTEDNETWORK_H
#define SCRIPTEDNETWORK_H

// A network in process, put in place of the system's with useNetwork(): sockets are numbers,
// every datagram sent is recorded, and a responder told of each send may deliver datagrams that
// are queued at once on any socket. A poll with nothing queued moves the virtual clock on by its
// whole time-out, so a wait that runs out costs no real time. Nothing reaches the system.

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "NetworkCalls.h"

class ScriptedNetwork final : public NetworkCalls {
public:
    struct Sent {
        int fd;
        std::string to;  // dotted destination
        uint16_t port;
        std::vector<uint8_t> bytes;
        long long atMicros;
    };
    using Responder = std::function<void(ScriptedNetwork&, const Sent&)>;

    ScriptedNetwork();
    // Restores the system's network.
    ~ScriptedNetwork() override;
    ScriptedNetwork(const ScriptedNetwork&) = delete;
    ScriptedNetwork& operator=(const ScriptedNetwork&) = delete;

    void respond(Responder responder);
    // Queues a datagram on fd as if from address:port; ignored for a socket that is not open.
    void deliver(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress, uint16_t fromPort);
    // As deliver, arriving afterMicros from now on the virtual clock: a poll that waits long
    // enough sees it, a shorter one does not.
    void deliverLater(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress, uint16_t fromPort,
                      long long afterMicros);
    // From now on fd is never empty: after each datagram taken from it, the same one arrives
    // again everyMicros later.
    void flood(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress, uint16_t fromPort,
               long long everyMicros);

    const std::vector<Sent>& sent() const { return m_sent; }
    long long nowMicros() const { return m_now; }
    size_t openSockets() const { return m_sockets.size(); }
    // The open socket bound to port, or -1.
    int socketBoundTo(uint16_t port) const;

    int socket(int domain, int type, int protocol) override;
    int setsockopt(int fd, int level, int name, const void* value, socklen_t length) override;
    int bind(int fd, const sockaddr* address, socklen_t length) override;
    int connect(int fd, const sockaddr* address, socklen_t length) override;
    int getpeername(int fd, sockaddr* address, socklen_t* length) override;
    int close(int fd) override;
    ssize_t sendto(int fd, const void* data, size_t size, int flags, const sockaddr* to, socklen_t toLength) override;
    ssize_t recvfrom(int fd, void* into, size_t capacity, int flags, sockaddr* from, socklen_t* fromLength) override;
    int poll(pollfd* entries, nfds_t count, int timeoutMillis) override;
    long long monotonicMicros() override { return m_now; }
    // Moves the virtual clock on by micros; the deliveries due by then arrive.
    void pause(long long micros) override;

private:
    struct Queued {
        std::vector<uint8_t> bytes;
        sockaddr_in from;
    };
    struct Socket {
        uint16_t boundPort = 0;
        bool connected = false;
        sockaddr_in peer{};
        std::deque<Queued> queue;
        bool flooded = false;
        Queued flood;
        long long floodEveryMicros = 0;
    };

    struct Later {
        int fd;
        Queued datagram;
        long long dueMicros;
    };

    Socket* find(int fd);
    // Queues the deliveries due by the time given on the sockets they are for.
    void arriveUntil(long long micros);

    std::map<int, Socket> m_sockets;
    std::vector<Sent> m_sent;
    std::vector<Later> m_later;
    Responder m_responder;
    int m_nextFd;
    long long m_now;
};

#endif
