#ifndef DATAGRAMEXCHANGE_H
#define DATAGRAMEXCHANGE_H

// The rule of every exchange with a receiver: up to TRIES sends of one request, on a socket of
// the exchange's own connected where the link's socket is, so that a late or repeated reply to
// an earlier exchange never answers this one (a late reply to an earlier try does: every try
// asks the same). Each try waits up to its time on the clock seam and hands each datagram that
// comes to the reply test, which takes it, discards it (the wait goes on, to the same
// deadline) or ends the try. A try whose send fails ends at once.

#include <cstddef>
#include <functional>
#include <vector>

#include "DatagramLimit.h"
#include "NetworkCalls.h"
#include "UdpSocket.h"

enum class ReplyVerdict { TAKE, DISCARD, END_TRY };

// What a datagram is to the exchange. It sees the datagram as received, cut at the larger of
// the exchange's capacity and the largest datagram a receiver sends.
using ReplyTest = std::function<ReplyVerdict(const unsigned char* datagram, size_t length)>;

class DatagramExchange {
public:
    static constexpr int TRIES = 4;
    static constexpr long long TRY_WAIT_MICROS = NetworkCalls::MICROS_PER_SECOND;
    // The wait of each try of a status poll, and of each link check of the re-contact after a
    // network change.
    static constexpr int STATUS_POLL_TIMEOUT_MS = 2000;

    // On a socket of its own connected where linkFd is.
    static DatagramExchange like(int linkFd);
    // On the socket given, which must be connected to the receiver's port.
    explicit DatagramExchange(UdpSocket socket);

    // Whether its socket could be made: one that could not runs no try.
    bool isOpen() const { return m_socket.isOpen(); }

    DatagramExchange& tries(int count);
    DatagramExchange& waitPerTry(long long micros);
    // Runs before each try's send: a request signed anew for each try.
    DatagramExchange& beforeEachTry(std::function<void()> prepare);

    // Sends size bytes of request a try at a time until the test takes a reply; answers the
    // length of the datagram taken, copied (at most capacity bytes of it) to into when given,
    // or -1 when no try took one.
    long run(const void* request, size_t size, const ReplyTest& test, unsigned char* into, size_t capacity);

private:
    // One try's wait, looking at each datagram in look: the taken datagram's length, or -1.
    long awaitReply(long long deadline, const ReplyTest& test, std::vector<unsigned char>& look, unsigned char* into,
                    size_t capacity);

    UdpSocket m_socket;
    int m_tries = TRIES;
    long long m_waitMicros = TRY_WAIT_MICROS;
    std::function<void()> m_prepare;
};

#endif
