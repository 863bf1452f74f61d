/*
 * Passes socket and clock calls on to the operating system and keeps the pointer that decides
 * which NetworkCalls the library uses. The pointer starts at the system's object and returns to it
 * on nullptr, so network() has an object to refer to. A swap takes effect at the next call of
 * network().
 */
#include "NetworkCalls.h"

#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

const long long NANOS_PER_MICRO = 1000;

class SystemNetwork final : public NetworkCalls {
public:
    // The leading :: picks the system's function; without it the member would call itself.
    int socket(int domain, int type, int protocol) override { return ::socket(domain, type, protocol); }
    int setsockopt(int fd, int level, int name, const void* value, socklen_t length) override {
        return ::setsockopt(fd, level, name, value, length);
    }
    int bind(int fd, const sockaddr* address, socklen_t length) override { return ::bind(fd, address, length); }
    int connect(int fd, const sockaddr* address, socklen_t length) override {
        return ::connect(fd, address, length);
    }
    int getpeername(int fd, sockaddr* address, socklen_t* length) override {
        return ::getpeername(fd, address, length);
    }
    int close(int fd) override { return ::close(fd); }
    int ioctl(int fd, unsigned long request, int* value) override { return ::ioctl(fd, request, value); }
    ssize_t sendto(int fd, const void* data, size_t size, int flags, const sockaddr* to,
                   socklen_t toLength) override {
        return to == nullptr ? ::send(fd, data, size, flags) : ::sendto(fd, data, size, flags, to, toLength);
    }
    ssize_t recvfrom(int fd, void* into, size_t capacity, int flags, sockaddr* from, socklen_t* fromLength) override {
        return ::recvfrom(fd, into, capacity, flags, from, fromLength);
    }
    int poll(pollfd* entries, nfds_t count, int timeoutMillis) override {
        return ::poll(entries, count, timeoutMillis);
    }
    long long monotonicMicros() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The seconds are widened before the multiplication, so a narrow time_t cannot overflow: 2
        // s and 5999 ns give 2000005.
        return static_cast<long long>(now.tv_sec) * MICROS_PER_SECOND + now.tv_nsec / NANOS_PER_MICRO;
    }
    void pause(long long micros) override {
        if (micros <= 0) {
            return;
        }
        // 2500000 micros become 2 s and 500000000 ns, keeping the nanoseconds below one second as
        // nanosleep requires. When interrupted, nanosleep writes the unslept rest back into left.
        timespec left{static_cast<time_t>(micros / MICROS_PER_SECOND),
                      static_cast<long>(micros % MICROS_PER_SECOND * NANOS_PER_MICRO)};
        // A signal cuts the sleep short; the rest is slept.
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
};

SystemNetwork systemNetwork;
NetworkCalls* inUse = &systemNetwork;

}  // namespace

NetworkCalls& network() { return *inUse; }

void useNetwork(NetworkCalls* calls) { inUse = calls != nullptr ? calls : &systemNetwork; }
