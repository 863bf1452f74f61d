#ifndef TABLEPROTOCOLBASE_H
#define TABLEPROTOCOLBASE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "ConfigPorts.h"
#include "ExchangeReceiver.h"
#include "K62Messages.h"
#include "KTabMessages.h"
#include "KTabTableMessages.h"
#include "WireFormat.h"

// What the KTab and the KRow table protocols share, below both family bases (neither family
// is the other): the nineteen configuration ports, the status poll of the family's packet
// size, the identity and fixed definitions of the packet a model is built from, the password
// change, the list tables but the PID table's own layout, the PAT, CA, CAM-watchdog and
// fixed-key messages, the network and reset messages, the clearing of pending settings and
// the order in which apply sends the tables and the read-back reads them. A family base adds
// its PID message, its IP-remap rule, its key steps and its login.
//
// Every message is signed with the shared credentials record m_sec.
class TableProtocolBase : public ExchangeReceiver {
public:
    TableProtocolBase();

    bool connected(int timeout) override;
    bool apply(ReceiverParameter ParameterName) override;
    bool readCurrentSettings() override;
    // Every writeable setting to "0" and dirty (the network group too when clear_network),
    // then the list defaults.
    void clear(bool clear_network) override;
    // False without sending for a model that lacks RESET_PACKET.
    bool reset() override;
    // Signs later messages with the new password only once the receiver has acknowledged it.
    bool changePassword(char* password, unsigned char* key) override;

protected:
    // The exact length of the family's status packet; no other length is accepted or decoded.
    virtual size_t statusPacketSize() const = 0;
    // The routes of the family's PID table.
    virtual int pidRoutes() const = 0;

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
    virtual bool applyPIDConfig() = 0;
    virtual bool applyIPRemapRules() = 0;
    // The family's key settings, between the IP-remap table and the network; none by default.
    virtual bool applyKeySettings();

    // Table read-back: true when the receiver answered with the full reply, which is then stored.
    virtual bool readPIDTable() = 0;
    virtual bool readIPRemapRules() = 0;
    // Every key setting of the family read, whatever the others answered.
    virtual bool readKeySettings();

    // The rest of a model's construction from a status packet, once its bases stand: its
    // attribute table, the fixed parameters of the packet, the list tables.
    void buildFromPacket(unsigned char* packet);

    bool readPATTable();
    bool readCATable();
    bool readCAMWatchdogInterval();
    bool readFixedKeys();
    // Table writes: true when nothing of the table was dirty or the write was acknowledged.
    bool applyPATConfig();
    bool applyCAConfig();
    bool applyCAMWatchdogInterval();
    bool applyFixedKeys();

    // changePassword in buffers of the caller, which hold nothing of it on return.
    bool sendNewPassword(const char* password, const unsigned char* key, pstruct& creds, KTabSetPasswordMSG& msg);

    // A read request (the table message with the read opcode and zero fields) answered by a
    // reply of the Reply layout.
    template <class Request, class Reply>
    bool readList(int portIndex, Reply& reply) {
        Request request{};
        put16(request.Opcode, TABLE_OP_READ);
        return readTable(portIndex, request, reply);
    }

    // The PID table's members, in commit order; the same in both protocols.
    static const ParameterGroup PID_GROUP;

    uint16_t config_ports[I_NUM_CONFIG_PORTS];

private:
    StatusPoll statusPoll() const;
};

#endif
