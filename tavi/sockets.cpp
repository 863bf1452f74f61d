/*
 * Keeps one UDP socket for the whole program and runs request and reply exchanges over it.
 * establishSocket opens it, Send addresses a datagram to destinationIPaddress and then waits in
 * Receive for the matching reply, and closeSocket ends it. The state is global, so only one
 * exchange can run at a time, and the destination must be set before Send.
 */
#include "sockets.h"

#include <arpa/inet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstdio>

#include "NetworkCalls.h"
#include "SocketWait.h"
#include "UdpSocket.h"
#include "WireFormat.h"

// -1 while no socket is open; the functions here test for that.
int mySocket = -1;
std::string destinationIPaddress;
// Seconds, set by establishSocket and read by Receive for its deadline.
int RECEIVE_TIMEOUT = 0;

namespace {

// These numbers show in the printed message which step failed; callers only see -1.
const int ERROR_CREATE = 1;
const int ERROR_BIND = 2;
const int ERROR_TIMEOUT = 3;
const int ERROR_BLOCKING = 5;

int failedSocket(int error) {
    printf("Failed to establish socket! : %d\n", error);
    return -1;
}

}  // namespace

int establishSocket(uint16_t UDPport, int receiveTimeout) {
    // The old socket has to go first: it may hold the same port, and the bind below would then
    // fail.
    closeSocket();
    // Without address reuse: a second program on this port would see the receiver's replies.
    UdpSocket made = UdpSocket::open(false, false);
    if (!made.isOpen()) {
        return failedSocket(ERROR_CREATE);
    }
    timeval wait{receiveTimeout, 0};
    if (network().setsockopt(made.fd(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) {
        return failedSocket(ERROR_TIMEOUT);
    }
    RECEIVE_TIMEOUT = receiveTimeout;
    if (!made.bindTo(UDPport)) {
        return failedSocket(ERROR_BIND);
    }
    int blocking = 0;
    if (network().ioctl(made.fd(), FIONBIO, &blocking) != 0) {
        return failedSocket(ERROR_BLOCKING);
    }
    // Set only after every step succeeded, so a failure leaves it at -1.
    mySocket = made.release();
    return 0;
}

int sendSocket(tsocketData* data) {
    unsigned char address[4];
    if (mySocket < 0 || data->length > sizeof data->DataGram || !parseAddress(data->tSocketAddress, address)) {
        return -1;
    }
    sockaddr_in to = socketAddress(address, static_cast<uint16_t>(data->tSocketPort));
    return static_cast<int>(network().sendto(mySocket, data->DataGram, data->length, 0,
                                             reinterpret_cast<const sockaddr*>(&to), sizeof to));
}

int recvSocket(rsocketData* data) {
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    // MSG_DONTWAIT keeps the read from blocking if a datagram reported as ready is gone again, for
    // example dropped for a bad checksum.
    ssize_t got = network().recvfrom(mySocket, data->DataGram, sizeof data->DataGram, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (got < 0) {
        return -1;
    }
    data->rSocketAddress = senderAddress(from);
    data->rSocketPort = ntohs(from.sin_port);
    data->length = static_cast<unsigned>(got);
    return static_cast<int>(got);
}

void closeSocket() {
    if (mySocket >= 0) {
        network().close(mySocket);
        mySocket = -1;
    }
}

int Send(rsocketData* r, tsocketData* t, uint16_t UDPport, unsigned length) {
    t->tSocketAddress = destinationIPaddress;
    t->tSocketPort = UDPport;
    t->length = length;
    // A failed send is not reported separately; it ends as a missing reply, with result 1.
    sendSocket(t);
    return Receive(r, UDPport);
}

int Receive(rsocketData* r, uint16_t UDPport) {
    if (mySocket < 0) {
        return 1;
    }
    // Fixed once, before the loop, so unrelated datagrams do not prolong the wait: with a timeout
    // of 10 seconds, one arriving after 4 leaves 6. The loop's limit also bounds how many are
    // discarded.
    long long deadline = monotonicMicros() + RECEIVE_TIMEOUT * NetworkCalls::MICROS_PER_SECOND;
    for (int taken = 0; taken < FOREIGN_DATAGRAM_LIMIT; ++taken) {
        if (!waitReadableUntil(mySocket, deadline) || recvSocket(r) < 0) {
            return 1;
        }
        // A reply counts only from the receiver's address and the port addressed, and only
        // with its code word.
        if (r->length >= sizeof r->DataGram[0] && r->rSocketPort == UDPport &&
            r->rSocketAddress == destinationIPaddress) {
            // Converts whole words only: a reply of 5 bytes has 2 words swapped and its last byte
            // left alone.
            Cnvtntohs(r->DataGram, static_cast<int>(r->length / sizeof r->DataGram[0]));
            return 0;
        }
    }
    return 1;
}

// Works in place, so a second call on a little-endian machine would undo the first. The bytes 1F
// 40 become 8000.
void Cnvtntohs(uint16_t* words, int count) {
    for (int i = 0; i < count; ++i) {
        words[i] = ntohs(words[i]);
    }
}
