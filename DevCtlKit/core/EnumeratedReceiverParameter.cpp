#include "EnumeratedReceiverParameter.h"

#include <cstdint>

#include "ValueNames.h"

EnumeratedReceiverParameter::EnumeratedReceiverParameter() : m_p(ALL_PARAMETERS) {}

EnumeratedReceiverParameter::EnumeratedReceiverParameter(ReceiverParameter p) : m_p(p) {}

void EnumeratedReceiverParameter::setEnumType(ReceiverParameter p) {
    m_p = p;
}

std::string EnumeratedReceiverParameter::asString() const {
    // Receivers send these numbers as 16-bit words; an unset value reads 0 and shows the text of 0.
    return enumToString(m_p, static_cast<uint16_t>(asShort()));
}
