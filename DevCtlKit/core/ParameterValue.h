#ifndef PARAMETERVALUE_H
#define PARAMETERVALUE_H

#include <cstdint>
#include <string>

#include "DataTypes.h"

// One receiver value, held as text and converted on demand; an unset value converts to 0.
class ParameterValue {
public:
    ParameterValue();
    virtual ~ParameterValue();

    void setM_value(const std::string& value);
    std::string getM_value() const;
    void setM_isSet(bool isSet);
    bool isSet() const;
    void setM_dataType(DataType dataType);

    virtual std::string asString() const;
    int16_t asShort() const;
    int32_t asLong() const;
    uint64_t asUI64() const;
    double asFloat() const;
    bool asFlag() const;

protected:
    std::string m_value;
    DataType m_dataType;
    bool m_isSet;
};

#endif
