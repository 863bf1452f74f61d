#ifndef TESTS_TAVI_RECORDINGRECEIVER_H
#define TESTS_TAVI_RECORDINGRECEIVER_H

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Receiver.h"

// A receiver model for command tests: its attribute words come from the test, it never
// touches the network, and it records what a command does to it. Each event of the log is
// one of "getStatus", "updateStatus", "readCurrentSettings", "set NAME=text",
// "refused NAME", "apply", "cancel NAME", and for list entries "set NAME[i]=text",
// "refused NAME[i]" and "cancel lists".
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

    // A list of the model: its entries' texts in both copies, as a read-back leaves them; the
    // list's size is the model's size parameter, which the test sets with setCurrent.
    void setList(ReceiverParameter p, const std::vector<std::string>& entries);
    // An entry's pending text, "<unset>" when it has none.
    std::string pendingEntry(ReceiverParameter p, int index) const;
    // Whether some list entry is stored and not yet applied or cancelled.
    bool listsDirty() const;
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
    struct ListEntries {
        std::vector<ParameterValue> current;
        std::vector<ParameterValue> pending;
        std::vector<bool> dirty;
    };

    void record(const std::string& event);
    ListEntries* list(ReceiverParameter p, int index);

    std::map<ReceiverParameter, ListEntries> m_lists;

    std::vector<Word> m_words;
    ReceiverParameter m_firstPresent = ALL_PARAMETERS;
};

#endif
