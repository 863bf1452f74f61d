#include "ScriptedNetwork.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Far above any descriptor the process holds, so that a stray real call on one fails.
const int FIRST_FD = 1 << 20;
const long long START_MICROS = 1000000000LL;
const long long MICROS_PER_MILLI = 1000;
// A poll without a time-out would wait for ever on a silent network: it is given this much.
const long long ENDLESS_POLL_MICROS = 60 * 1000 * MICROS_PER_MILLI;

int failWith(int error) {
    errno = error;
    return -1;
}

}  // namespace

ScriptedNetwork::ScriptedNetwork() : m_nextFd(FIRST_FD), m_now(START_MICROS) { useNetwork(this); }

ScriptedNetwork::~ScriptedNetwork() { useNetwork(nullptr); }

void ScriptedNetwork::respond(Responder responder) { m_responder = std::move(responder); }

void ScriptedNetwork::deliver(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress,
                              uint16_t fromPort) {
    Socket* socket = find(fd);
    if (socket == nullptr) {
        return;
    }
    Queued datagram{bytes, {}};
    datagram.from.sin_family = AF_INET;
    datagram.from.sin_port = htons(fromPort);
    inet_pton(AF_INET, fromAddress.c_str(), &datagram.from.sin_addr);
    socket->queue.push_back(datagram);
}

void ScriptedNetwork::deliverLater(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress,
                                   uint16_t fromPort, long long afterMicros) {
    Queued datagram{bytes, {}};
    datagram.from.sin_family = AF_INET;
    datagram.from.sin_port = htons(fromPort);
    inet_pton(AF_INET, fromAddress.c_str(), &datagram.from.sin_addr);
    m_later.push_back({fd, datagram, m_now + afterMicros});
}

void ScriptedNetwork::arriveUntil(long long micros) {
    for (auto later = m_later.begin(); later != m_later.end();) {
        if (later->dueMicros > micros) {
            ++later;
            continue;
        }
        if (Socket* socket = find(later->fd)) {
            socket->queue.push_back(later->datagram);
        }
        later = m_later.erase(later);
    }
}

void ScriptedNetwork::flood(int fd, const std::vector<uint8_t>& bytes, const std::string& fromAddress,
                            uint16_t fromPort, long long everyMicros) {
    deliver(fd, bytes, fromAddress, fromPort);
    Socket* socket = find(fd);
    if (socket != nullptr) {
        socket->flooded = true;
        socket->flood = socket->queue.back();
        socket->floodEveryMicros = everyMicros;
    }
}

ScriptedNetwork::Socket* ScriptedNetwork::find(int fd) {
    auto found = m_sockets.find(fd);
    return found == m_sockets.end() ? nullptr : &found->second;
}

int ScriptedNetwork::socket(int domain, int type, int) {
    if (domain != AF_INET || type != SOCK_DGRAM) {
        return failWith(EAFNOSUPPORT);
    }
    m_sockets[m_nextFd] = Socket();
    return m_nextFd++;
}

int ScriptedNetwork::setsockopt(int fd, int, int, const void*, socklen_t) {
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
    socket->boundPort = ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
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
    memcpy(&socket->peer, address, sizeof socket->peer);
    socket->connected = true;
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
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &destination.sin_addr, dotted, sizeof dotted);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_sent.push_back({fd, dotted, ntohs(destination.sin_port), std::vector<uint8_t>(bytes, bytes + size), m_now});
    if (m_responder) {
        // A copy: the responder may send, which grows the record.
        Sent last = m_sent.back();
        m_responder(*this, last);
    }
    return static_cast<ssize_t>(size);
}

ssize_t ScriptedNetwork::recvfrom(int fd, void* into, size_t capacity, int flags, sockaddr* from,
                                  socklen_t* fromLength) {
    Socket* socket = find(fd);
    if (socket == nullptr) {
        return failWith(EBADF);
    }
    arriveUntil(m_now);
    if (socket->queue.empty()) {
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
    if ((flags & MSG_PEEK) == 0) {
        socket->queue.pop_front();
        if (socket->flooded && socket->queue.empty()) {
            m_now += socket->floodEveryMicros;
            socket->queue.push_back(socket->flood);
        }
    }
    return static_cast<ssize_t>(copied);
}

int ScriptedNetwork::poll(pollfd* entries, nfds_t count, int timeoutMillis) {
    const long long waitEnd = m_now + (timeoutMillis < 0 ? ENDLESS_POLL_MICROS : timeoutMillis * MICROS_PER_MILLI);
    // The wait lasts until the first delivery due within it for a polled socket, if any.
    long long wakeAt = waitEnd;
    for (const Later& later : m_later) {
        for (nfds_t i = 0; i < count; ++i) {
            if (later.fd == entries[i].fd && later.dueMicros < wakeAt) {
                wakeAt = std::max(later.dueMicros, m_now);
            }
        }
    }
    arriveUntil(m_now);
    bool queued = false;
    for (nfds_t i = 0; i < count; ++i) {
        Socket* socket = find(entries[i].fd);
        queued = queued || (socket != nullptr && !socket->queue.empty());
    }
    if (!queued && wakeAt < waitEnd) {
        m_now = wakeAt;
        arriveUntil(m_now);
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
        ready += entries[i].revents != 0 ? 1 : 0;
    }
    if (ready == 0) {
        m_now = waitEnd;
    }
    return ready;
}

void ScriptedNetwork::pause(long long micros) {
    m_now += std::max(0LL, micros);
    arriveUntil(m_now);
}
