#ifndef K62M26BASE_H
#define K62M26BASE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "ExchangeReceiver.h"
#include "K62M26Messages.h"
#include "ReceiverModelRow.h"
#include "ktab/ConfigPorts.h"

// Feature blocks of the K62M26 family's rows.
enum K62M26Features : unsigned {
    K62M26_CAM_STATUS = 1 << 0,       // reports its CAM slot's state
    K62M26_SIGNED_FREQUENCY = 1 << 1, // reads the carrier's frequency word signed
};

// The K62M26 and K62M27 video receivers: the KTab configuration ports with a message set of
// their own for up to twelve video programs, their program information and a program guide
// (ProgramGuide.h) read from the stream's Service Description Table, besides the K62 RF,
// network, password and reset messages, and a 136-byte status packet (the head of the K62's).
// A model is a row (K62M26Models.h) with a credentials record of its own.
class K62M26Base : public ExchangeReceiver {
public:
    // REQUIRES: packet holds a whole status packet. One of another device code gives an object
    // without identity values.
    K62M26Base(const ReceiverModelRow& row, pstruct& credentials, unsigned char* packet);

    bool connected(int timeout) override;
    // A signed read of the video-program list on a socket of its own; only an answered one
    // makes the password the model's.
    bool login(const std::string& password) override;
    const ParameterValue& getIndexedParameter(ReceiverParameter ParameterName, int index,
                                              ParameterSet parameter_set) override;
    const ParameterValue& getDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                                 ParameterSet parameter_set) override;
    // The video-program and PID-destination entries (pending, dirty) and the program names
    // (no copy, not dirty); nothing else.
    bool setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) override;
    bool apply(ReceiverParameter ParameterName) override;
    void clear(bool clear_network) override;
    bool reset() override;
    // Carries the factory-reset code of ReceiverSecrets; fails without sending when it cannot
    // be had.
    bool factoryReset() override;
    bool readCurrentSettings() override;
    // The program information of the listed programs, then the names and the guide.
    bool readStreamInfo() override;
    // The walk over the sections of the Service Description Table: names the video programs and
    // rebuilds the guide. Always true.
    bool readProgramNames() override;
    // Signs later messages with the new password only once the receiver has acknowledged it.
    bool changePassword(char* password, unsigned char* key) override;

    int typeIDCode() override;
    int receiverTypeCode() override;

protected:
    bool pollStatus(unsigned char* packet, int timeout) override;
    void initAttributes() override;
    bool setFixedParameters(unsigned char* buffer) override;
    bool createIndexedParameters() override;
    // REQUIRES: buffer holds a whole status packet.
    bool checkStatusPacket(std::string ip, unsigned char* buffer) override;
    bool checkStatusPacket(std::string ip, unsigned char* buffer, size_t length) override;
    // REQUIRES: buffer holds a whole status packet.
    std::string fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) override;
    std::string dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) override;
    int numConfigPorts() override;
    uint16_t configPort(int i, ParameterSet parameter_set) override;

    // changePassword in buffers of the caller, which hold nothing of it on return.
    bool sendNewPassword(const char* password, const unsigned char* key, pstruct& creds, K62M26SetPasswordMSG& msg);

    // Each answers true when nothing of its group was dirty or the message was acknowledged.
    bool applyVProgramConfig();
    bool applyRFConfig();
    bool applyNetworkConfig();
    bool readVProgramList();

    // The list write from the pending values, before its signature: false while an entry was
    // never read back, set or cleared, or while a destination is no address.
    bool buildVProgramMessage(K62M26VProgramListMSG& msg);
    void storeVProgramList(const K62M26VProgramListMSG& reply);
    void storeProgramInfo(const K62M26ProgramInfoReplyMSG& reply);
    // The services of one section reply of `received` bytes, from guide entry guideIndex on;
    // the next free guide entry.
    int storeSection(const unsigned char* reply, size_t received, int guideIndex);

private:
    StatusPoll statusPoll() const;
    // The first video program whose current number is `number`, or -1.
    int videoProgramOf(uint16_t number);

    const ReceiverModelRow& m_row;
    uint16_t config_ports[I_NUM_CONFIG_PORTS];
};

#endif
