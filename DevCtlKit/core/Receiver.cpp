/*
 * Keeps a receiver's parameters in parallel arrays indexed by parameter: a mask word saying what
 * exists and how it may be used, a current value, a pending value and a dirty flag. setParameter
 * writes the pending side, setCurrentParameter the current one, and cancel brings pending back in
 * line with current. getParameter reads either side and first refreshes the two counted
 * parameters. The mask must be filled before initAttributes runs, since value objects are made
 * only for parameters it marks present.
 */
#include "Receiver.h"

#include "TransportStreamPid.h"
#include "ValueNames.h"
#include "itoa.h"

namespace {

bool validParameter(ReceiverParameter p) {
    return p >= ALL_PARAMETERS && p < MAX_RECEIVER_PARAM;
}

ParameterValue* newValueObject(ReceiverParameter p, uint16_t word) {
    if (word & PARAM_ENUMERATED) {
        return new EnumeratedReceiverParameter(p);
    }
    return new ParameterValue();
}

}  // namespace

// The trailing () zeroes each array. A null value pointer means that no object was made, which the
// accessors test for, and a zero mask word makes its parameter absent.
Receiver::Receiver()
    : parameterMask(new uint16_t[MAX_RECEIVER_PARAM]()),
      pendingParameters(new ParameterValue*[MAX_RECEIVER_PARAM]()),
      currentParameters(new ParameterValue*[MAX_RECEIVER_PARAM]()),
      dirtyFlags(new bool[MAX_RECEIVER_PARAM]()),
      m_status_packet(),
      m_status_length(0),
      status_socket(-1),
      config_sockets(nullptr),
      m_remote(false),
      m_linkAnswered(false),
      MMIOption(nullptr),
      nullParameter(),
      m_numConfigSockets(0) {}

// The owner disconnects before deleting; a link it forgot is released here rather than leaked.
Receiver::~Receiver() {
    disconnect();
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
        delete pendingParameters[p];
        delete currentParameters[p];
    }
    delete[] parameterMask;
    delete[] pendingParameters;
    delete[] currentParameters;
    delete[] dirtyFlags;
}

void Receiver::initAttributes() {
    for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
        ReceiverParameter p = static_cast<ReceiverParameter>(i);
        uint16_t word = parameterMask[p];
        if (!(word & PARAM_PRESENT)) {
            continue;
        }
        // Objects already made are kept, so a second call adds only what is missing and loses no
        // value. A write-only parameter gets a current object too, which gives setCurrentParameter
        // somewhere to store.
        if ((word & (PARAM_READABLE | PARAM_WRITEABLE)) && currentParameters[p] == nullptr) {
            currentParameters[p] = newValueObject(p, word);
        }
        if ((word & PARAM_WRITEABLE) && pendingParameters[p] == nullptr) {
            pendingParameters[p] = newValueObject(p, word);
            dirtyFlags[p] = false;
        }
    }
}

bool Receiver::login(const std::string&) {
    return true;
}

// The range check comes first, so a number at or past MAX_RECEIVER_PARAM never indexes the mask;
// the mask queries below do the same.
bool Receiver::hasParameter(ReceiverParameter ParameterName) {
    return validParameter(ParameterName) && (parameterMask[ParameterName] & PARAM_PRESENT);
}

bool Receiver::parameterReadable(ReceiverParameter ParameterName) {
    return validParameter(ParameterName) && (parameterMask[ParameterName] & PARAM_READABLE);
}

bool Receiver::parameterWriteable(ReceiverParameter ParameterName) {
    return validParameter(ParameterName) && (parameterMask[ParameterName] & PARAM_WRITEABLE);
}

bool Receiver::parameterIsIndexed(ReceiverParameter ParameterName) {
    return validParameter(ParameterName) && (parameterMask[ParameterName] & PARAM_INDEXED);
}

bool Receiver::parameterIsIdentifier(ReceiverParameter ParameterName) {
    return validParameter(ParameterName) && (parameterMask[ParameterName] & PARAM_IDENTIFIER);
}

bool Receiver::parameterIsDefinition(ReceiverParameter ParameterName) {
    return validParameter(ParameterName) && (parameterMask[ParameterName] & PARAM_DEFINITION);
}

bool Receiver::parameterIsStatus(ReceiverParameter ParameterName) {
    return validParameter(ParameterName) && (parameterMask[ParameterName] & PARAM_STATUS);
}

bool Receiver::parameterIsConfig(ReceiverParameter ParameterName) {
    return validParameter(ParameterName) && (parameterMask[ParameterName] & PARAM_CONFIG);
}

bool Receiver::parameterIsEnumerated(ReceiverParameter ParameterName) {
    return validParameter(ParameterName) && (parameterMask[ParameterName] & PARAM_ENUMERATED);
}

// Stores the text unchecked and marks the parameter dirty even when the text equals the old one.
// The current value stays as it is.
bool Receiver::setParameter(ReceiverParameter ParameterName, std::string ParamValue) {
    if (!hasParameter(ParameterName) || !parameterWriteable(ParameterName) ||
        pendingParameters[ParameterName] == nullptr) {
        return false;
    }
    pendingParameters[ParameterName]->setM_value(ParamValue);
    dirtyFlags[ParameterName] = true;
    return true;
}

