#ifndef MESSAGESIGNING_H
#define MESSAGESIGNING_H

#include <cstddef>

#include "Password.h"

// The signature tail of a fixed-layout message: Random, then the Signature over all before
// it, under creds. REQUIRES: Message has the fields Random and Signature, in that order, last.
template <class Message>
void signTail(Message& msg, pstruct& creds) {
    signMessage(&creds, reinterpret_cast<unsigned char*>(&msg), static_cast<int>(offsetof(Message, Random)));
}

#endif
