#ifndef LISTSTORE_H
#define LISTSTORE_H

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "ParameterGroup.h"
#include "ParameterTable.h"

// One row of a family's list table: a list parameter, its entries and their cleared text.
struct ListSpec {
    ReceiverParameter parameter;
    int size;
    ParameterTable::Kind kind;
    bool enumerated;
    const char* clearedText;
};

// The list parameters of one receiver object, made from its family's table of ListSpec rows.
class ListStore {
public:
    template <size_t N>
    void create(const ListSpec (&specs)[N]) {
        create(specs, N);
    }
    void create(const ListSpec* specs, size_t count);

    // The table of p, or nullptr.
    ParameterTable* table(ReceiverParameter p);
    // The entry, or nullptr outside the list.
    const ParameterValue* entry(ReceiverParameter p, int index, ParameterSet set);
    // Read-back of one entry into both copies; ignored outside the list.
    void storeRead(ReceiverParameter p, int index, const std::string& text);

    // Every pending entry of these lists holds a value (read back, set or cleared): a list
    // writer sends nothing otherwise, rather than invent entries.
    bool complete(std::initializer_list<ReceiverParameter> lists);
    // The pending entries of the group's lists become current.
    void commit(const ParameterGroup& group);
    void cancel();
    void clear();

private:
    std::vector<ParameterTable> m_tables;
};

#endif
