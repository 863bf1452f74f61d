#ifndef EXCHANGERECEIVER_H
#define EXCHANGERECEIVER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "DatagramExchange.h"
#include "ListStore.h"
#include "MessageSigning.h"
#include "NewPasswordBlock.h"
#include "ParameterGroup.h"
#include "Password.h"
#include "Receiver.h"
#include "ReceiverStore.h"

// One step of a family's apply or read-back order: run when the model has `needs`
// (ALL_PARAMETERS: always) and lacks `without` (ALL_PARAMETERS: never mind).
template <class Family>
struct ExchangeStep {
    ReceiverParameter needs;
    bool (Family::*run)();
    ReceiverParameter without = ALL_PARAMETERS;
};

// The status poll of a family whose receivers answer a fixed request on one port with a
// status packet of one size that carries their device code and MAC.
struct StatusPoll {
    int portIndex;
    const unsigned char* request;
    size_t requestSize;
    size_t packetSize;        // the only length accepted
    size_t deviceCodeOffset;  // one byte
};

// What every receiver family does alike, below the family bases: the signed exchange of
// fixed-layout messages, the parameter groups with their dirty scan and commit, the walks over
// a family's ordered steps, the list store, the credentials rule, the network re-contact and
// the exact-size status poll. A family base derives from this once and adds its ports, its
// layouts, its tables and its order.
//
// Credentials: the family's record is named at construction. Only an accepted login or an
// acknowledged password change fills it (keepCredentials); the object that filled it wipes it
// when it goes.
class ExchangeReceiver : public Receiver {
public:
    explicit ExchangeReceiver(pstruct& credentials);
    ~ExchangeReceiver() override;

    const ParameterValue& getIndexedParameter(ReceiverParameter ParameterName, int index,
                                              ParameterSet parameter_set) override;
    // A settings list marks its parameter dirty; a status list does not.
    bool setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) override;

    // A family without a CAM menu: each answers false and sends nothing.
    bool getCAMProductInfo() override;
    bool getMMIMenu() override;
    bool closeMMI() override;
    bool getMMIMessage() override;
    bool sendMMIMenuOption(int choice) override;
    bool sendMMIListOption(int choice) override;
    bool sendMMICancel() override;
    bool sendMMIAnswer(std::string answer) override;

    // The device code that the model's packets carry.
    virtual int typeIDCode();
    // The model code (QUELO_DEVICES) stored as DEVICE_TYPE.
    virtual int receiverTypeCode();

