#include "ReceiverStore.h"

#include "ExchangeReceiver.h"

bool ReceiverStore::has(ReceiverParameter p) {
    return m_receiver.hasParameter(p);
}

const ParameterValue& ReceiverStore::pending(ReceiverParameter p) {
    return m_receiver.getParameter(p, PENDING);
}

const ParameterValue& ReceiverStore::pendingEntry(ReceiverParameter p, int index) {
    return m_receiver.getIndexedParameter(p, index, PENDING);
}

void ReceiverStore::setCurrent(ReceiverParameter p, const std::string& text) {
    m_receiver.setCurrentParameter(p, text, 0);
}

void ReceiverStore::storeEntry(ReceiverParameter p, int index, const std::string& text) {
    m_receiver.m_lists.storeRead(p, index, text);
}

bool ReceiverStore::listsComplete(std::initializer_list<ReceiverParameter> lists) {
    return m_receiver.m_lists.complete(lists);
}
