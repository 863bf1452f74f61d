#ifndef RECEIVER_H
#define RECEIVER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "DataTypes.h"
#include "EnumeratedReceiverParameter.h"
#include "ParameterValue.h"
#include "ReceiverParameter.h"

class TiXmlDocument;

const int STATUS_PACKET_SIZE = 1500;
// The wait for a broadcast status runs while the clock's second count has moved on by no more
// than this.
const long long BROADCAST_STATUS_WAIT_SECONDS = 1;

// Abstract base of every receiver model: the parameter store, the last status packet and the
// UDP link. Values cross this interface as text; errors never cross it as exceptions.
class Receiver {
public:
    Receiver();
    virtual ~Receiver();

    // The virtual operations, in the order every model family relies on.
    virtual bool connected(int timeout) = 0;
    // By reference: a copy made for the call would outlive it unwiped.
    virtual bool login(const std::string& password);
    virtual bool parameterReadable(ReceiverParameter ParameterName);
    virtual bool parameterWriteable(ReceiverParameter ParameterName);
    virtual bool parameterIsIndexed(ReceiverParameter ParameterName);
    virtual bool parameterIsIdentifier(ReceiverParameter ParameterName);
    virtual bool parameterIsDefinition(ReceiverParameter ParameterName);
    virtual bool parameterIsStatus(ReceiverParameter ParameterName);
    virtual bool parameterIsConfig(ReceiverParameter ParameterName);
    virtual bool parameterIsEnumerated(ReceiverParameter ParameterName);
    virtual bool setParameter(ReceiverParameter ParameterName, std::string ParamValue);
    virtual bool setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) = 0;
    virtual const ParameterValue& getParameter(ReceiverParameter ParameterName, ParameterSet parameter_set);
    virtual const ParameterValue& getIndexedParameter(ReceiverParameter ParameterName, int index,
                                                      ParameterSet parameter_set) = 0;
    virtual const ParameterValue& getDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                                         ParameterSet parameter_set);
    virtual bool setDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                        std::string ParamValue);
    virtual bool apply(ReceiverParameter ParameterName) = 0;
    virtual void cancel();
    virtual bool cancelParameter(ReceiverParameter ParameterName);
    virtual void clear(bool clear_network) = 0;
    virtual bool reset() = 0;
    virtual bool factoryReset();
    virtual std::string enumToString(ReceiverParameter ParameterName, int enumeratedValue);
    virtual int stringToEnum(ReceiverParameter ParameterName, std::string enumeratedString);
    virtual bool getStatus();
    // A status datagram received elsewhere: `length` bytes at packet (up to STATUS_PACKET_SIZE)
    // from sender ip. Without a length the whole buffer counts as received, which a family
    // whose packets are shorter refuses.
    virtual bool acceptStatus(std::string ip, unsigned char* packet, size_t length = STATUS_PACKET_SIZE);
    virtual bool readCurrentSettings() = 0;
    virtual bool readStreamInfo();
    virtual bool readProgramNames();
    virtual bool matches(ReceiverParameter ParameterName, std::string ParamValue, ParameterSet parameter_set);
    virtual bool changePassword(char* password, unsigned char* key) = 0;
    virtual bool getCAMProductInfo() = 0;
    virtual bool getMMIMenu() = 0;
    virtual bool closeMMI() = 0;
    virtual bool getMMIMessage() = 0;
    virtual bool sendMMIMenuOption(int choice) = 0;
    virtual bool sendMMIListOption(int choice) = 0;
    virtual bool sendMMICancel() = 0;
    virtual bool sendMMIAnswer(std::string answer) = 0;

    bool hasParameter(ReceiverParameter ParameterName);
    bool connect(int timeout, QUELO_ERRORS& ErrorCode, bool passive);
    // Whether the link now open took a status packet of this receiver when it was opened. A
    // link without one is still open; a model that takes no status at the link answers false.
    bool linkAnswered() const;
    // Whether a link is open (connect has run and no disconnect since).
    bool linkOpen() const;
    void disconnect();
    bool updateStatus();
    // 0 for a file read whole into the pending values, else the code of its refusal
    // (LoadRefusal, ReceiverConfigReader.cpp).
    int loadConfigFromXML(std::string file_path, bool load_network);
    int saveConfigToXML(std::string file_path);

    void statusToXML(TiXmlDocument* doc);
    int statusToXML(FILE* f);
    int statusToXML(std::string file_path);
    void configToXML(TiXmlDocument* doc);
    int configToXML(FILE* f);
    int configToXML(std::string file_path);
    void definitionToXML(TiXmlDocument* doc);
    int definitionToXML(FILE* f);
    int definitionToXML(std::string file_path);
    void toXML(TiXmlDocument* doc);
    int toXML(FILE* f);
    int toXML(std::string file_path);

protected:
    virtual bool pollStatus(unsigned char* packet, int timeout);
    virtual bool setCurrentParameter(ReceiverParameter ParameterName, std::string ParameterValue, int index);
    virtual void initAttributes() = 0;
    virtual bool setFixedParameters(unsigned char* buffer) = 0;
    virtual bool createIndexedParameters() = 0;
    virtual void cancelIndexedParameters() = 0;
    virtual void clearIndexedParameters() = 0;
    // Whether a whole packet at buffer, from sender ip, is this receiver's status packet.
    virtual bool checkStatusPacket(std::string ip, unsigned char* buffer) = 0;
    // The same for a datagram of `length` bytes, zero-filled in buffer up to STATUS_PACKET_SIZE;
    // the link asks only this form. A family whose packets have a fixed size refuses every
    // other length; the base form leaves the length to the whole-packet check.
    virtual bool checkStatusPacket(std::string ip, unsigned char* buffer, size_t length);
    virtual std::string fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) = 0;
    virtual std::string dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) = 0;
    virtual int numConfigPorts() = 0;
    virtual uint16_t configPort(int i, ParameterSet parameter_set) = 0;

    bool _connect(int timeout, QUELO_ERRORS& ErrorCode, ParameterSet parameter_set, bool passive);
    bool sendConfig(int socket_index, unsigned char* packet, int packet_size);
    bool getConfig(int socket_index, unsigned char* request_packet, unsigned char* reply_packet,
                   int request_packet_size, int reply_packet_size);
    void setRemote();
    void countParameter(ReceiverParameter ParameterName, ParameterSet parameter_set);
    // The open configuration socket of an index, or -1 (no table, index out of range, port unused).
    int configSocket(int socket_index) const;
    // An accepted datagram of `length` bytes becomes the status packet; the rest of the buffer
    // is zeroed, so nothing of an earlier packet lingers.
    void storeStatusPacket(const unsigned char* packet, size_t length);

    uint16_t* parameterMask;
    ParameterValue** pendingParameters;
    ParameterValue** currentParameters;
    bool* dirtyFlags;
    unsigned char m_status_packet[STATUS_PACKET_SIZE];
    // Bytes of the datagram in m_status_packet; 0 while it holds none. A family poll that
    // fills m_status_packet stores through storeStatusPacket, so the two always agree.
    size_t m_status_length;
    int status_socket;
    int* config_sockets;
    bool m_remote;
    bool m_linkAnswered;
    ParameterValue* MMIOption;
    ParameterValue nullParameter;

private:
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // After clear: what a configuration file never carries keeps its pending value and is
    // not dirty.
    void keepWhatNoFileCarries();

    // Entries in config_sockets, fixed when the table is made so that closing it never
    // depends on what numConfigPorts() answers later.
    int m_numConfigSockets;
};

#endif
