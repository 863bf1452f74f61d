#ifndef RECEIVERSTORE_H
#define RECEIVERSTORE_H

#include <initializer_list>
#include <string>

#include "ParameterValue.h"
#include "ReceiverParameter.h"

class ExchangeReceiver;

// One receiver's parameter store as a message codec that is not a member of its class sees
// it: pending values to fill a message from, and current values and list entries to store a
// reply into. Valid while the receiver is.
class ReceiverStore {
public:
    explicit ReceiverStore(ExchangeReceiver& receiver) : m_receiver(receiver) {}

    bool has(ReceiverParameter p);
    // The pending value where one is set, else the current one.
    const ParameterValue& pending(ReceiverParameter p);
    const ParameterValue& pendingEntry(ReceiverParameter p, int index);
    // Read-back: a setting's current value, a list entry's both copies.
    void setCurrent(ReceiverParameter p, const std::string& text);
    void storeEntry(ReceiverParameter p, int index, const std::string& text);
    // Every pending entry of these lists holds a value (read back, set or cleared).
    bool listsComplete(std::initializer_list<ReceiverParameter> lists);

private:
    ExchangeReceiver& m_receiver;
};

#endif
