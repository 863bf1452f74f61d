#ifndef UDPTESTCLIENT_H
#define UDPTESTCLIENT_H

// The other end of a simulated receiver in the self-tests: a UDP socket on 127.0.0.1 (or on
// 0.0.0.0 and a given port, to hear status packets and broadcasts).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct UdpReply {
    std::vector<uint8_t> bytes;
    std::string address;
    uint16_t port;
};

class UdpTestClient {
public:
    // How long a reply that is due may take: one that comes ends the wait at once, so only a
    // case that fails waits it out, and a busy machine never does.
    static constexpr int REPLY_WAIT_MS = 10000;

    explicit UdpTestClient(const std::string& address = "127.0.0.1", uint16_t port = 0) {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int one = 1;
        // Only a fixed port is shared: the kernel gives a port of its choosing that reuses its
        // address to any other socket that does too, whose replies would then land here.
        if (port != 0) {
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        }
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &where.sin_addr);
        bound = bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    }
    ~UdpTestClient() { close(fd); }
    UdpTestClient(const UdpTestClient&) = delete;
    UdpTestClient& operator=(const UdpTestClient&) = delete;

    bool ok() const { return fd >= 0 && bound; }

    uint16_t port() const {
        sockaddr_in local{};
        socklen_t size = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
        return ntohs(local.sin_port);
    }

    bool send(const std::string& address, uint16_t port, const std::vector<uint8_t>& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
            return false;
        }
        return sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(bytes.size());
    }

    std::optional<UdpReply> receive(int timeoutMs) {
        pollfd watched{fd, POLLIN, 0};
        if (poll(&watched, 1, timeoutMs) != 1) {
            return std::nullopt;
        }
        std::vector<uint8_t> buffer(65536);
        sockaddr_in from{};
        socklen_t size = sizeof from;
        ssize_t got = recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0) {
            return std::nullopt;
        }
        buffer.resize(static_cast<size_t>(got));
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        return UdpReply{buffer, text, ntohs(from.sin_port)};
    }

    std::optional<UdpReply> exchange(const std::string& address, uint16_t port, const std::vector<uint8_t>& bytes,
                                     int timeoutMs = REPLY_WAIT_MS) {
        if (!send(address, port, bytes)) {
            return std::nullopt;
        }
        return receive(timeoutMs);
    }

private:
    int fd = -1;
    bool bound = false;
};

#endif
