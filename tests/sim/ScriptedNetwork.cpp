/*
 * Stands in for the system's UDP calls with a map of sockets, each with a queue of datagrams, and
 * a virtual clock. sendto() records a datagram and routes it at once to a host or a socket; sends
 * by hosts and delayed deliveries wait in m_later, sorted by due time, until arriveDue() hands
 * them on. recvfrom(), poll() and pause() call it, and they alone move the clock. Hosts and
 * callbacks run inside these calls and may call back in, so the order of steps matters. Nothing is
 * locked: calls must not overlap between threads.
 */
#include "ScriptedNetwork.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Far above any descriptor the process holds, so that a stray real call on one fails.
const int FIRST_FD = 1 << 20;
const uint16_t FIRST_EPHEMERAL_PORT = 32768;
const uint16_t LAST_EPHEMERAL_PORT = 60999;
const long long START_MICROS = 1000000000LL;
// A poll without a time-out would wait for ever on a silent network: it is given this much.
const long long ENDLESS_POLL_MICROS = 60 * 1000 * NetworkCalls::MICROS_PER_MILLI;
// The one address routed as a broadcast; a subnet's broadcast address is treated as a single
// destination.
const char* const BROADCAST = "255.255.255.255";

// Sets errno and returns -1, so that callers see a failure just as from a system call.
int failWith(int error) {
    errno = error;
    return -1;
}

sockaddr_in socketAddress(const std::string& dotted, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, dotted.c_str(), &address.sin_addr);
    return address;
}

std::string dottedOf(const in_addr& address) {
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, dotted, sizeof dotted);
    return dotted;
}

}  // namespace

ScriptedNetwork::ScriptedNetwork() : m_nextFd(FIRST_FD), m_nextPort(FIRST_EPHEMERAL_PORT), m_now(START_MICROS) {
    useNetwork(this);
}

ScriptedNetwork::~ScriptedNetwork() {
    // Each host drops its pointer to the network here. networkGone() must not call detach(), which
    // would change the list during this loop.
    for (Host* host : m_hosts) {
        host->networkGone();
    }
    useNetwork(nullptr);
}

void ScriptedNetwork::respond(Responder responder) { m_responder = std::move(responder); }

bool ScriptedNetwork::takes(const Socket& socket, const sockaddr_in& from) const {
    return !m_peerFilter || !socket.connected ||
           (socket.peer.sin_addr.s_addr == from.sin_addr.s_addr && socket.peer.sin_port == from.sin_port);
}

void ScriptedNetwork::queueOn(int fd, const std::vector<uint8_t>& bytes, const sockaddr_in& from) {
    Socket* socket = find(fd);
    // A closed or unwilling socket loses the datagram silently, as with UDP, and the sender gets
    // no error.
    if (socket != nullptr && takes(*socket, from)) {
        socket->queue.push_back({bytes, from});
    }
}

void ScriptedNetwork::deliver(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress,
                              uint16_t fromPort) {
    queueOn(fd, bytes, socketAddress(fromAddress, fromPort));
}

void ScriptedNetwork::deliverLater(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress,
                                   uint16_t fromPort, long long afterMicros) {
    const long long due = m_now + afterMicros;
    // Inserting before the first later entry keeps the list sorted and equal times in the order
    // sent: with 10, 20 and 30 waiting, a new 20 goes between the old 20 and the 30. arriveDue()
    // relies on this, as it looks only at the front.
    auto after = std::find_if(m_later.begin(), m_later.end(), [due](const Later& l) { return l.dueMicros > due; });
    m_later.insert(after, Later{fd, {fromAddress, fromPort, "", 0, bytes}, due, nullptr, nullptr});
}

void ScriptedNetwork::send(Host& from, const Datagram& datagram, long long afterMicros,
                           std::function<void()> leftNow) {
    const long long due = m_now + std::max(0LL, afterMicros);
    auto after = std::find_if(m_later.begin(), m_later.end(), [due](const Later& l) { return l.dueMicros > due; });
    // The -1 marks a datagram to be routed by address rather than put on a given socket. The owner
    // lets detach() find and drop it.
    m_later.insert(after, Later{-1, datagram, due, &from, std::move(leftNow)});
}

void ScriptedNetwork::arriveDue() {
    // The front is read afresh each time round, so something queued with no delay by a callback is
    // delivered in this same pass.
    while (!m_later.empty() && m_later.front().dueMicros <= m_now) {
        // Taken off first: what runs as it leaves may send again.
        Later next = std::move(m_later.front());
        m_later.pop_front();
        if (next.leftNow) {
            next.leftNow();
        }
        if (next.fd >= 0) {
            deliver(next.fd, next.datagram.bytes, next.datagram.fromAddress, next.datagram.fromPort);
        } else {
            route(next.datagram);
        }
    }
}