// A refused read answers the shared nullParameter instead of failing. The result is a reference
// into the store, so it shows later changes and must not be used after the receiver is deleted.
const ParameterValue& Receiver::getParameter(ReceiverParameter ParameterName, ParameterSet parameter_set) {
    if (!hasParameter(ParameterName) || !parameterReadable(ParameterName) ||
        currentParameters[ParameterName] == nullptr) {
        return nullParameter;
    }
    // Must run before a value is picked, as it rewrites the current value of a counted parameter.
    // It calls back into getParameter for the list size, but the size is not itself a counted
    // parameter, so that nested call counts nothing.
    countParameter(ParameterName, parameter_set);
    const ParameterValue* pending = pendingParameters[ParameterName];
    if (parameter_set == PENDING && parameterWriteable(ParameterName) && pending != nullptr && pending->isSet()) {
        return *pending;
    }
    return *currentParameters[ParameterName];
}

const ParameterValue& Receiver::getDblIndexedParameter(ReceiverParameter, int, int, ParameterSet) {
    return nullParameter;
}

bool Receiver::setDblIndexedParameter(ReceiverParameter, int, int, std::string) {
    return false;
}

// Works for read-only parameters too, as the writeable bit is not asked. The pending value and its
// dirty flag are untouched, and this base form ignores the index.
bool Receiver::setCurrentParameter(ReceiverParameter ParameterName, std::string ParameterValue, int) {
    if (!hasParameter(ParameterName) || currentParameters[ParameterName] == nullptr) {
        return false;
    }
    currentParameters[ParameterName]->setM_value(ParameterValue);
    return true;
}

void Receiver::cancel() {
    for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
        cancelParameter(static_cast<ReceiverParameter>(i));
    }
    cancelIndexedParameters();
}

// A pending value whose current one was never read becomes unset again, so that getParameter
// falls back to the current value instead of an empty text a later message would send as 0.
bool Receiver::cancelParameter(ReceiverParameter ParameterName) {
    if (!hasParameter(ParameterName) || !parameterWriteable(ParameterName) ||
        pendingParameters[ParameterName] == nullptr) {
        return false;
    }
    ParameterValue* pending = pendingParameters[ParameterName];
    const ParameterValue* current = currentParameters[ParameterName];
    if (current != nullptr && current->isSet()) {
        // setM_value also marks the pending value as set, so later PENDING reads keep this copy
        // even when the current value changes.
        pending->setM_value(current->getM_value());
    } else {
        pending->setM_isSet(false);
    }
    dirtyFlags[ParameterName] = false;
    return true;
}

bool Receiver::factoryReset() {
    return false;
}

std::string Receiver::enumToString(ReceiverParameter ParameterName, int enumeratedValue) {
    if (ParameterName != ALL_PARAMETERS && !hasParameter(ParameterName)) {
        return "";
    }
    // The 0 position of the polarity switch reads 12-20V once the high-voltage switch is on.
    if (ParameterName == POLARITY_SWITCHING_VOLTAGE) {
        bool hiVoltageOn = hasParameter(HI_VOLTAGE_SWITCH) && getParameter(HI_VOLTAGE_SWITCH, CURRENT).asFlag();
        return polaritySwitchingVoltageName(enumeratedValue, hiVoltageOn);
    }
    // The :: picks the free function; without it this member would call itself without end.
    return ::enumToString(ParameterName, enumeratedValue);
}

int Receiver::stringToEnum(ReceiverParameter ParameterName, std::string enumeratedString) {
    if (ParameterName != ALL_PARAMETERS && !hasParameter(ParameterName)) {
        return -1;
    }
    return ::stringToEnum(ParameterName, enumeratedString);
}

bool Receiver::readStreamInfo() {
    return false;
}

bool Receiver::readProgramNames() {
    return false;
}

// Compares the text exactly, so 01 does not match 1. Unlike getParameter, it does not fall back
// from an unset pending value to the current one.
bool Receiver::matches(ReceiverParameter ParameterName, std::string ParamValue, ParameterSet parameter_set) {
    if (!hasParameter(ParameterName)) {
        return false;
    }
    const ParameterValue* value =
        parameter_set == PENDING ? pendingParameters[ParameterName] : currentParameters[ParameterName];
    return value != nullptr && value->asString() == ParamValue;
}

bool Receiver::pollStatus(unsigned char*, int) {
    return false;
}

// The two counters no status packet carries, counted from the model's own list.
void Receiver::countParameter(ReceiverParameter ParameterName, ParameterSet parameter_set) {
    ReceiverParameter sizeParameter;
    ReceiverParameter field;
    int unusedMark;
    if (ParameterName == PID_COUNT) {
        sizeParameter = SIZE_PID_LIST;
        field = PID;
        unusedMark = NULL_PID;
    } else if (ParameterName == VPROGRAM_COUNT) {
        sizeParameter = SIZE_VPROGRAM_LIST;
        field = hasParameter(VPROGRAM_TYPE) ? VPROGRAM_TYPE : VPROGRAM_NUMBER;
        unusedMark = 0;
    } else {
        return;
    }
    // The length comes from the current set even when pending entries are counted. An unset size
    // reads 0 and gives a count of 0.
    int size = getParameter(sizeParameter, CURRENT).asShort();
    int count = 0;
    for (int i = 0; i < size; ++i) {
        // asShort reads an entry of 40000 as -25536; the cast restores 40000, so the comparison
        // with the mark is between unsigned readings.
        uint16_t entry = static_cast<uint16_t>(getIndexedParameter(field, i, parameter_set).asShort());
        if (entry != unusedMark) {
            ++count;
        }
    }
    char text[ITOA_BUFFER_SIZE];
    // The count lands in the current value whichever set was counted. With a size of 4 and two
    // entries equal to the mark, the stored text is 2.
    setCurrentParameter(ParameterName, itoa(count, text, 10), 0);
}
