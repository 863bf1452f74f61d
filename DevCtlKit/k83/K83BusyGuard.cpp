#include "K83BusyGuard.h"

#include "NetworkCalls.h"

namespace {

const long long BUSY_PAUSE_MICROS = 10 * NetworkCalls::MICROS_PER_SECOND;

}  // namespace

K83BusyGuard::K83BusyGuard(int& counter) : m_counter(counter) {
    while (m_counter != 0) {
        network().pause(BUSY_PAUSE_MICROS);
    }
    ++m_counter;
}

K83BusyGuard::~K83BusyGuard() { --m_counter; }