ScriptedNetwork::Host* ScriptedNetwork::hostAt(const std::string& address) const {
    for (Host* host : m_hosts) {
        if (host->hostAddress() == address) {
            return host;
        }
    }
    return nullptr;
}

void ScriptedNetwork::route(const Datagram& datagram) {
    if (datagram.toAddress == BROADCAST) {
        // Loops over a copy, since receive() may attach or detach hosts and so invalidate
        // iterators of the real list.
        for (Host* host : std::vector<Host*>(m_hosts)) {
            if (host->takesBroadcast(datagram.toPort)) {
                host->receive(*this, datagram);
            }
        }
    } else if (Host* host = hostAt(datagram.toAddress)) {
        // A host takes precedence over sockets: once one holds the address, no socket is
        // considered, even if the host ignores the port.
        host->receive(*this, datagram);
        return;
    }
    const sockaddr_in from = socketAddress(datagram.fromAddress, datagram.fromPort);
    in_addr to{};
    inet_pton(AF_INET, datagram.toAddress.c_str(), &to);
    for (auto& entry : m_sockets) {
        const Socket& socket = entry.second;
        const bool addressMatches = socket.boundAddress.s_addr == INADDR_ANY || socket.boundAddress.s_addr == to.s_addr;
        if (socket.localPort == datagram.toPort && addressMatches) {
            queueOn(entry.first, datagram.bytes, from);
            // A single destination ends at the first matching socket in descriptor order, even
            // when that socket's peer filter drops the datagram.
            if (datagram.toAddress != BROADCAST) {
                return;
            }
        }
    }
}

void ScriptedNetwork::flood(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress,
                            uint16_t fromPort, long long everyMicros) {
    Socket* socket = find(fd);
    const sockaddr_in from = socketAddress(fromAddress, fromPort);
    if (socket != nullptr && takes(*socket, from)) {
        socket->queue.push_back({bytes, from});
        socket->flooded = true;
        // This copy is what recvfrom() puts back whenever the queue runs empty. The first one is
        // queued right away, without moving the clock.
        socket->flood = socket->queue.back();
        socket->floodEveryMicros = everyMicros;
    }
}

// Only the pointer is kept, so a host must detach before it is destroyed.
void ScriptedNetwork::attach(Host& host) { m_hosts.push_back(&host); }

void ScriptedNetwork::detach(Host& host) {
    m_hosts.erase(std::remove(m_hosts.begin(), m_hosts.end(), &host), m_hosts.end());
    // Pending sends go too, since their leftNow callbacks may refer to the host.
    m_later.erase(std::remove_if(m_later.begin(), m_later.end(), [&](const Later& l) { return l.owner == &host; }),
                  m_later.end());
}

std::string ScriptedNetwork::freeAddress() const {
    for (int last = 2; last < 255; ++last) {
        const std::string address = "127.0.0." + std::to_string(last);
        if (hostAt(address) == nullptr) {
            return address;
        }
    }
    return "";
}

ScriptedNetwork::Socket* ScriptedNetwork::find(int fd) {
    auto found = m_sockets.find(fd);
    return found == m_sockets.end() ? nullptr : &found->second;
}

uint16_t ScriptedNetwork::nextEphemeralPort() {
    // Never the port of an open socket, and not again soon: a late reply to a closed socket's
    // port must find nothing there, as it would in the kernel.
    for (;;) {
        const uint16_t port = m_nextPort;
        // Wraps from 60999 to 32768. The loop ends as long as one of these 28232 ports is free.
        m_nextPort = port == LAST_EPHEMERAL_PORT ? FIRST_EPHEMERAL_PORT : port + 1;
        bool inUse = std::any_of(m_sockets.begin(), m_sockets.end(),
                                 [port](const auto& entry) { return entry.second.localPort == port; });
        if (!inUse) {
            return port;
        }
    }
}

void ScriptedNetwork::refuseSockets(int count, int error) {
    m_refusedSockets = count;
    m_socketRefusal = error;
}

