// KTabBase: the cipher key, version and iterations, and the cipher key server.

#include <cstdio>
#include <cstring>

#include "DatagramLimit.h"
#include "KTabBase.h"
#include "sha1.h"

namespace {

// A SHA-1 digest is always 20 bytes, so a usable key file has at least 64 + 20 = 84 bytes; bytes
// after those are not read.
const int KEY_DIGEST_SIZE = 20;
const int MAX_ITERATIONS = 99;
const unsigned char FALLBACK_ITERATIONS = 1;

const ReceiverParameter cipherParams[] = {CIPHER_SABER_ITERATIONS, CIPHER_SABER_KEY_FILE, CIPHER_SABER_VERSION};
const ReceiverParameter keyServerParams[] = {CS_SERVER_IP, CS_SERVER_PORT};

// The 64 key bytes of a key file whose next 20 bytes are their SHA-1; false otherwise. Nothing
// of the file outlives the call but the key in `key`.
bool readKeyFile(const std::string& name, unsigned char key[CIPHER_KEY_SIZE]) {
    FILE* file = fopen(name.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    unsigned char content[CIPHER_KEY_SIZE + KEY_DIGEST_SIZE];
    // The second read runs only if the first was complete, so a short file makes whole false.
    bool whole = fread(content, 1, CIPHER_KEY_SIZE, file) == CIPHER_KEY_SIZE &&
                 fread(content + CIPHER_KEY_SIZE, 1, KEY_DIGEST_SIZE, file) == KEY_DIGEST_SIZE;
    fclose(file);
    sha1 hash;
    // The hash is computed only for a whole file, because after a short read part of content was
    // never filled.
    bool valid = whole && hash.SHA1(content, CIPHER_KEY_SIZE) == 0 &&
                 memcmp(hash.digest, content + CIPHER_KEY_SIZE, KEY_DIGEST_SIZE) == 0;
    if (valid) {
        // The caller's key is written only after the digest matched; on failure it stays as it
        // was.
        memcpy(key, content, CIPHER_KEY_SIZE);
    }
    // explicit_bzero is used because a plain memset of a buffer that is not read again may be
    // optimised away. It runs on the valid and the invalid path alike.
    explicit_bzero(content, sizeof content);
    hash.wipe();
    return valid;
}

}  // namespace

// Read requests and replies share a layout; the reply's key bytes are never kept.
template <class Message>
bool KTabBase::readSecretTable(int portIndex, uint16_t opcode, Message& reply) {
    Message request{};
    put16(request.Opcode, opcode);
    sign(request);
    unsigned char received[DATAGRAM_LIMIT] = {};
    bool answered = readExchange(portIndex, bytesOf(request), sizeof request, received, sizeof reply);
    if (answered) {
        memcpy(&reply, received, sizeof reply);
    }
    explicit_bzero(received, sizeof received);
    return answered;
}

bool KTabBase::readCipherSaber() {
    CipherSaberMSG reply;
    if (!readSecretTable(I_CIPHER_SABER_PORT, CIPHER_OP_READ, reply)) {
        return false;
    }
    setCurrentParameter(CIPHER_SABER_ITERATIONS, std::to_string(reply.Iterations), 0);
    // The receiver reports no file name, so the current name becomes empty after a read.
    setCurrentParameter(CIPHER_SABER_KEY_FILE, "", 0);
    if (hasParameter(CIPHER_SABER_VERSION)) {
        setCurrentParameter(CIPHER_SABER_VERSION, std::to_string(reply.Version), 0);
    }
    explicit_bzero(&reply, sizeof reply);
    return true;
}

bool KTabBase::applyCipherSaber() {
    if (!groupDirty(cipherParams)) {
        return true;
    }
    CipherSaberMSG msg{};
    // A key goes only from a file that was named; a cleared name keeps the receiver's key.
    const std::string keyFile = getParameter(CIPHER_SABER_KEY_FILE, PENDING).asString();
    // Both conditions matter: clear() sets the name to empty, and such a change must go out as
    // CIPHER_OP_KEEP_KEY rather than try to open a file without a name.
    const bool newKey = dirtyFlags[CIPHER_SABER_KEY_FILE] && !keyFile.empty();
    put16(msg.Opcode, newKey ? CIPHER_OP_NEW_KEY : CIPHER_OP_KEEP_KEY);
    // A bad key file ends the call before anything is sent, and the dirty flags stay set, so the
    // change is still pending.
    if (newKey && !readKeyFile(keyFile, msg.Key)) {
        return false;
    }
    auto settingByte = [this](ReceiverParameter p) {
        // The message carries both settings even if just one changed; the unchanged one is filled
        // with its current value so the write does not alter it.
        return static_cast<unsigned char>(getParameter(p, dirtyFlags[p] ? PENDING : CURRENT).asLong());
    };
    msg.Iterations = settingByte(CIPHER_SABER_ITERATIONS);
    msg.Version = settingByte(CIPHER_SABER_VERSION);
    // A byte of 0 or of 100 to 255 becomes 1, and the stored parameter is changed with it so that
    // the store shows what was sent: 150 goes out as 1.
    if (msg.Iterations == 0 || msg.Iterations > MAX_ITERATIONS) {
        msg.Iterations = FALLBACK_ITERATIONS;
        setParameter(CIPHER_SABER_ITERATIONS, std::to_string(FALLBACK_ITERATIONS));
    }
    const bool acknowledged = sendTable(I_CIPHER_SABER_PORT, msg);
    // The key is wiped before the result is tested, so the failure path leaves no copy in the
    // message either.
    explicit_bzero(msg.Key, sizeof msg.Key);
    if (!acknowledged) {
        return false;
    }

    // What is committed is what went out; the key file is sent once.
    if (dirtyFlags[CIPHER_SABER_ITERATIONS]) {
        setCurrentParameter(CIPHER_SABER_ITERATIONS, std::to_string(msg.Iterations), 0);
    }
    if (dirtyFlags[CIPHER_SABER_VERSION]) {
        setCurrentParameter(CIPHER_SABER_VERSION, std::to_string(msg.Version), 0);
    }
    setParameter(CIPHER_SABER_KEY_FILE, "");
    setCurrentParameter(CIPHER_SABER_KEY_FILE, "", 0);
    // The flags are cleared last because the commits above still read them.
    for (ReceiverParameter p : cipherParams) {
        dirtyFlags[p] = false;
    }
    return true;
}

bool KTabBase::readCSServer() {
    CSServerMSG reply;
    if (!readSecretTable(I_SERVER_ADDRESS_CONFIG_PORT, TABLE_OP_READ, reply)) {
        return false;
    }
    setCurrentParameter(CS_SERVER_IP, addressText(reply.ServerIP), 0);
    setCurrentParameter(CS_SERVER_PORT, std::to_string(get16(reply.ServerPort)), 0);
    return true;
}

bool KTabBase::applyCSServer() {
    // With neither address nor port changed there is nothing to send, and that counts as success.
    if (!groupDirty(keyServerParams)) {
        return true;
    }
    CSServerMSG msg{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    putAddressParts(msg.ServerIP, getParameter(CS_SERVER_IP, PENDING).asString());
    put16(msg.ServerPort, static_cast<uint16_t>(getParameter(CS_SERVER_PORT, PENDING).asLong()));
    if (!sendTable(I_SERVER_ADDRESS_CONFIG_PORT, msg)) {
        return false;
    }
    if (dirtyFlags[CS_SERVER_IP]) {
        // The text is made from the bytes of the message, so the current value is what the
        // receiver was sent and not what was typed.
        setCurrentParameter(CS_SERVER_IP, addressText(msg.ServerIP), 0);
    }
    if (dirtyFlags[CS_SERVER_PORT]) {
        setCurrentParameter(CS_SERVER_PORT, std::to_string(get16(msg.ServerPort)), 0);
    }
    // Reached only after an acknowledged write; a failed one returns earlier with the flags still
    // set, so a later apply sends the table again.
    for (ReceiverParameter p : keyServerParams) {
        dirtyFlags[p] = false;
    }
    return true;
}
