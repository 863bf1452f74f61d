#ifndef SOCKETWAIT_H
#define SOCKETWAIT_H

// Bounded waits on one socket, timed by the monotonic clock so that a change of the wall clock
// can neither stretch nor cut a wait. Times are in microseconds.

// Microseconds on the monotonic clock; only differences mean anything.
long long monotonicMicros();

// True when fd has a datagram (or an error) to read within timeoutMicros; false when the time
// runs out first or the wait itself fails. Looks at least once, also for a timeout of 0.
bool waitReadable(int fd, long long timeoutMicros);
// As waitReadable, up to deadlineMicros (a monotonicMicros() time), and false once it has
// passed: a loop that takes datagrams until its deadline ends there however many keep coming.
bool waitReadableUntil(int fd, long long deadlineMicros);

// Discards what is already queued on fd, so that a late answer to an earlier exchange is not
// taken for the next one; gives up at deadlineMicros (a monotonicMicros() time) if datagrams
// keep coming.
void drainQueued(int fd, long long deadlineMicros);

#endif
