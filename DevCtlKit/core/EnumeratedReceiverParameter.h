#ifndef ENUMERATEDRECEIVERPARAMETER_H
#define ENUMERATEDRECEIVERPARAMETER_H

#include "ParameterValue.h"
#include "ReceiverParameter.h"

// A value that holds an enumerated number and shows it as its parameter's display text.
class EnumeratedReceiverParameter : public ParameterValue {
public:
    EnumeratedReceiverParameter();
    explicit EnumeratedReceiverParameter(ReceiverParameter p);

    void setEnumType(ReceiverParameter p);
    std::string asString() const override;

private:
    ReceiverParameter m_p;
};

#endif
