#include "ParameterTable.h"

namespace {

void copyValue(ParameterValue& to, const ParameterValue& from) {
    to.setM_value(from.getM_value());
}

}  // namespace

ParameterTable::ParameterTable(ReceiverParameter p, int size, Kind kind, bool enumerated, const char* clearedText)
    : m_parameter(p), m_kind(kind), m_clearedText(clearedText), m_size(size < 0 ? 0 : size) {
    const size_t entries = static_cast<size_t>(m_size + pendingCount());
    if (enumerated) {
        m_enumerated.assign(entries, EnumeratedReceiverParameter(p));
    } else {
        m_plain.resize(entries);
    }
}

const ParameterValue& ParameterTable::slot(size_t at) const {
    return m_enumerated.empty() ? static_cast<const ParameterValue&>(m_plain[at]) : m_enumerated[at];
}

ParameterValue& ParameterTable::slot(size_t at) {
    return m_enumerated.empty() ? static_cast<ParameterValue&>(m_plain[at]) : m_enumerated[at];
}

const ParameterValue& ParameterTable::entry(int index, ParameterSet set) const {
    if (m_kind == SETTINGS && set == PENDING && pending(index).isSet()) {
        return pending(index);
    }
    return current(index);
}

const ParameterValue& ParameterTable::pendingEntry(int index) const {
    return m_kind == SETTINGS ? pending(index) : current(index);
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
    for (int i = 0; i < pendingCount(); ++i) {
        if (!pending(i).isSet()) {
            return false;
        }
    }
    return true;
}

void ParameterTable::commit() {
    for (int i = 0; i < pendingCount(); ++i) {
        if (pending(i).isSet()) {
            copyValue(current(i), pending(i));
        }
    }
}

void ParameterTable::cancel() {
    for (int i = 0; i < pendingCount(); ++i) {
        if (current(i).isSet()) {
            copyValue(pending(i), current(i));
        } else {
            pending(i).setM_isSet(false);
        }
    }
}

void ParameterTable::clear() {
    for (int i = 0; i < pendingCount(); ++i) {
        pending(i).setM_value(m_clearedText);
    }
}