int ScriptedNetwork::socket(int domain, int type, int) {
    // The non-blocking and close-on-exec flags are masked out, so SOCK_DGRAM | SOCK_NONBLOCK
    // passes and SOCK_STREAM does not. An unsupported request does not use up a refusal set by
    // refuseSockets().
    if (domain != AF_INET || (type & ~(SOCK_NONBLOCK | SOCK_CLOEXEC)) != SOCK_DGRAM) {
        return failWith(EAFNOSUPPORT);
    }
    if (m_refusedSockets > 0) {
        --m_refusedSockets;
        return failWith(m_socketRefusal);
    }
    Socket created;
    created.localPort = nextEphemeralPort();
    m_sockets[m_nextFd] = created;
    // Numbers only go up and are not reused, so a delayed delivery to a closed descriptor cannot
    // reach a newer socket.
    return m_nextFd++;
}

int ScriptedNetwork::setsockopt(int fd, int, int, const void*, socklen_t) {
    // Options are accepted and have no effect here, whatever their level or value.
    return find(fd) == nullptr ? failWith(EBADF) : 0;
}

int ScriptedNetwork::bind(int fd, const sockaddr* address, socklen_t length) {
    Socket* socket = find(fd);
    if (socket == nullptr) {
        return failWith(EBADF);
    }
    if (address == nullptr || length < sizeof(sockaddr_in)) {
        return failWith(EINVAL);
    }
    const sockaddr_in* where = reinterpret_cast<const sockaddr_in*>(address);
    // Only ports given to holdPort() are refused; sockets of this network may share one.
    if (m_heldPorts.count(ntohs(where->sin_port)) != 0) {
        return failWith(EADDRINUSE);
    }
    socket->boundPort = ntohs(where->sin_port);
    socket->boundAddress = where->sin_addr;
    // Binding to port 0 keeps the ephemeral port given at creation, and socketBoundTo() does not
    // find the socket by that port.
    if (socket->boundPort != 0) {
        socket->localPort = socket->boundPort;
    }
    return 0;
}

int ScriptedNetwork::socketBoundTo(uint16_t port) const {
    for (const auto& entry : m_sockets) {
        if (entry.second.boundPort == port) {
            return entry.first;
        }
    }
    return -1;
}

int ScriptedNetwork::connect(int fd, const sockaddr* address, socklen_t length) {
    Socket* socket = find(fd);
    if (socket == nullptr) {
        return failWith(EBADF);
    }
    if (address == nullptr || length < sizeof(sockaddr_in)) {
        return failWith(EINVAL);
    }
    // Peer and flag are set before the queue is filtered below, as takes() reads both.
    memcpy(&socket->peer, address, sizeof socket->peer);
    socket->connected = true;
    // As the kernel does: what came from others before the connect is no longer for this socket.
    socket->queue.erase(std::remove_if(socket->queue.begin(), socket->queue.end(),
                                       [&](const Queued& q) { return !takes(*socket, q.from); }),
                        socket->queue.end());
    return 0;
}

int ScriptedNetwork::getpeername(int fd, sockaddr* address, socklen_t* length) {
    Socket* socket = find(fd);
    if (socket == nullptr) {
        return failWith(EBADF);
    }
    if (!socket->connected) {
        return failWith(ENOTCONN);
    }
    if (address == nullptr || length == nullptr || *length < sizeof(sockaddr_in)) {
        return failWith(EINVAL);
    }
    memcpy(address, &socket->peer, sizeof socket->peer);
    *length = sizeof socket->peer;
    return 0;
}

// Unread datagrams go with the socket; those still in m_later are dropped when they arrive.
int ScriptedNetwork::close(int fd) { return m_sockets.erase(fd) == 0 ? failWith(EBADF) : 0; }

ssize_t ScriptedNetwork::sendto(int fd, const void* data, size_t size, int, const sockaddr* to, socklen_t toLength) {
    Socket* socket = find(fd);
    if (socket == nullptr) {
        return failWith(EBADF);
    }
    sockaddr_in destination{};
    if (to != nullptr) {
        if (toLength < sizeof destination) {
            return failWith(EINVAL);
        }
        memcpy(&destination, to, sizeof destination);
    } else if (socket->connected) {
        destination = socket->peer;
    } else {
        return failWith(EDESTADDRREQ);
    }
    // Checked before the send is recorded, so a refused one does not appear in sent().
    auto refused = m_refusedSends.find(ntohs(destination.sin_port));
    if (refused != m_refusedSends.end()) {
        return failWith(refused->second);
    }
    const std::string dotted = dottedOf(destination.sin_addr);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_sent.push_back({fd, dotted, ntohs(destination.sin_port), std::vector<uint8_t>(bytes, bytes + size), m_now});
    // Copies: a host or the responder may send, which grows the record and may close the socket.
    const Sent last = m_sent.back();
    const std::string source =
        socket->boundAddress.s_addr == INADDR_ANY ? PROGRAM_ADDRESS : dottedOf(socket->boundAddress);
    // The host may answer or close the socket during this call, so the socket pointer must not be
    // used after it.
    route({source, socket->localPort, dotted, last.port, last.bytes});
    if (m_responder) {
        m_responder(*this, last);
    }
    // The full size is returned even when nobody took the datagram, as UDP reports no loss to the
    // sender.
    return static_cast<ssize_t>(size);
}

