#ifndef SCRIPTEDNETWORK_H
#define SCRIPTEDNETWORK_H

// A network in process, put in place of the system's with useNetwork(): sockets are numbers,
// every datagram sent is recorded, and nothing reaches the system. Datagrams reach sockets as
// the kernel would route them: by destination port (and address, for a socket bound to one),
// and a connected socket takes only those from its peer. Hosts (simulated receivers) attach at
// addresses of their own and are told of every datagram sent there; a responder told of each
// send may also deliver datagrams straight to a socket. A poll with nothing it takes moves the
// virtual clock on to the next delivery due, or by its whole time-out, so a wait that runs out
// costs no real time.

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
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

    // A datagram between a host and the program's sockets, addresses dotted.
    struct Datagram {
        std::string fromAddress;
        uint16_t fromPort;
        std::string toAddress;
        uint16_t toPort;
        std::vector<uint8_t> bytes;
    };

    // A machine on the network, holding hostAddress(); it answers through send().
    class Host {
    public:
        virtual ~Host() = default;
        virtual std::string hostAddress() const = 0;
        // Whether a broadcast to port reaches it.
        virtual bool takesBroadcast(uint16_t port) const = 0;
        virtual void receive(ScriptedNetwork& network, const Datagram& datagram) = 0;
        // The network is going away; the host must not call it again.
        virtual void networkGone() = 0;
    };

    static constexpr const char* PROGRAM_ADDRESS = "127.0.0.1";  // the source of the program's datagrams

    ScriptedNetwork();
    // Restores the system's network.
    ~ScriptedNetwork() override;
    ScriptedNetwork(const ScriptedNetwork&) = delete;
    ScriptedNetwork& operator=(const ScriptedNetwork&) = delete;

    void respond(Responder responder);
    // Queues a datagram on fd as if from address:port; ignored for a socket that is not open or
    // connected elsewhere.
    void deliver(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress, uint16_t fromPort);
    // As deliver, arriving afterMicros from now on the virtual clock: a poll that waits long
    // enough sees it, a shorter one does not.
    void deliverLater(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress, uint16_t fromPort,
                      long long afterMicros);
    // From now on fd is never empty: after each datagram taken from it, the same one arrives
    // again everyMicros later.
    void flood(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress, uint16_t fromPort,
               long long everyMicros);

    void attach(Host& host);
    // Also drops what the host has sent that has not yet arrived.
    void detach(Host& host);
    // A host's datagram, leaving afterMicros from now: then leftNow (when given) runs and the
    // datagram is routed; a socket that is not there any more, or that does not take it, loses it.
    void send(Host& from, const Datagram& datagram, long long afterMicros,
              std::function<void()> leftNow = nullptr);
    // A loopback address from 127.0.0.2 up that no host holds.
    std::string freeAddress() const;
    bool holds(const std::string& address) const { return hostAt(address) != nullptr; }

    const std::vector<Sent>& sent() const { return m_sent; }
    long long nowMicros() const { return m_now; }
    size_t openSockets() const { return m_sockets.size(); }
    // The open socket bound to port, or -1.
    int socketBoundTo(uint16_t port) const;
    // Runs after every pause of the program's, as another party acting while it waits would.
    void afterEachPause(std::function<void()> act) { m_afterPause = std::move(act); }
    // Off, a connected socket takes datagrams from anyone (to show what the filter guards against).
    void filterByPeer(bool on) { m_peerFilter = on; }
    // Another program holds port on every address without SO_REUSEADDR: from now on every bind
    // to it fails with EADDRINUSE, address reuse or not, as the kernel refuses it.
    void holdPort(uint16_t port) { m_heldPorts.insert(port); }
    // The next count sockets asked for are refused with error (EMFILE, say).
    void refuseSockets(int count, int error);
    // From now on every send to port fails with error (ENETUNREACH, say) and goes nowhere.
    void refuseSendsTo(uint16_t port, int error) { m_refusedSends[port] = error; }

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
    int ioctl(int fd, unsigned long request, int* value) override;

private:
    struct Queued {
        std::vector<uint8_t> bytes;
        sockaddr_in from;
    };
    struct Socket {
        uint16_t localPort = 0;
        uint16_t boundPort = 0;  // set by bind()
        in_addr boundAddress{};  // INADDR_ANY unless bound to one
        bool connected = false;
        sockaddr_in peer{};
        std::deque<Queued> queue;
        bool flooded = false;
        Queued flood;
        long long floodEveryMicros = 0;
    };

    // A delivery on its way: to fd when it is one, else routed by the datagram's destination.
    struct Later {
        int fd;
        Datagram datagram;
        long long dueMicros;
        Host* owner;
        std::function<void()> leftNow;
    };

    Socket* find(int fd);
    // Whether socket takes a datagram from the sender, as the kernel's filter of a connected socket.
    bool takes(const Socket& socket, const sockaddr_in& from) const;
    void queueOn(int fd, const std::vector<uint8_t>& bytes, const sockaddr_in& from);
    // Routes a datagram sent to its destination: to the host there, or to the socket bound to it.
    void route(const Datagram& datagram);
    Host* hostAt(const std::string& address) const;
    // Delivers, in order, everything due by now.
    void arriveDue();
    uint16_t nextEphemeralPort();

    std::map<int, Socket> m_sockets;
    std::set<uint16_t> m_heldPorts;
    std::map<uint16_t, int> m_refusedSends;
    int m_refusedSockets = 0;
    int m_socketRefusal = 0;
    std::vector<Sent> m_sent;
    std::deque<Later> m_later;
    std::vector<Host*> m_hosts;
    Responder m_responder;
    std::function<void()> m_afterPause;
    int m_nextFd;
    uint16_t m_nextPort;
    long long m_now;
    bool m_peerFilter = true;
};

#endif
