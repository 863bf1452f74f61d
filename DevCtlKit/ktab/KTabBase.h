#ifndef KTABBASE_H
#define KTABBASE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "ConfigPorts.h"
#include "K62Messages.h"
#include "KTabMessages.h"
#include "ParameterTable.h"
#include "Password.h"
#include "Receiver.h"
#include "WireFormat.h"

// The members of one parameter group, in commit order. A group is sent as one message when
// any member is dirty.
class ParameterGroup {
public:
    template <size_t N>
    constexpr ParameterGroup(const ReceiverParameter (&members)[N]) : m_members(members), m_size(N) {}
    const ReceiverParameter* begin() const { return m_members; }
    const ReceiverParameter* end() const { return m_members + m_size; }

private:
    const ReceiverParameter* m_members;
    size_t m_size;
};

// Base of every receiver that speaks the KTab table protocol: the nineteen configuration ports,
// signed fixed-layout messages, the login by a signed PID-table read, the password change, the
// list tables with their read-back and write messages, and the order in which apply sends the
// groups. Family bases add the status poll, the identity fields, and the network, RF and
// reset messages (built here from helpers they share).
//
// Every message is signed with the shared credentials record m_sec, which a login or an
// acknowledged password change fills.
class KTabBase : public Receiver {
public:
    KTabBase();
    explicit KTabBase(unsigned char* packet);  // the packet is not read
    ~KTabBase() override;

    bool connected(int timeout) override;
    bool login(std::string password) override;
    bool setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) override;
    const ParameterValue& getIndexedParameter(ReceiverParameter ParameterName, int index,
                                              ParameterSet parameter_set) override;
    bool apply(ReceiverParameter ParameterName) override;
    bool readCurrentSettings() override;
    // Signs later messages with the new password only once the receiver has acknowledged it.
    bool changePassword(char* password, unsigned char* key) override;

    // The device code that byte 32 of this model's status packets carries.
    virtual int typeIDCode();
    // The model code (QUELO_DEVICES) stored as DEVICE_TYPE.
    virtual int receiverTypeCode();