protected:
    // Whether a packet's device code names this model: typeIDCode(), unless the model is
    // built for more than one device code.
    virtual bool isOwnDeviceCode(int code);

    void cancelIndexedParameters() override;
    void clearIndexedParameters() override;

    // The acknowledged write and the read of one message on a port index: Receiver's
    // sendConfig and getConfig (a reply of at least the message's or the reply's size), and the
    // read of a reply of any length up to capacity bytes (any datagram: its length, or -1). A
    // family whose replies must echo the request overrides all three.
    virtual bool writeExchange(int portIndex, unsigned char* message, size_t size);
    virtual bool readExchange(int portIndex, unsigned char* request, size_t requestSize, unsigned char* reply,
                              size_t replySize);
    virtual long readAnyExchange(int portIndex, const unsigned char* request, size_t requestSize,
                                 unsigned char* reply, size_t capacity);

    // Writes the signature tail of a message (Random, then the Signature over all before it)
    // with the family's record, or with creds (a new password's record).
    template <class Message>
    void sign(Message& msg) {
        sign(msg, m_credentials);
    }
    template <class Message>
    static void sign(Message& msg, pstruct& creds) {
        signTail(msg, creds);
    }
    // The store as codecs outside the class see it.
    ReceiverStore store() { return ReceiverStore(*this); }

    // A signed request answered by a reply of the Reply layout, of which exactly sizeof reply
    // bytes are kept; reply is untouched when no such reply came.
    template <class Request, class Reply>
    bool readTable(int portIndex, Request& request, Reply& reply) {
        sign(request);
        unsigned char received[DATAGRAM_LIMIT] = {};
        static_assert(sizeof(Reply) <= sizeof received, "a reply fits one datagram");
        if (!readExchange(portIndex, bytesOf(request), sizeof request, received, sizeof reply)) {
            return false;
        }
        memcpy(&reply, received, sizeof reply);
        return true;
    }
    // A signed request answered by a reply of any length up to capacity bytes (the readers of
    // variable sections): the reply's received length, or -1 when no try took one.
    template <class Request>
    long readAnyReply(int portIndex, Request& request, unsigned char* reply, size_t capacity) {
        sign(request);
        return readAnyExchange(portIndex, bytesOf(request), sizeof request, reply, capacity);
    }
    // The message signed and acknowledged.
    template <class Message>
    bool sendTable(int portIndex, Message& msg) {
        sign(msg);
        return writeExchange(portIndex, bytesOf(msg), sizeof msg);
    }
    // The group writer: nothing sent and true while no member is dirty; otherwise build(msg)
    // (false: nothing sent) fills the message, which is signed, sent and, once acknowledged,
    // committed.
    template <class Message, class Build>
    bool sendGroup(const ParameterGroup& group, int portIndex, Build build) {
        Message msg{};
        if (!groupDirty(group)) {
            return true;
        }
        if (!build(msg) || !sendTable(portIndex, msg)) {
            return false;
        }
        commitGroup(group);
        return true;
    }
    // The network writer: as sendGroup, but the group is committed only once the receiver
    // answers at its new address (recontact).
    template <class Message, class Build>
    bool sendNetworkGroup(const ParameterGroup& group, int portIndex, Build build) {
        Message msg{};
        if (!groupDirty(group)) {
            return true;
        }
        if (!build(msg) || !sendTable(portIndex, msg) || !recontact()) {
            return false;
        }
        commitGroup(group);
        return true;
    }


    bool groupDirty(const ParameterGroup& group) const;
    // Every member the model has holds a pending or a current value, so a message of the whole
    // group invents nothing (a receiver whose status was never read has none).
    bool groupKnown(const ParameterGroup& group);
    // Every setting the model can write to "0" and dirty, but those of network only when
    // clearNetwork; then the lists' cleared entries.
    void clearSettings(const ParameterGroup& network, bool clearNetwork);
    // The pending entries of the group's lists, then the pending values of its settings become
    // current (an enumerated one as its number); its dirty flags clear.
    void commitGroup(const ParameterGroup& group);
    // After an acknowledged network message: the receiver answers at its old address, or the
    // sockets follow it to the pending address and port and it answers there.
    bool recontact();

    // Apply: the steps in order, the first failure ends the walk.
    template <class Family, size_t N>
    bool applySteps(const ExchangeStep<Family> (&steps)[N]) {
        Family& family = static_cast<Family&>(*this);
        for (const ExchangeStep<Family>& step : steps) {
            if (stepApplies(step.needs, step.without) && !(family.*step.run)()) {
                return false;
            }
        }
        return true;
    }
    // Read-back: every step runs whatever the others answered; true when all did.
    template <class Family, size_t N>
    bool readSteps(const ExchangeStep<Family> (&steps)[N]) {
        Family& family = static_cast<Family&>(*this);
        bool allRead = true;
        for (const ExchangeStep<Family>& step : steps) {
            if (stepApplies(step.needs, step.without)) {
                allRead = (family.*step.run)() && allRead;
            }
        }
        return allRead;
    }

    // The login by a signed read on a socket of its own to port of the current RECEIVER_IP, in
    // the tries of a DatagramExchange: a reply of exactly replySize bytes is the receiver's
    // yes, and only then does the password sign later messages.
    template <class Request>
    bool loginByRead(const std::string& password, Request& request, uint16_t port, size_t replySize) {
        pstruct creds;
        loadCredentials(creds, password.c_str());
        sign(request, creds);
        bool answered = answersOwnSocket(bytesOf(request), sizeof request, port, replySize);
        if (answered) {
            keepCredentials(creds);
        }
        wipeCredentials(&creds);
        return answered;
    }
    // The new-password message: creds take the current RECEIVER_MAC and password
    // (loadCredentials), from which msg's block is sealed; false, with nothing written, without
    // a password or a key.
    // REQUIRES: the layout's own fields before its block (an opcode) are set.
    template <class Message>
    bool buildSetPasswordMessage(const char* password, const unsigned char* key, pstruct& creds, Message& msg) {
        if (password == nullptr || key == nullptr) {
            return false;
        }
        loadCredentials(creds, password);
        sealNewPasswordBlock(creds, key, msg);
        return true;
    }
    // The password change on portIndex, in buffers of the caller: only an acknowledged message
    // makes creds the family's record. Whatever the outcome, creds (the new password and the
    // keys derived from it) and msg are zero on return.
    // REQUIRES: as buildSetPasswordMessage.
    template <class Message>
    bool sendPasswordChange(int portIndex, const char* password, const unsigned char* key, pstruct& creds,
                            Message& msg) {
        bool acknowledged = buildSetPasswordMessage(password, key, creds, msg) &&
                            writeExchange(portIndex, bytesOf(msg), sizeof msg);
        if (acknowledged) {
            keepCredentials(creds);
        }
        wipeCredentials(&creds);
        explicit_bzero(&msg, sizeof msg);
        return acknowledged;
    }
    // A changePassword in buffers of its own, through the family's send (its layout and port
    // over sendPasswordChange), which is handed them.
    template <class Family, class Message>
    bool changePasswordThrough(bool (Family::*send)(const char*, const unsigned char*, pstruct&, Message&),
                               const char* password, const unsigned char* key) {
        pstruct creds;
        Message msg;
        return (static_cast<Family&>(*this).*send)(password, key, creds, msg);
    }
    // creds: the current RECEIVER_MAC and the first 8 characters of password, the rest zero;
    // a MAC text that does not parse leaves zero bytes.
    void loadCredentials(pstruct& creds, const char* password);
    // An accepted login or an acknowledged password change: creds become the family's record.
    void keepCredentials(const pstruct& creds);

    // The tries of a DatagramExchange, each waiting timeout ms; accepts only a reply of the
    // poll's exact size with this receiver's MAC and device code, taken as pollInto does.
    bool pollExactStatus(const StatusPoll& poll, unsigned char* packet, int timeout);
    // A status poll into a scratch buffer: only the datagram that test takes reaches packet
    // (STATUS_PACKET_SIZE bytes, the rest zeroed; stored with its length when packet is the
    // status buffer), and a failed poll leaves packet as it was.
    bool pollInto(DatagramExchange& poll, const void* request, size_t size, const ReplyTest& test,
                  unsigned char* packet);
    // The link check of such a family: the poll into a scratch buffer.
    bool answersStatusPoll(int timeout);
    // A broadcast datagram of `length` bytes is this receiver's status: the poll's size, sent
    // from the current or pending RECEIVER_IP, with this receiver's device code and MAC.
    // REQUIRES: buffer holds a whole packet of the poll's size (zero-filled past length).
    bool isOwnStatusPacket(const StatusPoll& poll, const std::string& ip, unsigned char* buffer, size_t length);

    // The bytes received into buffer: m_status_length for the status buffer, 0 for any other,
    // so that a decoder never reads more than arrived.
    size_t statusLengthOf(const unsigned char* buffer) const;

    template <class Message>
    static unsigned char* bytesOf(Message& msg) {
        return reinterpret_cast<unsigned char*>(&msg);
    }

    ListStore m_lists;

private:
    friend class ReceiverStore;

    bool stepApplies(ReceiverParameter needs, ReceiverParameter without);
    bool answersOwnSocket(const unsigned char* request, size_t size, uint16_t port, size_t replySize);
    bool carriesOwnIdentity(const StatusPoll& poll, unsigned char* packet);

    pstruct& m_credentials;
    // This object's login or password change filled the record, so its end wipes it.
    bool m_holdsCredentials;
};

#endif
