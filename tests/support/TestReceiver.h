#ifndef TESTS_SUPPORT_TESTRECEIVER_H
#define TESTS_SUPPORT_TESTRECEIVER_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Receiver.h"

// A receiver model whose attribute words, configuration ports, status recognition, poll and
// decoder are chosen by the test. Every parameter it marks PARAM_INDEXED gets a list of
// listSize entries with a current and a pending copy, as a family keeps them; setList gives
// a list another size.
class TestReceiver : public Receiver {
public:
    using Word = std::pair<ReceiverParameter, uint16_t>;

    explicit TestReceiver(std::vector<Word> words, int listSize = 32);
    ~TestReceiver() override;

    // Receiver's protected operations, opened for tests.
    using Receiver::_connect;
    using Receiver::countParameter;
    using Receiver::getConfig;
    using Receiver::sendConfig;
    using Receiver::setCurrentParameter;
    using Receiver::setRemote;

    uint16_t word(ReceiverParameter p) const { return parameterMask[p]; }
    bool isDirty(ReceiverParameter p) const { return dirtyFlags[p]; }
    bool hasCurrentObject(ReceiverParameter p) const { return currentParameters[p] != nullptr; }
    bool hasPendingObject(ReceiverParameter p) const { return pendingParameters[p] != nullptr; }
    const ParameterValue* pendingObject(ReceiverParameter p) const { return pendingParameters[p]; }
    const ParameterValue* currentObject(ReceiverParameter p) const { return currentParameters[p]; }
    const ParameterValue& nullValue() const { return nullParameter; }
    int statusSocket() const { return status_socket; }
    bool hasSocketTable() const { return config_sockets != nullptr; }
    int configSocketAt(int i) const { return config_sockets[i]; }
    const unsigned char* statusPacket() const { return m_status_packet; }
    unsigned char* writableStatusPacket() { return m_status_packet; }
    bool isRemote() const { return m_remote; }
    // Stores a current value without marking anything, as a read-back does.
    void setCurrent(ReceiverParameter p, const std::string& text) { setCurrentParameter(p, text, 0); }
    // The same for a list entry.
    void setCurrentEntry(ReceiverParameter p, int index, const std::string& text);
    // The same for an entry of VPROGRAM_PID, the one two-index list.
    void setCurrentDblEntry(int index1, int index2, const std::string& text);
    // A current value that was never read.
    void forgetCurrent(ReceiverParameter p) { currentParameters[p]->setM_isSet(false); }
    // A list with these entries in both copies, as a read-back leaves it; its size is theirs.
    void setList(ReceiverParameter p, const std::vector<std::string>& entries);
    // The pending text, "<unset>" when the pending value is not set.
    std::string pendingText(ReceiverParameter p) const;
    // The same for a list entry (also "<unset>" past the list's end).
    std::string pendingEntry(ReceiverParameter p, int index) const;
    // Whether some list entry is stored and still waits to be sent.
    bool listsDirty() const;

    bool connected(int timeout) override;
    bool setIndexedParameter(ReceiverParameter ParameterName, int index, std::string ParameterValue) override;
    const ParameterValue& getIndexedParameter(ReceiverParameter ParameterName, int index,
                                              ParameterSet parameter_set) override;
    bool apply(ReceiverParameter ParameterName) override;
    // As the families do: every present writeable setting "0" and dirty (the address, mask
    // and gateway only with clear_network), every list's pending entries their cleared text.
    void clear(bool clear_network) override;
    const ParameterValue& getDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                                 ParameterSet parameter_set) override;
    bool setDblIndexedParameter(ReceiverParameter ParameterName, int index1, int index2,
                                std::string ParamValue) override;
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

    // Configuration ports by index for each set; 0 leaves an index without a socket.
    std::vector<uint16_t> currentPorts;
    std::vector<uint16_t> pendingPorts;
    // Status recognition: a datagram from statusSender whose first byte is statusMark.
    std::string statusSender = "127.0.0.1";
    unsigned char statusMark = 0x5A;
    std::vector<std::string> checkedSenders;
    // Poll: the answer it gives, the bytes it leaves in the packet, and what it was asked.
    bool pollAnswer = false;
    std::vector<unsigned char> pollReply;
    std::vector<int> pollTimeouts;
    // Decoder: the text of a parameter (list entry index) in a status buffer; "" by default.
    std::function<std::string(ReceiverParameter, const unsigned char*, int)> decoder;
    int camProductInfoCalls = 0;
    std::function<void()> onCamProductInfo;
    int cancelIndexedCalls = 0;
    int clearCalls = 0;
    // What clear puts into a list's pending entries; "0" for a list without a text here.
    std::map<ReceiverParameter, std::string> clearedTexts;
    // Entries per video program in VPROGRAM_PID.
    static const int PIDS_PER_PROGRAM = 8;
    // CA program states as updateStatus stored them, by index.
    std::map<int, std::string> caProgramStates;

protected:
    bool pollStatus(unsigned char* packet, int timeout) override;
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

    // Entries of an enumerated list show their display texts, as the families' lists do; an
    // entry is dirty from its store until it is cancelled or sent.
    struct List {
        std::vector<std::unique_ptr<ParameterValue>> current;
        std::vector<std::unique_ptr<ParameterValue>> pending;
        std::vector<bool> dirty;
    };

    // The list of p if it has an entry at index, else null.
    List* list(ReceiverParameter p, int index);
    const List* list(ReceiverParameter p, int index) const;
    std::map<ReceiverParameter, List>& lists() { return m_lists; }
    // Every list's pending entries become its current ones again, none dirty.
    void restorePendingEntries();

private:
    void addEntry(List& l, ReceiverParameter p, uint16_t word);

    std::vector<Word> m_words;
    int m_listSize;
    std::map<ReceiverParameter, List> m_lists;
    // VPROGRAM_PID by its two indexes: the current and the pending copy.
    std::map<std::pair<int, int>, std::pair<ParameterValue, ParameterValue>> m_programPIDs;
};

#endif
