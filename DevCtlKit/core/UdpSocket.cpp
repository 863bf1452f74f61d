/*
 * Wraps a UDP descriptor in an object that owns it, with -1 standing for none. The factories build
 * on open, which sets the socket options, and then bind or connect; when a step fails, the
 * half-made socket is closed and an empty object is returned. System calls on the descriptor go
 * through network().
 */
#include "UdpSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "NetworkCalls.h"
#include "WireFormat.h"

// The source is left with -1, so the descriptor is closed by one owner only.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // The old descriptor passes to other and is closed when other is destroyed; self-assignment
    // changes nothing.
    std::swap(m_fd, other.m_fd);
    return *this;
}

UdpSocket::~UdpSocket() {
    if (m_fd >= 0) {
        network().close(m_fd);
    }
}

UdpSocket UdpSocket::open(bool broadcast, bool reuseAddress) {
    UdpSocket made(network().socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (made.isOpen()) {
        int on = 1;
        // Set here, before bound() calls bindTo, because address reuse has to be in force when the
        // port is bound.
        if (reuseAddress) {
            network().setsockopt(made.m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        }
        if (broadcast) {
            network().setsockopt(made.m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        }
    }
    return made;
}

UdpSocket UdpSocket::bound(uint16_t port, bool broadcast, bool reuseAddress) {
    UdpSocket made = open(broadcast, reuseAddress);
    if (made.isOpen() && !made.bindTo(port)) {
        // The close must not hide why the bind failed.
        int refusal = errno;
        // The temporary takes the old descriptor in the swap and closes it at the end of this
        // statement, before errno is restored.
        made = UdpSocket();
        errno = refusal;
    }
    return made;
}

UdpSocket UdpSocket::connected(const unsigned char address[4], uint16_t port) {
    UdpSocket made = open();
    if (made.isOpen() && !made.connectTo(address, port)) {
        return UdpSocket();
    }
    return made;
}

UdpSocket UdpSocket::connected(const std::string& address, uint16_t port) {
    unsigned char bytes[4];
    if (!parseAddress(address, bytes)) {
        return UdpSocket();
    }
    return connected(bytes, port);
}

UdpSocket UdpSocket::connectedLike(int fd) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // getpeername fails on a socket without a peer, and the family check ensures that peer really
    // holds an IPv4 address before it is reused.
    if (fd < 0 || network().getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
        peer.sin_family != AF_INET) {
        return UdpSocket();
    }
    UdpSocket made = open();
    if (made.isOpen() && network().connect(made.m_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        return UdpSocket();
    }
    return made;
}

bool UdpSocket::bindTo(uint16_t port) {
    // All zeros is the IPv4 wildcard, so the socket receives on every local address.
    const unsigned char anyAddress[4] = {0, 0, 0, 0};
    sockaddr_in local = socketAddress(anyAddress, port);
    return isOpen() && network().bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool UdpSocket::connectTo(const unsigned char address[4], uint16_t port) {
    sockaddr_in remote = socketAddress(address, port);
    return isOpen() && network().connect(m_fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0;
}

int UdpSocket::release() {
    return std::exchange(m_fd, -1);
}

sockaddr_in socketAddress(const unsigned char address[4], uint16_t port) {
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(port);
    memcpy(&endpoint.sin_addr.s_addr, address, 4);
    return endpoint;
}

std::string senderAddress(const sockaddr_in& sender) {
    return addressText(reinterpret_cast<const unsigned char*>(&sender.sin_addr.s_addr));
}
