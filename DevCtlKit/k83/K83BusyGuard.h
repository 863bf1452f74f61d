#ifndef K83BUSYGUARD_H
#define K83BUSYGUARD_H

#include "NetworkCalls.h"

// Holds a receiver's busy counter up for one exchange. On entry it waits, ten seconds at a
// time, while another exchange on the same receiver holds the counter; the program has one
// thread, so in the program it never waits.
class K83BusyGuard {
public:
    // Each wait while another exchange holds the counter.
    static constexpr long long PAUSE_MICROS = 10 * NetworkCalls::MICROS_PER_SECOND;

    explicit K83BusyGuard(int& counter);
    ~K83BusyGuard();
    K83BusyGuard(const K83BusyGuard&) = delete;
    K83BusyGuard& operator=(const K83BusyGuard&) = delete;

private:
    int& m_counter;
};

#endif
