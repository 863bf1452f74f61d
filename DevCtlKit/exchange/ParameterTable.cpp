#include "ParameterTable.h"

#include "EnumeratedReceiverParameter.h"

namespace {

std::unique_ptr<ParameterValue> makeValue(ReceiverParameter p, bool enumerated) {
    if (enumerated) {
        return std::make_unique<EnumeratedReceiverParameter>(p);
    }
    return std::make_unique<ParameterValue>();
}

void copyValue(ParameterValue& to, const ParameterValue& from) {
    to.setM_value(from.getM_value());
}

}  // namespace

ParameterTable::ParameterTable(ReceiverParameter p, int size, Kind kind, bool enumerated, const char* clearedText)
    : m_parameter(p), m_kind(kind), m_clearedText(clearedText) {
    for (int i = 0; i < size; ++i) {
        m_current.push_back(makeValue(p, enumerated));
        if (kind == SETTINGS) {
            m_pending.push_back(makeValue(p, enumerated));
        }
    }
}

const ParameterValue& ParameterTable::entry(int index, ParameterSet set) const {
    if (m_kind == SETTINGS && set == PENDING && pending(index).isSet()) {
        return pending(index);
    }
    return current(index);
}

void ParameterTable::setPending(int index, const std::string& text) {
    (m_kind == SETTINGS ? pending(index) : current(index)).setM_value(text);
}

void ParameterTable::storeRead(int index, const std::string& text) {
    current(index).setM_value(text);
    if (m_kind == SETTINGS) {
        pending(index).setM_value(text);
    }
}

bool ParameterTable::pendingComplete() const {
    for (const std::unique_ptr<ParameterValue>& value : m_pending) {
        if (!value->isSet()) {
            return false;
        }
    }
    return true;
}

void ParameterTable::commit() {
    for (int i = 0; i < static_cast<int>(m_pending.size()); ++i) {
        if (pending(i).isSet()) {
            copyValue(current(i), pending(i));
        }
    }
}

void ParameterTable::cancel() {
    for (int i = 0; i < static_cast<int>(m_pending.size()); ++i) {
        if (current(i).isSet()) {
            copyValue(pending(i), current(i));
        } else {
            pending(i).setM_isSet(false);
        }
    }
}

void ParameterTable::clear() {
    for (const std::unique_ptr<ParameterValue>& value : m_pending) {
        value->setM_value(m_clearedText);
    }
}
