#ifndef NETWORKCALLS_H
#define NETWORKCALLS_H

// Every socket and clock call the library makes goes through the NetworkCalls in use, so that
// a test or a fuzz target can put a scripted network and a virtual clock in place of the
// system's and run exchanges, time-outs included, in process and at no cost. The calls keep
// their POSIX meaning: -1 with errno set on failure.

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

class NetworkCalls {
public:
    // Microseconds, the clock's unit, in a millisecond and in a second.
    static constexpr long long MICROS_PER_MILLI = 1000;
    static constexpr long long MICROS_PER_SECOND = 1000000;

    virtual ~NetworkCalls() = default;

    virtual int socket(int domain, int type, int protocol) = 0;
    virtual int setsockopt(int fd, int level, int name, const void* value, socklen_t length) = 0;
    virtual int bind(int fd, const sockaddr* address, socklen_t length) = 0;
    virtual int connect(int fd, const sockaddr* address, socklen_t length) = 0;
    virtual int getpeername(int fd, sockaddr* address, socklen_t* length) = 0;
    virtual int close(int fd) = 0;
    // Only the requests that take an int, such as FIONBIO.
    virtual int ioctl(int fd, unsigned long request, int* value) = 0;
    // A null destination sends to the connected peer.
    virtual ssize_t sendto(int fd, const void* data, size_t size, int flags, const sockaddr* to,
                           socklen_t toLength) = 0;
    // A null sender is not reported.
    virtual ssize_t recvfrom(int fd, void* into, size_t capacity, int flags, sockaddr* from,
                             socklen_t* fromLength) = 0;
    virtual int poll(pollfd* entries, nfds_t count, int timeoutMillis) = 0;
    // Microseconds on a clock that only moves forward; only differences mean anything.
    virtual long long monotonicMicros() = 0;
    // Waits micros on that clock, the whole time even when a signal comes; none when not above 0.
    virtual void pause(long long micros) = 0;

    ssize_t send(int fd, const void* data, size_t size, int flags) {
        return sendto(fd, data, size, flags, nullptr, 0);
    }
    ssize_t recv(int fd, void* into, size_t capacity, int flags) {
        return recvfrom(fd, into, capacity, flags, nullptr, nullptr);
    }
};

// The calls in use: the system's unless a test has put others in place.
NetworkCalls& network();
// Puts calls in place of the system's (nullptr restores them). REQUIRES: no socket made through
// the previous calls is still open.
void useNetwork(NetworkCalls* calls);

#endif
