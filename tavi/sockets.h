#ifndef SOCKETS_H
#define SOCKETS_H

// The firmware download's one UDP socket and its datagrams. The socket is bound to a fixed
// local port without address reuse, so no other local program can share it while a download
// runs; every wait for a reply ends at its time-out after the send, whatever else arrives.

#include <cstdint>
#include <string>

#include "DatagramLimit.h"

// A datagram to send.
struct tsocketData {
    std::string tSocketAddress;
    unsigned tSocketPort;
    unsigned length;
    unsigned char DataGram[DATAGRAM_LIMIT];
};

// A datagram received; its words are in network order until Cnvtntohs turns them.
struct rsocketData {
    std::string rSocketAddress;
    unsigned rSocketPort;  // host order
    unsigned length;
    uint16_t DataGram[DATAGRAM_LIMIT / 2];
};

// The open download socket, -1 when none.
extern int mySocket;
// The receiver that every datagram goes to, and the only sender whose replies count.
extern std::string destinationIPaddress;
// The receive time-out of the open socket, in seconds.
extern int RECEIVE_TIMEOUT;
// The datagrams from other ports a wait for a reply takes and skips before it fails.
const int FOREIGN_DATAGRAM_LIMIT = 100;

// Opens mySocket bound to UDPport on every local address, in blocking mode with a receive
// time-out of receiveTimeout seconds. On failure prints "Failed to establish socket! : N"
// (1 create, 3 time-out, 2 bind) and answers -1 with no socket open.
int establishSocket(uint16_t UDPport, int receiveTimeout);
// Sends the datagram; answers the bytes sent or -1.
int sendSocket(tsocketData* data);
// Takes one queued datagram; answers its length, or -1 on error.
int recvSocket(rsocketData* data);
void closeSocket();
// Sends length bytes of t's datagram to destinationIPaddress at UDPport, then Receive.
int Send(rsocketData* r, tsocketData* t, uint16_t UDPport, unsigned length);
// 0 when a reply of at least one word came from destinationIPaddress and UDPport before the
// time-out (its words then in host order), 1 otherwise. Up to 100 datagrams from anyone else,
// or too short, are skipped.
int Receive(rsocketData* r, uint16_t UDPport);
// REQUIRES: words has count 16-bit words.
void Cnvtntohs(uint16_t* words, int count);

#endif
