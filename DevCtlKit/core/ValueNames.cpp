/*
 * Converts parameter values to display texts and back, using the tables from ValueNameTables. Both
 * directions try the same sources in the same order: parameter names for ALL_PARAMETERS, then the
 * two-valued table, then the listed one. Model codes, CA system ids and the polarity switching
 * voltage have extra rules on top. In stringToEnum, -1 means that a table lookup did not recognise
 * the text.
 */
#include "ValueNames.h"

#include <cstdio>

#include "DataTypes.h"
#include "ValueEnums.h"
#include "ValueNameTables.h"

namespace {

const char* const HIGH_VOLTAGE_PAIR_NAME = "12-20V";

const ValueName* findName(const ListedNames& table, int value) {
    for (size_t i = 0; i < table.count; ++i) {
        if (table.names[i].value == value) {
            return &table.names[i];
        }
    }
    return nullptr;
}

const char* listedText(const ListedNames& table, int value) {
    const ValueName* name = findName(table, value);
    return name ? name->text : table.fallback;
}

std::string caSystemName(const ListedNames& vendors, int value) {
    // Tested before the lookup, because 0 would otherwise match the vendor entry 0x0000,
    // "Standardized".
    if (value == 0) {
        return "No CA System";
    }
    // Only the high byte picks the vendor: 0x0624 is masked to 0x0600 and gives "Irdeto", while
    // 0x4A10 matches no entry and is shown as "0x4a10".
    if (const ValueName* vendor = findName(vendors, value & 0xFF00)) {
        return vendor->text;
    }
    char text[16];
    // A negative id shows all 32 bits.
    snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(value));
    return text;
}

int listedValue(const ListedNames& table, const std::string& text) {
    switch (table.inverse) {
    case InverseLookup::LISTED_VALUES:
        for (size_t i = 0; i < table.count; ++i) {
            if (text == table.names[i].text) {
                return table.names[i].value;
            }
        }
        return -1;
    case InverseLookup::VALUE_RANGE:
        // Comparing against listedText lets the fallback match too: "Unknown" for MODCOD gives 0,
        // which has no entry of its own.
        for (int value = table.first; value <= table.last; ++value) {
            if (text == listedText(table, value)) {
                return value;
            }
        }
        return -1;
    case InverseLookup::NONE:
        break;
    }
    return -1;
}

// Model codes are also typed as their QUELO_DEVICES enumerators ("R_K83M39"), and "R_K41" as the
// unknown model.
int deviceTypeFromEnumeratorName(const ListedNames& devices, const std::string& text) {
    const std::string prefix = "R_";
    if (text.compare(0, prefix.size(), prefix) != 0) {
        return -1;
    }
    if (text == "R_K41") {
        return R_UNKNOWN;
    }
    const std::string displayName = text.substr(prefix.size());
    for (size_t i = 0; i < devices.count; ++i) {
        const int code = devices.names[i].value;
        // "R_K83M39" is cut to "K83M39" and gives 39. A listed name whose code is not a model code
        // is passed over.
        if (isModelCode(code) && displayName == devices.names[i].text) {
            return code;
        }
    }
    return -1;
}

}  // namespace

std::string enumToString(ReceiverParameter p, int value) {
    if (p == ALL_PARAMETERS) {
        return parameterName(value);
    }
    if (const TwoValuedNames* names = findTwoValuedNames(p)) {
        // Going back is not exact: 5 and 1 show the same text, and that text gives 1.
        return value == 0 ? names->zeroText : names->otherText;
    }
    if (const ListedNames* names = findListedNames(p)) {
        return p == CA_SYSTEM_ID ? caSystemName(*names, value) : listedText(*names, value);
    }
    return "";
}

int stringToEnum(ReceiverParameter p, const std::string& text) {
    if (p == ALL_PARAMETERS) {
        return parameterNumber(text);
    }
    if (const TwoValuedNames* names = findTwoValuedNames(p)) {
        if (text == names->zeroText) {
            return 0;
        }
        if (text == names->otherText) {
            return 1;
        }
        // polaritySwitchingVoltageName can show this second text for 0, so it has to be accepted
        // here as well.
        return p == POLARITY_SWITCHING_VOLTAGE && text == HIGH_VOLTAGE_PAIR_NAME ? 0 : -1;
    }
    if (const ListedNames* names = findListedNames(p)) {
        const int value = listedValue(*names, text);
        // The display name is tried first; the enumerator form is a second chance for DEVICE_TYPE
        // alone.
        return value == -1 && p == DEVICE_TYPE ? deviceTypeFromEnumeratorName(*names, text) : value;
    }
    return -1;
}

uint16_t remapActionNumber(const std::string& text) {
    const int action = stringToEnum(IP_REMAP_ACTION, text);
    // Without this test an unknown text's -1 would become 65535 in the unsigned result.
    return static_cast<uint16_t>(action < 0 ? NO_RULE : action);
}

std::string polaritySwitchingVoltageName(int value, bool hiVoltageSwitchOn) {
    // The switch changes the text for 0 only, from "13-18V" to "12-20V"; other values keep
    // "11-15V".
    if (value == 0 && hiVoltageSwitchOn) {
        return HIGH_VOLTAGE_PAIR_NAME;
    }
    return enumToString(POLARITY_SWITCHING_VOLTAGE, value);
}
