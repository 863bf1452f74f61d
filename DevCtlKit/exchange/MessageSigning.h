#ifndef MESSAGESIGNING_H
#define MESSAGESIGNING_H

#include <cstddef>
#include <cstring>

#include "Password.h"

// The signature tail of a fixed-layout message: Random, then the Signature over all before
// it, under creds. REQUIRES: Message has the fields Random and Signature, in that order, last.
template <class Message>
void signTail(Message& msg, pstruct& creds) {
    signMessage(&creds, reinterpret_cast<unsigned char*>(&msg), static_cast<int>(offsetof(Message, Random)));
}

// The tail of a layout that ends in Signature alone, without Random: the Signature over all
// before it, under creds.
template <class Message>
void signWithoutRandom(Message& msg, pstruct& creds) {
    digitalsignature(&creds, reinterpret_cast<unsigned char*>(&msg), static_cast<int>(offsetof(Message, Signature)));
    memcpy(msg.Signature, creds.digest, sizeof msg.Signature);
}

#endif
