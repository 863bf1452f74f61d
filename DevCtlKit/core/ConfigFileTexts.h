#ifndef CONFIGFILETEXTS_H
#define CONFIGFILETEXTS_H

// The names a configuration file holds for a value, each as the writer writes it and the
// reader compares it; each set is the list of names its rule takes (namedRule, ValueRules.h).

#include "DisplayTexts.h"

// A switch and the LNB:
constexpr char ON_TEXT[] = "ON";
constexpr char OFF_TEXT[] = "OFF";
constexpr const char* ON_OFF_TEXTS[] = {ON_TEXT, OFF_TEXT, nullptr};
constexpr char TRUE_TEXT[] = "true";
constexpr char FALSE_TEXT[] = "false";
constexpr const char* TRUE_FALSE_TEXTS[] = {TRUE_TEXT, FALSE_TEXT, nullptr};
constexpr char SEARCH_DVBS[] = "DVBS";
constexpr char SEARCH_DVBS2[] = "DVBS2";
constexpr char SEARCH_AUTO[] = "AUTO";
constexpr const char* SEARCH_TYPE_TEXTS[] = {SEARCH_DVBS, SEARCH_DVBS2, SEARCH_AUTO, nullptr};
constexpr char VOLTAGES_11_15[] = "11 & 15";
constexpr char VOLTAGES_13_18[] = "13 & 18";
constexpr char VOLTAGES_12_20[] = "12 & 20";
constexpr const char* VOLTAGE_PAIR_TEXTS[] = {VOLTAGES_11_15, VOLTAGES_13_18, VOLTAGES_12_20, nullptr};
constexpr char TONE_22_KHZ[] = "22";
constexpr char TONE_44_KHZ[] = "44";
constexpr const char* TONE_TEXTS[] = {TONE_22_KHZ, TONE_44_KHZ, nullptr};
constexpr char POLARIZATION_HORIZONTAL[] = "Horizontal/Left";
constexpr char POLARIZATION_VERTICAL[] = "Vertical/Right";
constexpr const char* POLARIZATION_TEXTS[] = {POLARIZATION_HORIZONTAL, POLARIZATION_VERTICAL, nullptr};
constexpr char BAND_HIGH[] = "High";
constexpr char BAND_LOW[] = "Low";
constexpr const char* BAND_TEXTS[] = {BAND_HIGH, BAND_LOW, nullptr};

// The forwarding of the stream and of each PID.
constexpr char FORWARDING_ALL[] = "ALL";
constexpr char FORWARDING_ALL_MINUS_NULL[] = "ALL Minus NULL";
constexpr char FORWARDING_BY_VPROGRAM[] = "By VProgram";
constexpr char FORWARDING_SELECTED[] = "Selected";
constexpr char FORWARDING_BY_PROGRAM[] = "By Program";
constexpr const char* FORWARDING_MODE_TEXTS[] = {FORWARDING_ALL,      FORWARDING_ALL_MINUS_NULL, FORWARDING_BY_VPROGRAM,
                                                 FORWARDING_SELECTED, FORWARDING_BY_PROGRAM,     nullptr};
constexpr char PROCESSING_RAW[] = "RAW";
constexpr char PROCESSING_MPE[] = "MPE";
constexpr const char* PROCESSING_TEXTS[] = {PROCESSING_RAW, PROCESSING_MPE, nullptr};
// The Number of the raw entry that only keeps destinations no PID uses; no PID of its own.
constexpr char NULL_ENTRY_NUMBER[] = "NULL";

// Texts the file carries as they are shown (DisplayTexts.h), in the order a refusal names them.
constexpr const char* PROGRAM_TYPE_TEXTS[] = {VIDEO_STREAM_TEXT, DATA_STREAM_TEXT, GENERIC_MPE_TEXT, GENERIC_PID_TEXT,
                                              nullptr};
constexpr const char* TELETEXT_TEXTS[] = {TELETEXT_FORWARDED, TELETEXT_OFF, nullptr};
constexpr const char* AUDIO_TEXTS[] = {ALL_AUDIO_FORWARDED, SELECTED_AUDIO_FORWARDED, nullptr};
constexpr const char* CA_DESCRIPTOR_TEXTS[] = {CA_DESCRIPTORS_REMOVED, CA_DESCRIPTORS_INTACT, nullptr};
constexpr const char* PMT_TEXTS[] = {PMT_FORWARDED, NO_PMT, nullptr};
constexpr const char* SDT_TEXTS[] = {SDT_FORWARDED, NO_SDT, nullptr};
constexpr const char* NIT_TEXTS[] = {NIT_FORWARDED, NO_NIT, nullptr};
constexpr const char* CAT_TEXTS[] = {CAT_FORWARDED, NO_CAT, nullptr};
constexpr const char* TDT_TEXTS[] = {TDT_FORWARDED, NO_TDT, nullptr};
constexpr const char* REMAP_ACTION_TEXTS[] = {NO_RULE_TEXT, NORMAL_TEXT, FORWARD_TEXT, DISCARD_TEXT, nullptr};
constexpr const char* ENABLED_TEXTS[] = {ENABLED_TEXT, DISABLED_TEXT, nullptr};
constexpr const char* CARRIER_SIDE_TEXTS[] = {CARRIER_AT_OR_ABOVE_LO, CARRIER_BELOW_LO, nullptr};
constexpr const char* CIPHER_VERSION_TEXTS[] = {CIPHER_VERSION_1, CIPHER_VERSION_2, nullptr};

#endif
