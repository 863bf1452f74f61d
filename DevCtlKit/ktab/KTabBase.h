#ifndef KTABBASE_H
#define KTABBASE_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "ConfigPorts.h"
#include "ExchangeReceiver.h"
#include "K62Messages.h"
#include "KTabMessages.h"
#include "KTabTableMessages.h"
#include "WireFormat.h"

// Base of every receiver that speaks the KTab table protocol: the nineteen configuration ports,
// the login by a signed PID-table read, the password change, the list tables, the groups and
// the order in which apply sends them and the read-back reads them (their messages are
// KTabTableMessages.h), and what both families do alike: the status poll (of the family's
// packet size), the clearing of pending settings and the absent CAM menu. Family bases add the
// size and the identity fields of their status packet, its decoding, the RF message and their
// models' attribute words.
//
// Every message is signed with the shared credentials record m_sec.
class KTabBase : public ExchangeReceiver {
public:
    KTabBase();
    explicit KTabBase(unsigned char* packet);  // the packet is not read

    bool connected(int timeout) override;
    bool login(std::string password) override;
    bool apply(ReceiverParameter ParameterName) override;
    // Every writeable setting to "0" and dirty (the network group too when clear_network),
    // then the list defaults.
    void clear(bool clear_network) override;
    // False without sending for a model that lacks RESET_PACKET.
    bool reset() override;
    bool readCurrentSettings() override;
    // Signs later messages with the new password only once the receiver has acknowledged it.
    bool changePassword(char* password, unsigned char* key) override;

protected:
    // The exact length of the family's status packet; no other length is accepted or decoded.
    virtual size_t statusPacketSize() const = 0;

    bool pollStatus(unsigned char* packet, int timeout) override;
    bool setFixedParameters(unsigned char* buffer) override;
    bool createIndexedParameters() override;
    // REQUIRES: buffer holds a whole packet of the family's size.
    bool checkStatusPacket(std::string ip, unsigned char* buffer) override;
    bool checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) override;
    int numConfigPorts() override;
    uint16_t configPort(int i, ParameterSet parameter_set) override;

    // Each answers true when nothing of its group was dirty or the message was acknowledged
    // (the group is then committed). The network message follows the receiver to its new
    // address before it commits.
    virtual bool applyNetworkConfig();
    virtual bool applyRFConfig() = 0;

    // The rest of a model's construction from a status packet, once its bases stand: its
    // attribute table, the fixed parameters of the packet, the list tables.
    void buildFromPacket(unsigned char* packet);
    // A model's attribute words from the blocks of its table (KTabAttributes.h), every other
    // word 0, then the value objects.
    void initAttributeTable(unsigned blocks);

    // Table read-back: true when the receiver answered with the full reply, which is then stored.
    bool readPIDTable();
    bool readPATTable();
    bool readCATable();
    bool readCAMWatchdogInterval();
    bool readFixedKeys();
    bool readIPRemapRules();
    bool readCipherSaber();
    bool readCSServer();

    // Table writes: true when nothing of the table was dirty or the write was acknowledged.
    bool applyPIDConfig();
    bool applyPATConfig();
    bool applyCAConfig();
    bool applyCAMWatchdogInterval();
    bool applyFixedKeys();
    bool applyIPRemapRules();
    // The cipher write sends a new key only from a named key file whose digest holds; the
    // iterations go out as 1 to 99.
    bool applyCipherSaber();
    bool applyCSServer();

    // The new-password message, enciphered and signed with creds (which it fills).
    bool buildSetPasswordMessage(const char* password, const unsigned char* key, pstruct& creds,
                                 KTabSetPasswordMSG& msg);

    // Sends the family's RF group with its rate byte, then commits it; sends nothing and
    // answers false while a member has neither a pending nor a current value.
    bool applyRFSettings(const ParameterGroup& rfParams, uint8_t viterbiRate);

    uint16_t config_ports[I_NUM_CONFIG_PORTS];

private:
    StatusPoll statusPoll() const;
    // A read of a message whose reply may carry key bytes: the request with its opcode, the
    // reply of the same layout; every received byte is wiped once copied.
    template <class Message>
    bool readSecretTable(int portIndex, uint16_t opcode, Message& reply);

    // A read request (the table message with the read opcode and zero fields) answered by a
    // reply of the Reply layout.
    template <class Request, class Reply>
    bool readList(int portIndex, Reply& reply) {
        Request request{};
        put16(request.Opcode, TABLE_OP_READ);
        return readTable(portIndex, request, reply);
    }
};

#endif
