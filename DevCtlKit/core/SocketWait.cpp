/*
 * Turns a timeout into a deadline on the monotonic clock and polls against it, so that interrupted
 * or repeated waits share one time budget. waitReadableUntil converts its deadline into the time
 * left and hands that to waitReadable. drainQueued never blocks: it reads and discards until the
 * queue is empty or its time is up.
 */
#include "SocketWait.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "DatagramLimit.h"
#include "NetworkCalls.h"

long long monotonicMicros() { return network().monotonicMicros(); }

bool waitReadable(int fd, long long timeoutMicros) {
    long long deadline = monotonicMicros() + std::max(0LL, timeoutMicros);
    for (;;) {
        long long left = std::max(0LL, deadline - monotonicMicros());
        pollfd entry{fd, POLLIN, 0};
        // Rounded up, so the wait never ends before its deadline.
        const long long milli = NetworkCalls::MICROS_PER_MILLI;
        // With 1 microsecond left this asks for 1 millisecond, where rounding down would give 0
        // and spin. A wait cut to INT_MAX is taken up again by the loop.
        long long millis = std::min<long long>((left + milli - 1) / milli, INT_MAX);
        int ready = network().poll(&entry, 1, static_cast<int>(millis));
        if (ready > 0) {
            return true;
        }
        // An interrupted poll is retried with the time still left.
        if ((ready < 0 && errno != EINTR) || left == 0) {
            return false;
        }
    }
}

bool waitReadableUntil(int fd, long long deadlineMicros) {
    long long left = deadlineMicros - monotonicMicros();
    return left > 0 && waitReadable(fd, left);
}

void drainQueued(int fd, long long deadlineMicros) {
    unsigned char discard[DATAGRAM_LIMIT];
    while (monotonicMicros() < deadlineMicros) {
        if (network().recv(fd, discard, sizeof discard, MSG_DONTWAIT) >= 0) {
            continue;
        }
        // Other errors are pending ICMP reports, which this read has consumed.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EBADF || errno == ENOTSOCK) {
            return;
        }
    }
}
