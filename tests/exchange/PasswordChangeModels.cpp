/*
 * Turns a model code into an object that is both the library's model and a PasswordChangeModel, so
 * that a test can look at the raw bytes a password change leaves behind. The code is looked up in
 * MODELS, whose function pointers are instances of open(), and each of those builds an Opened for
 * its pair of model and message types.
 */
#include "PasswordChangeModels.h"

#include <cstring>

#include "Password.h"
#include "k41m09/K41M09Models.h"
#include "k62m26/K62M26Models.h"
#include "k83/K83Models.h"
#include "krow/KRowModels.h"
#include "ktab/K62Models.h"

namespace {

// Copies the object's bytes as they lie in memory, padding included. Pass the structure itself: a
// pointer would yield its own bytes.
template <class Buffer>
std::vector<uint8_t> bytesOf(const Buffer& buffer) {
    const uint8_t* first = reinterpret_cast<const uint8_t*>(&buffer);
    return std::vector<uint8_t>(first, first + sizeof buffer);
}

template <class Model, class Message>
class Opened final : public Model, public PasswordChangeModel {
public:
    Opened(unsigned char* packet, const std::string& ip) : Model(packet) {
        // The base class is a template parameter, so its members are found only through this->.
        this->setCurrentParameter(RECEIVER_IP, ip, 0);
        this->setRemote();
    }

    Receiver& receiver() override { return *this; }
    bool changePasswordIn(const char* password, const unsigned char* key, std::vector<uint8_t>& record,
                          std::vector<uint8_t>& message) override {
        pstruct creds;
        Message msg;
        memset(&creds, UNUSED_BYTE, sizeof creds);
        memset(&msg, UNUSED_BYTE, sizeof msg);
        bool changed = this->sendNewPassword(password, key, creds, msg);
        // Copied whether or not the change succeeded, so a failed one can be examined as well.
        record = bytesOf(creds);
        message = bytesOf(msg);
        return changed;
    }
};

template <class Model, class Message>
std::unique_ptr<PasswordChangeModel> open(unsigned char* packet, const std::string& ip) {
    return std::make_unique<Opened<Model, Message>>(packet, ip);
}

// Each model must be paired with the message type its sendNewPassword takes; K83M42 uses the
// K83M39 one.
const struct {
    int modelCode;
    std::unique_ptr<PasswordChangeModel> (*open)(unsigned char* packet, const std::string& ip);
} MODELS[] = {
    {R_K62M20, open<K62M20, KTabSetPasswordMSG>},   {R_K83M29, open<K83M29, KRowSetPasswordMSG>},
    {R_K62M26, open<K62M26, K62M26SetPasswordMSG>}, {R_K41M09, open<K41M09, K41M09SetPasswordMSG>},
    {R_K83M42, open<K83M42, K83M39SetPasswordMSG>},
};

}  // namespace

std::unique_ptr<PasswordChangeModel> openPasswordChangeModel(int modelCode, unsigned char* packet,
                                                             const std::string& ip) {
    for (const auto& model : MODELS) {
        if (model.modelCode == modelCode) {
            return model.open(packet, ip);
        }
    }
    return nullptr;
}
