#ifndef K41M09_H
#define K41M09_H

#include <string>

#include "ExchangeReceiver.h"
#include "K41M09Messages.h"
#include "ktab/ConfigPorts.h"

// The K41M09: a K41 receiver with a message set of its own on the nineteen configuration ports
// (a 16-entry PID table, RF, network, password and reset messages) and a 180-byte status
// packet with raw demodulator readings. Signed with the core's record m_sec.
class K41M09 : public ExchangeReceiver {
public:
    K41M09();
    explicit K41M09(unsigned char* packet);

    bool connected(int timeout) override;
    bool login(const std::string& password) override;
    bool apply(ReceiverParameter ParameterName) override;
    void clear(bool clear_network) override;
    bool reset() override;
    bool readCurrentSettings() override;
    // Signs later messages with the new password only once the receiver has acknowledged it.
    bool changePassword(char* password, unsigned char* key) override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    bool pollStatus(unsigned char* packet, int timeout) override;
    void initAttributes() override;
    bool setFixedParameters(unsigned char* buffer) override;
    bool createIndexedParameters() override;
    // REQUIRES: buffer holds a whole packet of the model's size.
    bool checkStatusPacket(std::string ip, unsigned char* buffer) override;
    bool checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) override;
    // REQUIRES: buffer holds a whole status packet (the poll and the status wait only pass those).
    std::string fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) override;
    std::string dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) override;
    int numConfigPorts() override;
    uint16_t configPort(int i, ParameterSet parameter_set) override;

    bool readPIDTable();
    // Each answers true when nothing of its group was dirty or the message was acknowledged.
    bool applyPIDConfig();
    bool applyRFConfig();
    bool applyNetworkConfig();

    // The PID write from the pending entries, before its signature: false while an entry was
    // never read back, set or cleared.
    bool buildPIDMessage(K41M09PIDMSG& msg);
    // changePassword in buffers of the caller, which hold nothing of it on return.
    bool sendNewPassword(const char* password, const unsigned char* key, pstruct& creds, K41M09SetPasswordMSG& msg);

private:
    StatusPoll statusPoll() const;

    uint16_t config_ports[I_NUM_CONFIG_PORTS];
};

#endif
