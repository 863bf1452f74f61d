#ifndef K83BASE_H
#define K83BASE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DatagramExchange.h"
#include "ExchangeReceiver.h"
#include "K83Messages.h"
#include "NetworkCalls.h"
#include "ParameterGroup.h"
#include "ServiceDescriptionTable.h"
#include "Password.h"

// Base of the K83Base models: the opcode command protocol on the one command port
// (config_sockets[0]), the identify exchange that checks the link, the signed status poll, the
// login, password change and resets, the family's list store, its status decoding, the RF and
// network settings, and the order in which apply and the read-back walk the groups. A model
// adds only its attribute table and its two codes.
//
// Every request is signed with the family's own credentials record m_sec, which an accepted
// login or an acknowledged password change fills and the object that filled it wipes.
class K83Base : public ExchangeReceiver {
public:
    // The SDT walk asks again for a section that came out of turn after this pause, until this
    // long after the walk began.
    static constexpr long long SECTION_RETRY_PAUSE_MICROS = 100 * NetworkCalls::MICROS_PER_MILLI;
    static constexpr long long WALK_BUDGET_MICROS = 5 * NetworkCalls::MICROS_PER_SECOND;
    // The link check sends its request this often, each send waiting the caller's time-out.
    static constexpr int LINK_CHECK_TRIES = 1;
    // The options of a CAM menu the object keeps; a longer menu shows only these.
    static constexpr int MMI_OPTIONS = 254;

    K83Base();
    explicit K83Base(unsigned char* reply);  // the reply is not read here
    ~K83Base() override;

    // One identify request, one wait of timeout ms: only a 40-byte reply carrying this
    // receiver's MAC and device code counts.
    bool connected(int timeout) override;
    // The password signs the tries of one status poll; only an answered one makes it the family's.
    bool login(const std::string& password) override;
    bool setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) override;
    const ParameterValue& getIndexedParameter(ReceiverParameter ParameterName, int index,
                                              ParameterSet parameter_set) override;
    const ParameterValue& getDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                                 ParameterSet parameter_set) override;
    bool setDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                std::string ParamValue) override;
    bool apply(ReceiverParameter ParameterName) override;
    // Every writeable setting to "0" and dirty (the network group too when clear_network),
    // then the list defaults.
    void clear(bool clear_network) override;
    bool reset() override;
    bool factoryReset() override;
    bool readCurrentSettings() override;
    // Signed under the new password, then enciphered under key; the family's record takes the
    // new password only once the receiver has acknowledged it.
    bool changePassword(char* password, unsigned char* key) override;
    // The program information of every video or data program of the list, then the names.
    bool readStreamInfo() override;
    // The SDT's sections in order: the programs' names and the sorted guide; false when a
    // section went unanswered or the table is empty (the guide is then reset).
    bool readProgramNames() override;
    // The CAM: its product names, and the menu dialogue. The fetch and the product names need
    // MMI_FLAG, which no model of the family has; the close goes out regardless.
    bool getCAMProductInfo() override;
    bool getMMIMenu() override;
    bool closeMMI() override;
    bool getMMIMessage() override;
    bool sendMMIMenuOption(int choice) override;
    bool sendMMIListOption(int choice) override;
    bool sendMMICancel() override;
    // Refused, sending nothing, beyond 126 characters: the length byte could not count them.
    bool sendMMIAnswer(std::string answer) override;

