#ifndef PARAMETERTABLE_H
#define PARAMETERTABLE_H

#include <cstddef>
#include <string>
#include <vector>

#include "EnumeratedReceiverParameter.h"
#include "ParameterValue.h"
#include "ReceiverParameter.h"

// The entries of one list parameter. A settings list keeps a current and a pending copy of
// each entry; a status list keeps one copy, which readers and the status decoder write.
// Entries keep their identity for the table's lifetime, so references to them stay valid.
// A table's entries sit in one block (current ones first, then the pending ones), allocated
// once rather than per entry.
class ParameterTable {
public:
    enum Kind { SETTINGS, STATUS };

    // clearedText: what clear() puts into every pending entry (settings lists).
    ParameterTable(ReceiverParameter p, int size, Kind kind, bool enumerated, const char* clearedText);

    ReceiverParameter parameter() const { return m_parameter; }
    int size() const { return m_size; }
    bool isStatus() const { return m_kind == STATUS; }
    bool inRange(int index) const { return index >= 0 && index < size(); }

    // REQUIRES: inRange(index). The pending entry when it is asked for and set, else the
    // current one; a status list answers its one copy.
    const ParameterValue& entry(int index, ParameterSet set) const;
    // REQUIRES: inRange(index). The pending entry as it stands, set or not (a status list: its
    // one copy).
    const ParameterValue& pendingEntry(int index) const;
    // REQUIRES: inRange(index). A status list stores into its one copy.
    void setPending(int index, const std::string& text);
    // REQUIRES: inRange(index). Read-back: the same text into both copies.
    void storeRead(int index, const std::string& text);

    // Every pending entry holds a value (read back, set or cleared), so the table can be sent
    // without inventing entries.
    bool pendingComplete() const;
    // Pending entries that hold a value become current.
    void commit();
    // Pending entries revert to the current ones (unset where the current one is unset); a
    // status list has none.
    void cancel();
    // Pending entries take the cleared text; a status list has none.
    void clear();

private:
    const ParameterValue& slot(size_t at) const;
    ParameterValue& slot(size_t at);
    const ParameterValue& current(int index) const { return slot(static_cast<size_t>(index)); }
    ParameterValue& current(int index) { return slot(static_cast<size_t>(index)); }
    ParameterValue& pending(int index) { return slot(static_cast<size_t>(m_size + index)); }
    const ParameterValue& pending(int index) const { return slot(static_cast<size_t>(m_size + index)); }
    int pendingCount() const { return m_kind == SETTINGS ? m_size : 0; }

    ReceiverParameter m_parameter;
    Kind m_kind;
    std::string m_clearedText;
    int m_size;
    // Only one of the two holds the table's entries, as its parameter is enumerated or not.
    std::vector<ParameterValue> m_plain;
    std::vector<EnumeratedReceiverParameter> m_enumerated;
};

#endif
