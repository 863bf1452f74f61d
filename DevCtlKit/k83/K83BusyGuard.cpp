/*
 * Counts one exchange in and out, pausing while another is counted.
 */
#include "K83BusyGuard.h"

K83BusyGuard::K83BusyGuard(int& counter) : m_counter(counter) {
    while (m_counter != 0) {
        network().pause(PAUSE_MICROS);
    }
    ++m_counter;
}

K83BusyGuard::~K83BusyGuard() { --m_counter; }
