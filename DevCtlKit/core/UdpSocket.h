#ifndef UDPSOCKET_H
#define UDPSOCKET_H

#include <netinet/in.h>

#include <cstdint>
#include <string>

// One UDP socket, closed when the object goes unless its descriptor has been released. Address
// reuse is on unless asked otherwise, so that several receivers' links can share port numbers.
class UdpSocket {
public:
    UdpSocket() = default;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    ~UdpSocket();

    // A new socket; not open when none could be made.
    static UdpSocket open(bool broadcast = false, bool reuseAddress = true);
    // A new socket bound to port on every local address; not open when either step fails, and
    // errno then tells why.
    static UdpSocket bound(uint16_t port, bool broadcast = false, bool reuseAddress = true);
    // A new socket connected to address:port; not open when either step fails or the address
    // is not strictly dotted-decimal.
    static UdpSocket connected(const unsigned char address[4], uint16_t port);
    static UdpSocket connected(const std::string& address, uint16_t port);
    // A new socket connected where fd is, on a port of its own: a late reply to an exchange on
    // fd, or a copy of one, cannot reach it. Not open when fd is not connected or a step fails.
    static UdpSocket connectedLike(int fd);

    bool bindTo(uint16_t port);
    bool connectTo(const unsigned char address[4], uint16_t port);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Hands the descriptor to the caller, who closes it; the object then holds none.
    int release();

private:
    explicit UdpSocket(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

// REQUIRES: address has 4 readable bytes, in dotted order.
sockaddr_in socketAddress(const unsigned char address[4], uint16_t port);
// The dotted address a datagram came from.
std::string senderAddress(const sockaddr_in& sender);

#endif
