#ifndef TESTS_TAVI_RECORDINGRECEIVER_H
#define TESTS_TAVI_RECORDINGRECEIVER_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/TestReceiver.h"

// A test receiver for command tests: it never touches the network, answers as the test
// says, commits what an acknowledged apply sent, and records what a command does to it.
// Its lists have no entries until setList gives them some; the size a command walks is the
// model's size parameter, which the test sets with setCurrent. Each event of the log is one
// of "getStatus", "updateStatus", "readCurrentSettings", "set NAME=text", "refused NAME",
// "apply", "cancel NAME", and for list entries "set NAME[i]=text", "refused NAME[i]" and
// "cancel lists".
class RecordingReceiver : public TestReceiver {
public:
    explicit RecordingReceiver(std::vector<Word> words);
    ~RecordingReceiver() override;

    // Stores into these lists are refused.
    std::set<ReceiverParameter> refusedLists;
    // What getStatus and readCurrentSettings answer; a read-back that answers puts every
    // list's current entries back into the pending copy.
    bool statusAnswer = true;
    bool readBackAnswer = true;

    // What the next status refresh decodes: getStatus leaves these texts for updateStatus.
    std::map<ReceiverParameter, std::string> statusTexts;
    // connected() answers this; when false the preamble reconnects, which fails when
    // reconnectFails is set (the model then has one configuration port and no valid address).
    bool linkUp = true;
    bool reconnectFails = false;
    bool applyAnswer = true;
    // What reset answers: true when the receiver acknowledged it.
    bool resetAnswer = false;
    std::vector<std::string> log;
    // Also prints each event as "<event>" when it happens, to show it among a command's output.
    bool echoEvents = false;
    // Per apply call: the dirty parameters it was asked to send, as NAME=text, then the dirty
    // list entries as NAME[i]=text.
    std::vector<std::vector<std::string>> applied;
    int connectedCalls = 0;

    bool connected(int timeout) override;
    bool setParameter(ReceiverParameter ParameterName, std::string ParamValue) override;
    bool cancelParameter(ReceiverParameter ParameterName) override;
    bool getStatus() override;
    bool setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) override;
    bool apply(ReceiverParameter ParameterName) override;
    bool readCurrentSettings() override;
    bool reset() override;

protected:
    void cancelIndexedParameters() override;
    std::string dynamicParamFromStatus(ReceiverParameter p, unsigned char* buffer, int index) override;
    int numConfigPorts() override;
    uint16_t configPort(int i, ParameterSet parameter_set) override;

private:
    void record(const std::string& event);

    ReceiverParameter m_firstPresent = ALL_PARAMETERS;
};

#endif
