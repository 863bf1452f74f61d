#ifndef PARAMETERGROUP_H
#define PARAMETERGROUP_H

#include <cstddef>

#include "ReceiverParameter.h"

// The members of one parameter group, in commit order. A group is sent as one message when
// any member is dirty.
class ParameterGroup {
public:
    template <size_t N>
    constexpr ParameterGroup(const ReceiverParameter (&members)[N]) : m_members(members), m_size(N) {}
    const ReceiverParameter* begin() const { return m_members; }
    const ReceiverParameter* end() const { return m_members + m_size; }

private:
    const ReceiverParameter* m_members;
    size_t m_size;
};

#endif
