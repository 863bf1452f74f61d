#include "ParameterValue.h"

#include <cmath>
#include <cstdlib>

namespace {

bool hasDecimalPoint(const std::string& text) {
    return text.find('.') != std::string::npos;
}

// Rounded as the receivers' tools always have: add one half, cut toward zero. A value beyond
// 64 bits saturates as an overlong decimal text does, so the conversion is always defined;
// NaN reads 0.
int64_t roundedSigned(double value) {
    const double twoTo63 = 9223372036854775808.0;
    double rounded = value + 0.5;
    if (std::isnan(rounded)) {
        return 0;
    }
    if (rounded >= twoTo63) {
        return INT64_MAX;
    }
    if (rounded < -twoTo63) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(rounded);
}

// A negative value reads 0.
uint64_t roundedUnsigned(double value) {
    const double twoTo64 = 18446744073709551616.0;
    double rounded = value + 0.5;
    if (std::isnan(rounded) || rounded <= 0.0) {
        return 0;
    }
    if (rounded >= twoTo64) {
        return UINT64_MAX;
    }
    return static_cast<uint64_t>(rounded);
}

// A decimal integer with optional sign; strtoll saturates where the text overflows 64 bits.
int64_t scannedSigned(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

ParameterValue::ParameterValue() : m_value(), m_dataType(NO_TYPE), m_isSet(false) {}

ParameterValue::~ParameterValue() = default;

void ParameterValue::setM_value(const std::string& value) {
    m_value = value;
    m_isSet = true;
}

std::string ParameterValue::getM_value() const {
    return m_value;
}

void ParameterValue::setM_isSet(bool isSet) {
    m_isSet = isSet;
}

bool ParameterValue::isSet() const {
    return m_isSet;
}

void ParameterValue::setM_dataType(DataType dataType) {
    m_dataType = dataType;
}

std::string ParameterValue::asString() const {
    return m_value;
}

// The narrow conversions keep the low bits of a wide, well-defined intermediate, so 65535
// reads -1 as a short and 65537 reads 1.
int16_t ParameterValue::asShort() const {
    return static_cast<int16_t>(static_cast<uint16_t>(asLong()));
}

int32_t ParameterValue::asLong() const {
    if (!m_isSet) {
        return 0;
    }
    int64_t wide = hasDecimalPoint(m_value) ? roundedSigned(asFloat()) : scannedSigned(m_value);
    return static_cast<int32_t>(static_cast<uint32_t>(wide));
}

uint64_t ParameterValue::asUI64() const {
    if (!m_isSet) {
        return 0;
    }
    if (hasDecimalPoint(m_value)) {
        return roundedUnsigned(asFloat());
    }
    return std::strtoull(m_value.c_str(), nullptr, 10);
}

// Single precision on purpose: 192.168.1.1 reads 192.168 as a float, so asShort gives 192.
double ParameterValue::asFloat() const {
    if (!m_isSet) {
        return 0.0;
    }
    return static_cast<double>(std::strtof(m_value.c_str(), nullptr));
}

bool ParameterValue::asFlag() const {
    return m_isSet && scannedSigned(m_value) != 0;
}
