#ifndef TESTS_TAVI_RECORDINGRECEIVER_H
#define TESTS_TAVI_RECORDINGRECEIVER_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Receiver.h"

// A receiver model for command tests: its attribute words come from the test, it never
// touches the network, and it records what a command does to it. Each event of the log is
// one of "getStatus", "updateStatus", "readCurrentSettings", "set NAME=text",
// "refused NAME", "apply", "cancel NAME".
class RecordingReceiver : public Receiver {
public:
    using Word = std::pair<ReceiverParameter, uint16_t>;

    explicit RecordingReceiver(std::vector<Word> words);
    ~RecordingReceiver() override;

    // Stores a current value as a read-back does.
    void setCurrent(ReceiverParameter p, const std::string& text);
    bool isDirty(ReceiverParameter p) const { return dirtyFlags[p]; }
    // The pending text and whether the pending value is set.
    std::string pendingText(ReceiverParameter p) const;

    // What the next status refresh decodes: getStatus leaves these texts for updateStatus.
    std::map<ReceiverParameter, std::string> statusTexts;
    // connected() answers this; when false the preamble reconnects, which fails when
    // reconnectFails is set (the model then has one configuration port and no valid address).
    bool linkUp = true;
    bool reconnectFails = false;
    bool applyAnswer = true;
    std::vector<std::string> log;
    // Also prints each event as "<event>" when it happens, to show it among a command's output.
    bool echoEvents = false;
    // Per apply call: the dirty parameters it was asked to send, as NAME=text.
    std::vector<std::vector<std::string>> applied;
    int connectedCalls = 0;

    bool connected(int timeout) override;
    bool setParameter(ReceiverParameter ParameterName, std::string ParamValue) override;
    bool cancelParameter(ReceiverParameter ParameterName) override;
    bool getStatus() override;
    bool setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) override;
    const ParameterValue& getIndexedParameter(ReceiverParameter ParameterName, int index,
                                              ParameterSet parameter_set) override;
    bool apply(ReceiverParameter ParameterName) override;
    void clear(bool clear_network) override;
    bool reset() override;
    bool readCurrentSettings() override;
    bool changePassword(char* password, unsigned char* key) override;
    bool getCAMProductInfo() override;
    bool getMMIMenu() override;
    bool closeMMI() override;
    bool getMMIMessage() override;
    bool sendMMIMenuOption(int choice) override;
    bool sendMMIListOption(int choice) override;
    bool sendMMICancel() override;
    bool sendMMIAnswer(std::string answer) override;

protected:
    void initAttributes() override;
    bool setFixedParameters(unsigned char* buffer) override;
    bool createIndexedParameters() override;
    void cancelIndexedParameters() override;
    void clearIndexedParameters() override;
    bool checkStatusPacket(std::string ip, unsigned char* buffer) override;
    std::string fixedParamFromStatus(ReceiverParameter p, unsigned char* buffer) override;
    std::string dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) override;
    int numConfigPorts() override;
    uint16_t configPort(int i, ParameterSet parameter_set) override;

private:
    void record(const std::string& event);

    std::vector<Word> m_words;
    ReceiverParameter m_firstPresent = ALL_PARAMETERS;
};

#endif