protected:
    bool pollStatus(unsigned char* packet, int timeout) override = 0;
    bool setFixedParameters(unsigned char* buffer) override;
    bool createIndexedParameters() override;
    void cancelIndexedParameters() override;
    void clearIndexedParameters() override;
    bool checkStatusPacket(std::string ip, unsigned char* buffer) override;
    int numConfigPorts() override;
    uint16_t configPort(int i, ParameterSet parameter_set) override;

    // Each answers true when nothing of its group was dirty or the message was acknowledged
    // (the group is then committed).
    virtual bool applyNetworkConfig() = 0;
    virtual bool applyRFConfig() = 0;

    // Table read-back: true when the receiver answered with the full reply, which is then stored.
    bool readPIDTable();
    bool readPATTable();
    bool readCATable();
    bool readCAMWatchdogInterval();
    bool readFixedKeys();
    bool readIPRemapRules();

    // Table writes: true when nothing of the table was dirty or the write was acknowledged.
    bool applyPIDConfig();
    bool applyPATConfig();
    bool applyCAConfig();
    bool applyCAMWatchdogInterval();
    bool applyFixedKeys();
    bool applyIPRemapRules();

    // Write messages from the pending values, before their signature tail. False, with nothing
    // to send, when a table has entries that were never read back, set or cleared, or when the
    // transport key cannot be had.
    bool buildPIDMessage(KTabPIDMSG& msg);
    bool buildPATMessage(KTabPATMSG& msg);
    bool buildCAMessage(KTabCAProgramMSG& msg);
    void buildCAMWatchdogMessage(KTabCAMWatchdogMSG& msg);
    bool buildFixedKeyMessage(KTabFKMSG& msg);
    bool buildIPRemapMessage(KTabIPRemapMSG& msg);

    // Read replies into the store: list entries into both copies, settings into the current value.
    void storePIDTable(const KTabPIDMSG& reply);
    void storePATTable(const KTabPATMSG& reply);
    void storeCATable(const KTabCAProgramStatusMSG& reply);
    void storeCAMWatchdogInterval(const KTabCAMWatchdogMSG& reply);
    void storeFixedKeys(const KTabFKMSG& reply);
    void storeIPRemapRules(const KTabIPRemapMSG& reply);

    // The new-password message, enciphered and signed with creds (which it fills).
    bool buildSetPasswordMessage(const char* password, const unsigned char* key, pstruct& creds,
                                 KTabSetPasswordMSG& msg);

    // Shared by the family bases.
    bool groupDirty(const ParameterGroup& group) const;
    // Pending values of the group's settings become current; its dirty flags clear.
    void commitGroup(const ParameterGroup& group);
    // Up to four status requests, each waiting timeoutMs; accepts only a reply of packetSize
    // bytes with this receiver's MAC and device code, copied into packet (1500 bytes, the rest
    // zeroed). Nothing else ever reaches packet.
    bool pollStatusPacket(unsigned char* packet, int timeoutMs, size_t packetSize);
    // The network message: refused (false, nothing sent) when an address does not parse.
    bool buildNetworkMessage(K62NetConfigMSG& msg);
    // Sends the network group, follows the receiver to its new address, then commits.
    bool applyNetworkSettings(const ParameterGroup& networkParams);
    // The RF message; bit 7 of LNBConfig only for a model whose DVB_SIGNAL_TYPE_CONTROL is 2.
    void buildRFMessage(K62RFConfigMSG& msg, uint8_t viterbiRate);
    bool applyRFSettings(const ParameterGroup& rfParams, uint8_t viterbiRate);
    bool buildResetMessage(K62ResetMSG& msg);
    bool sendReset();
    // Every writeable setting to "0" and dirty (the network group too when clear_network),
    // then the list defaults.
    void clearSettings(bool clear_network, const ParameterGroup& networkParams);

    // Writes the signature tail of a message: Random, then the Signature over all before it.
    template <class Message>
    static void sign(Message& msg, pstruct& creds = m_sec) {
        signMessage(&creds, bytesOf(msg), static_cast<int>(offsetof(Message, Random)));
    }

    uint16_t config_ports[I_NUM_CONFIG_PORTS];

private:
    ParameterTable* table(ReceiverParameter p);
    // Every pending entry of these lists holds a value.
    bool tablesComplete(std::initializer_list<ReceiverParameter> lists);
    const ParameterValue& pendingEntry(ReceiverParameter p, int index);
    void storeEntry(ReceiverParameter p, int index, const std::string& text);
    void commitTables(std::initializer_list<ReceiverParameter> lists);

    template <class Message>
    static unsigned char* bytesOf(Message& msg) {
        return reinterpret_cast<unsigned char*>(&msg);
    }
    // A read request (the table message with its opcode and zero fields) answered by a reply of
    // the Reply layout; getConfig answers true only when at least that many bytes came.
    template <class Request, class Reply>
    bool readTable(int portIndex, uint16_t opcode, Reply& reply) {
        Request request{};
        put16(request.Opcode, opcode);
        sign(request);
        unsigned char received[STATUS_PACKET_SIZE] = {};
        if (!getConfig(portIndex, bytesOf(request), received, sizeof request, sizeof reply)) {
            return false;
        }
        memcpy(&reply, received, sizeof reply);
        return true;
    }
    template <class Message>
    bool sendTable(int portIndex, Message& msg) {
        sign(msg);
        return sendConfig(portIndex, bytesOf(msg), sizeof msg);
    }

    bool recontact();
    // The open configuration socket of an index, or -1.
    int configSocketOf(int portIndex) const;

    std::vector<ParameterTable> m_tables;
    // This object's login or password change filled m_sec, so its end wipes it.
    bool m_holdsCredentials;
};

#endif
