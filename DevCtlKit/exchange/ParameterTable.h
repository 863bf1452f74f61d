#ifndef PARAMETERTABLE_H
#define PARAMETERTABLE_H

#include <memory>
#include <string>
#include <vector>

#include "ParameterValue.h"
#include "ReceiverParameter.h"

// The entries of one list parameter. A settings list keeps a current and a pending copy of
// each entry; a status list keeps one copy, which readers and the status decoder write.
// Entries keep their identity for the table's lifetime, so references to them stay valid.
class ParameterTable {
public:
    enum Kind { SETTINGS, STATUS };

    // clearedText: what clear() puts into every pending entry (settings lists).
    ParameterTable(ReceiverParameter p, int size, Kind kind, bool enumerated, const char* clearedText);

    ReceiverParameter parameter() const { return m_parameter; }
    int size() const { return static_cast<int>(m_current.size()); }
    bool isStatus() const { return m_kind == STATUS; }
    bool inRange(int index) const { return index >= 0 && index < size(); }

    // REQUIRES: inRange(index). The pending entry when it is asked for and set, else the
    // current one; a status list answers its one copy.
    const ParameterValue& entry(int index, ParameterSet set) const;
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
    ParameterValue& current(int index) const { return *m_current[static_cast<size_t>(index)]; }
    ParameterValue& pending(int index) const { return *m_pending[static_cast<size_t>(index)]; }

    ReceiverParameter m_parameter;
    Kind m_kind;
    std::string m_clearedText;
    std::vector<std::unique_ptr<ParameterValue>> m_current;
    std::vector<std::unique_ptr<ParameterValue>> m_pending;
};

#endif