protected:
    // The tries of a DatagramExchange, each signed afresh and waiting timeout ms for a reply that
    // echoes the opcode and holds at least the whole status layout; an accepted reply is taken
    // as pollInto does.
    bool pollStatus(unsigned char* packet, int timeout) override;
    bool setFixedParameters(unsigned char* buffer) override;
    bool createIndexedParameters() override;
    // REQUIRES: buffer holds at least 33 bytes.
    bool checkStatusPacket(std::string ip, unsigned char* buffer) override;
    bool checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) override;
    // REQUIRES: buffer holds a whole discovery reply.
    std::string fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) override;
    std::string dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) override;
    int numConfigPorts() override;
    // COMMAND_PORT of the set, or 0 when it is no port.
    uint16_t configPort(int i, ParameterSet parameter_set) override;

    // The exchanges of the command port: a reply counts only when it echoes the request's
    // opcode (and, for a read of a given size, has exactly that size); other datagrams are
    // discarded without extending the try's wait.
    bool writeExchange(int portIndex, unsigned char* message, size_t size) override;
    bool readExchange(int portIndex, unsigned char* request, size_t requestSize, unsigned char* reply,
                      size_t replySize) override;
    long readAnyExchange(int portIndex, const unsigned char* request, size_t requestSize, unsigned char* reply,
                         size_t capacity) override;
    bool getConfig(int socket_index, unsigned char* request_packet, unsigned char* reply_packet,
                   int request_packet_size, int reply_packet_size);
    bool sendConfig(int socket_index, unsigned char* packet, int packet_size);
    // changePassword in buffers of the caller, which hold nothing of it on return.
    bool sendNewPassword(const char* password, const unsigned char* key, pstruct& creds, K83M39SetPasswordMSG& msg);

    // REQUIRES: reply holds a whole discovery reply. Nothing stored, false, unless its device
    // code is this model's.
    std::string paramFromDiscovery(ReceiverParameter p, unsigned char* reply);
    bool readDiscoveryInfo(unsigned char* reply);

    // The forwarding list: sent only when every entry it carries is known; a numbered entry
    // without a type becomes a video program (a data program without a port), a typed one
    // without a number a free entry.
    bool applyVProgramConfig();
    // Read into both copies, then the programs' information.
    bool readVProgramList();
    bool buildVProgramMessage(K83M39VProgramListMSG& msg);
    void storeVProgramList(const K83M39VProgramListReplyMSG& reply);
    // The remapping rules in the 16-byte layout (applyIPRemapRules, readIPRemapRules) or in
    // the 26-byte layout of the models with a gateway per rule.
    bool applyIPRemapRules();
    bool applyMIPRemapRules();
    bool readIPRemapRules();
    bool readMIPRemapRules();
    template <class Rule>
    void buildRemapMessage(K83IPRemapMSG<Rule>& msg);
    void storeRemapEnable(uint16_t enable);
    void storeRemapRule(const K83M39IPRemapRule& rule, int i);
    void storeRemapRule(const K83M36IPRemapRule& rule, int i);

    // Only the fields a reply of `received` bytes wholly holds are stored, for program i.
    void storeProgramInfo(const unsigned char* reply, size_t received, int i);
    void nameServices(const std::vector<DescribedService>& services);

    bool applyRFConfig();
    bool readRFConfig();
    // The receiver is followed to its new address and port before the group is committed.
    bool applyNetworkConfig();
    bool readNetworkConfig();

    // The messages from the pending values, before their signature tail. The network message is
    // refused (false) unless every address is a dotted quad and the port is 1 to 65535.
    void buildRFMessage(K83M39RFConfigMSG& msg);
    bool buildNetworkMessage(K83M39NetConfigMSG& msg);
    void storeRFSettings(const K83M39RFSettingsReply& reply);
    void storeNetworkSettings(const K83M39NetworkSettingsReply& reply);

    // A model's initAttributes: the words of its feature groups, then the value objects.
    void initGroupAttributes(unsigned groups);
    // The rest of a model's construction once its bases stand.
    void buildFromReply(unsigned char* reply);

private:
    bool pollWith(pstruct& creds, unsigned char* packet, int timeout);
    bool sendMMI(const unsigned char* apdu, size_t size);
    bool readMMI(uint16_t opcode, tagMMIReply& reply);
    // The pending copy itself of a list entry, or nullParameter outside the list.
    const ParameterValue& pendingListEntry(ReceiverParameter p, int index);
    void typeProgramEntries();
    void buildProgramEntry(K83M39VProgramEntry& entry, int i);
    void buildRemapRule(K83M39IPRemapRule& rule, int i);
    void buildRemapRule(K83M36IPRemapRule& rule, int i);
    template <class Rule>
    bool readRemapRules();
    // A K83M39RequestMSG of the opcode, signed and acknowledged.
    bool sendRequest(uint16_t opcode);
    bool deviceCodeMatches(const unsigned char* reply);
    // The value of p in set as an unsigned port, or 0 when it is none.
    uint16_t portNumber(ParameterSet set);
    // Whether p is a list of two indexes (program, entry).
    static bool doublyIndexed(ReceiverParameter p);

    static pstruct m_sec;
    // Busy counter of the exchanges: the program has one thread, so it never waits.
    int reply_pending;
};

#endif
