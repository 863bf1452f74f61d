#include "ListStore.h"

void ListStore::create(const ListSpec* specs, size_t count) {
    m_tables.clear();
    for (size_t i = 0; i < count; ++i) {
        const ListSpec& spec = specs[i];
        m_tables.emplace_back(spec.parameter, spec.size, spec.kind, spec.enumerated, spec.clearedText);
    }
}

ParameterTable* ListStore::table(ReceiverParameter p) {
    for (ParameterTable& list : m_tables) {
        if (list.parameter() == p) {
            return &list;
        }
    }
    return nullptr;
}

const ParameterValue* ListStore::entry(ReceiverParameter p, int index, ParameterSet set) {
    ParameterTable* list = table(p);
    return list != nullptr && list->inRange(index) ? &list->entry(index, set) : nullptr;
}

void ListStore::storeRead(ReceiverParameter p, int index, const std::string& text) {
    ParameterTable* list = table(p);
    if (list != nullptr && list->inRange(index)) {
        list->storeRead(index, text);
    }
}

bool ListStore::complete(std::initializer_list<ReceiverParameter> lists) {
    for (ReceiverParameter p : lists) {
        ParameterTable* list = table(p);
        if (list == nullptr || !list->pendingComplete()) {
            return false;
        }
    }
    return true;
}

void ListStore::commit(const ParameterGroup& group) {
    for (ReceiverParameter p : group) {
        if (ParameterTable* list = table(p)) {
            list->commit();
        }
    }
}

// A status list has no pending copy, so neither touches it.
void ListStore::cancel() {
    for (ParameterTable& list : m_tables) {
        list.cancel();
    }
}

void ListStore::clear() {
    for (ParameterTable& list : m_tables) {
        list.clear();
    }
}
