/*
 * Sends one request over a connected UDP socket and waits for a reply that the caller's test
 * takes, sending again while tries remain. The outer loop owns the tries and the look buffer;
 * awaitReply() spends one try's time, peeking at each datagram before removing it from the socket.
 */
#include "DatagramExchange.h"

#include <sys/socket.h>

#include <algorithm>
#include <vector>

#include "NetworkCalls.h"
#include "SocketWait.h"

DatagramExchange DatagramExchange::like(int linkFd) { return DatagramExchange(UdpSocket::connectedLike(linkFd)); }

DatagramExchange::DatagramExchange(UdpSocket socket) : m_socket(std::move(socket)) {}

DatagramExchange& DatagramExchange::tries(int count) {
    m_tries = count;
    return *this;
}

DatagramExchange& DatagramExchange::waitPerTry(long long micros) {
    m_waitMicros = micros;
    return *this;
}

DatagramExchange& DatagramExchange::beforeEachTry(std::function<void()> prepare) {
    m_prepare = std::move(prepare);
    return *this;
}

long DatagramExchange::run(const void* request, size_t size, const ReplyTest& test, unsigned char* into,
                           size_t capacity) {
    // A look first: only a datagram the test takes reaches the caller's buffer.
    std::vector<unsigned char> look(std::max(capacity, DATAGRAM_LIMIT));
    for (int attempt = 0; m_socket.isOpen() && attempt < m_tries; ++attempt) {
        if (m_prepare) {
            m_prepare();
        }
        if (network().send(m_socket.fd(), request, size, 0) != static_cast<ssize_t>(size)) {
            continue;
        }
        // The deadline is set once per try, so discarded datagrams use up the wait and never
        // extend it.
        long got = awaitReply(monotonicMicros() + m_waitMicros, test, look, into, capacity);
        if (got >= 0) {
            return got;
        }
    }
    return -1;
}

long DatagramExchange::awaitReply(long long deadline, const ReplyTest& test, std::vector<unsigned char>& look,
                                  unsigned char* into, size_t capacity) {
    while (waitReadableUntil(m_socket.fd(), deadline)) {
        // MSG_PEEK leaves the datagram queued, so that one the test takes can be read again
        // straight into the caller's buffer.
        ssize_t seen = network().recv(m_socket.fd(), look.data(), look.size(), MSG_PEEK | MSG_DONTWAIT);
        if (seen < 0) {
            return -1;
        }
        ReplyVerdict verdict = test(look.data(), static_cast<size_t>(seen));
        if (verdict == ReplyVerdict::TAKE) {
            return into != nullptr ? network().recv(m_socket.fd(), into, capacity, MSG_DONTWAIT)
                                   : network().recv(m_socket.fd(), look.data(), look.size(), MSG_DONTWAIT);
        }
        // A refused datagram is still queued after the peek; without this read the next pass would
        // see it again.
        network().recv(m_socket.fd(), look.data(), look.size(), MSG_DONTWAIT);
        if (verdict == ReplyVerdict::END_TRY) {
            return -1;
        }
    }
    return -1;
}
