#ifndef NEWPASSWORDBLOCK_H
#define NEWPASSWORDBLOCK_H

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "Keycrypt.h"
#include "MessageSigning.h"
#include "Password.h"

// The block that carries a new password in a password message, newPassword[16]: the MAC
// (6 bytes), two zero bytes, the password (8 bytes, zero-padded). The message is signed under
// the new password first and the block's two 8-byte halves are enciphered afterwards, so the
// receiver deciphers the block before it checks the signature.

const size_t NEW_PASSWORD_BLOCK_SIZE = 16;
const size_t NEW_PASSWORD_OFFSET = 8;
const size_t TEA_BLOCK_SIZE = 8;

template <class Message, class = void>
struct HasRandomField : std::false_type {};
template <class Message>
struct HasRandomField<Message, std::void_t<decltype(&Message::Random)>> : std::true_type {};

// Fills msg's block from creds, signs msg under creds (Random first when the layout has one,
// then the Signature over all before it) and enciphers the block under key.
// REQUIRES: creds hold the receiver's MAC and the new password; the layout's fields before
// newPassword (an opcode) are set.
template <class Message>
void sealNewPasswordBlock(pstruct& creds, const unsigned char* key, Message& msg) {
    static_assert(sizeof msg.newPassword == NEW_PASSWORD_BLOCK_SIZE, "a new-password block is 16 bytes");
    static_assert(sizeof creds.password == NEW_PASSWORD_BLOCK_SIZE - NEW_PASSWORD_OFFSET, "the password fills the rest");
    memcpy(msg.newPassword, creds.macaddress, sizeof creds.macaddress);
    memset(msg.newPassword + sizeof creds.macaddress, 0, NEW_PASSWORD_OFFSET - sizeof creds.macaddress);
    memcpy(msg.newPassword + NEW_PASSWORD_OFFSET, creds.password, sizeof creds.password);
    if constexpr (HasRandomField<Message>::value) {
        signTail(msg, creds);
    } else {
        signWithoutRandom(msg, creds);
    }
    encrypt(key, msg.newPassword);
    encrypt(key, msg.newPassword + TEA_BLOCK_SIZE);
}

#endif