ssize_t ScriptedNetwork::recvfrom(int fd, void* into, size_t capacity, int flags, sockaddr* from,
                                  socklen_t* fromLength) {
    // Runs before the lookup, since a callback may close the socket and leave an earlier pointer
    // dangling.
    arriveDue();
    Socket* socket = find(fd);
    if (socket == nullptr) {
        return failWith(EBADF);
    }
    if (socket->queue.empty()) {
        // Returned whatever the flags say: a receive on an empty queue does not block here or move
        // the clock.
        return failWith(EAGAIN);
    }
    const Queued& next = socket->queue.front();
    // As UDP does: a datagram longer than the buffer is cut, and the rest is lost.
    size_t copied = std::min(capacity, next.bytes.size());
    std::copy(next.bytes.begin(), next.bytes.begin() + copied, static_cast<uint8_t*>(into));
    if (from != nullptr && fromLength != nullptr) {
        memcpy(from, &next.from, std::min<size_t>(*fromLength, sizeof next.from));
        *fromLength = sizeof next.from;
    }
    // Peeking leaves the datagram queued and the clock still. After the pop, the reference to it
    // is no longer valid.
    if ((flags & MSG_PEEK) == 0) {
        socket->queue.pop_front();
        if (socket->flooded && socket->queue.empty()) {
            // Time passes with each refill, so a loop that drains the socket can reach its
            // deadline: at 1000 micros apart, five reads move the clock on by 5000.
            m_now += socket->floodEveryMicros;
            socket->queue.push_back(socket->flood);
        }
    }
    return static_cast<ssize_t>(copied);
}

int ScriptedNetwork::poll(pollfd* entries, nfds_t count, int timeoutMillis) {
    const long long waitEnd =
        m_now + (timeoutMillis < 0 ? ENDLESS_POLL_MICROS : timeoutMillis * NetworkCalls::MICROS_PER_MILLI);
    auto anyQueued = [&] {
        for (nfds_t i = 0; i < count; ++i) {
            Socket* socket = find(entries[i].fd);
            // A descriptor that is not open ends the wait too, because it is reported below as
            // POLLNVAL.
            if (socket == nullptr || !socket->queue.empty()) {
                return true;
            }
        }
        return false;
    };
    // The wait lasts until a polled socket takes a delivery, or to its end.
    arriveDue();
    while (!anyQueued()) {
        // Something due exactly at the end still arrives. With a 50 ms time-out, a delivery due
        // after 20 ms moves the clock there; if it was for another socket and the next is due
        // after 70 ms, the clock goes to 50 ms and the poll ends.
        if (m_later.empty() || m_later.front().dueMicros > waitEnd) {
            m_now = waitEnd;
            break;
        }
        m_now = std::max(m_now, m_later.front().dueMicros);
        arriveDue();
    }
    int ready = 0;
    for (nfds_t i = 0; i < count; ++i) {
        Socket* socket = find(entries[i].fd);
        entries[i].revents = 0;
        if (socket == nullptr) {
            entries[i].revents = POLLNVAL;
        } else if (!socket->queue.empty() && (entries[i].events & POLLIN)) {
            entries[i].revents = POLLIN;
        }
        // Counts entries with something to report, so 0 means the wait ran out or nothing asked
        // for was ready; POLLOUT is not reported.
        ready += entries[i].revents != 0 ? 1 : 0;
    }
    return ready;
}

void ScriptedNetwork::pause(long long micros) {
    // A negative pause counts as zero, yet still delivers what is due and runs the hook.
    const long long end = m_now + std::max(0LL, micros);
    // What falls due meanwhile arrives at its own time, in order.
    while (!m_later.empty() && m_later.front().dueMicros <= end) {
        m_now = std::max(m_now, m_later.front().dueMicros);
        arriveDue();
    }
    m_now = end;
    // Runs with the clock already at the end of the pause, so the hook sees the time the program
    // will see.
    if (m_afterPause) {
        m_afterPause();
    }
}

// Any request succeeds on an open socket, and the value is left untouched.
int ScriptedNetwork::ioctl(int fd, unsigned long, int*) { return find(fd) == nullptr ? failWith(EBADF) : 0; }
