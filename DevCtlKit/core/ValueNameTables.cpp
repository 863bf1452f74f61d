/*
 * Holds the constant tables that pair parameter values with display texts, and finds the table for
 * a parameter. A parameter is either two-valued, with one text for 0 and one for the rest, or
 * listed, with a text per value, a fallback and a rule for turning text back into a number. The
 * finders return pointers into these static tables, so callers neither free them nor lose them. A
 * new listed parameter needs both its array of names and a row in LISTED_NAMES, since lookups
 * start from the row.
 */
#include "ValueNameTables.h"

#include "DisplayTexts.h"

namespace {

// The first text stands for 0 and the second for every other value, and going back the second
// gives 1. The order therefore carries the meaning: for SPECTRAL_INVERSION_FLAG 0 is "Inverted",
// and for FRAME_LENGTH 0 is "Long". The two texts of a row must differ, or the second could not be
// turned back into 1.
const TwoValuedNames TWO_VALUED_NAMES[] = {
    {DVB_SIGNAL_TYPE, "DVBS", "DVBS2"},
    {SIGNAL_LOCK, "No Lock", "Locked"},
    {DATA_LOCK, "No Lock", "Locked"},
    {LNB_FAULT, "No Fault", "Fault"},
    {SPECTRAL_INVERSION_FLAG, "Inverted", "Normal"},
    {PILOT_SYMBOL_FLAG, "Off", "On"},
    {FRAME_LENGTH, "Long", "Short"},
    {CA_PROGRAM_SCRAMBLED_FLAG, "Clear", "Scrambled"},
    {MMI_FLAG, "No Message", "Message Available"},
    {MMI_ANSWER_BLIND, "Answer Clear", "Answer Blind"},
    {IGMP_ENABLE, DISABLED_TEXT, ENABLED_TEXT},
    {DHCP_ENABLE, DISABLED_TEXT, ENABLED_TEXT},
    {ISI_ENABLE, DISABLED_TEXT, ENABLED_TEXT},
    {IP_REMAP_ENABLE, DISABLED_TEXT, ENABLED_TEXT},
    {MCAST_SOURCE_REMAP, DISABLED_TEXT, ENABLED_TEXT},
    {SOURCE_REMAP, DISABLED_TEXT, ENABLED_TEXT},
    {CARRIER_OVER_LO, CARRIER_BELOW_LO, CARRIER_AT_OR_ABOVE_LO},
    {LNB_POWER, "Off", "On"},
    {HI_VOLTAGE_SWITCH, "Off", "On"},
    {LONG_LINE_COMPENSATION_SWITCH, "Off", "On"},
    {BAND, "Low", "High"},
    {POLARITY, "Vertical/Right", "Horizontal/Left"},
    {POLARITY_SWITCHING_VOLTAGE, "13-18V", "11-15V"},
    {BAND_SWITCHING_TONE_FREQUENCY, "22 kHz", "44 kHz"},
    {RAW_FORWARD_FLAG, "MPE", "RAW"},
    {VPROGRAM_ALL_AUDIO_FLAG, SELECTED_AUDIO_FORWARDED, ALL_AUDIO_FORWARDED},
    {VPROGRAM_TELETEXT_FLAG, TELETEXT_OFF, TELETEXT_FORWARDED},
    {VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, CA_DESCRIPTORS_INTACT, CA_DESCRIPTORS_REMOVED},
    {VPROGRAM_PMT_FLAG, NO_PMT, PMT_FORWARDED},
    {VPROGRAM_SDT_FLAG, NO_SDT, SDT_FORWARDED},
    {VPROGRAM_NIT_FLAG, NO_NIT, NIT_FORWARDED},
    {VPROGRAM_CAT_FLAG, NO_CAT, CAT_FORWARDED},
    {VPROGRAM_TDT_FLAG, NO_TDT, TDT_FORWARDED},
    {RSA_FLAG, "No Key", "Has Key"},
    {CS_FLAG, "No Key", "Has Key"},
    {FORWARD_ALL_FLAG, "Filtering", "Filters Off"},
    {FORWARD_NULLS_FLAG, "No NULLS", "NULLS On"},
    {CIPHER_SABER_VERSION, CIPHER_VERSION_1, CIPHER_VERSION_2},
    {FIXED_KEY_SIGN, "Even", "Odd"},
};

// Display name of each model code: its QUELO_DEVICES enumerator without "R_".
const ValueName DEVICE_NAMES[] = {
    {0, "Any"},     {1, "Unknown"}, {2, "K41M02"},  {3, "K41M03"},  {4, "K41M04"},  {5, "W41"},
    {6, "K41M06"},  {7, "K41M07"},  {8, "W41M08"},  {9, "K41M09"},  {10, "K41M10"}, {11, "K41M11"},
    {12, "K41M12"}, {13, "K41M13"}, {14, "K41M14"}, {15, "K41M15"}, {16, "K41M16"}, {17, "K62"},
    {18, "K62M18"}, {19, "K62M19"}, {20, "K62M20"}, {21, "K62M21"}, {22, "K62M22"}, {23, "K62M23"},
    {24, "K62M24"}, {25, "K62M25"}, {26, "K62M26"}, {27, "K62M27"}, {28, "K62M28"}, {29, "K83M29"},
    {30, "K83"},    {31, "K83M31"}, {32, "K83M32"}, {33, "K83M33"}, {34, "K83M34"}, {35, "K83M35"},
    {36, "K83M36"}, {37, "K83M37"}, {38, "K83M38"}, {39, "K83M39"}, {40, "K83M40"}, {41, "K83M41"},
    {42, "K83M42"},
};

// Shown only: its row uses InverseLookup::NONE, so typing "8PSK" for MODULATION gives -1, not 1.
const ValueName MODULATION_NAMES[] = {
    {0, "QPSK"},
    {1, "8PSK"},
    {2, "16APSK"},
    {3, "32APSK"},
};

// 0 is left out on purpose of the lookup: it shows the fallback "Unknown", and because the row's
// range starts at 0, typing "Unknown" gives 0 back.
const ValueName VITERBI_RATE_NAMES[] = {
    {1, "1/2 QPSK"}, {2, "2/3 QPSK"}, {3, "3/4 QPSK"}, {4, "4/5 QPSK"},
    {5, "5/6 QPSK"}, {6, "6/7 QPSK"}, {7, "7/8 QPSK"}, {8, "8/9 QPSK"},
};

// Serves both MODCOD and TARGET_MODCOD. 0 and anything above 30 show "Unknown", while the typed
// text "Unknown" gives 0, the first value in the range that shows it. The numbers must agree with
// the MODCODS enumerators.
const ValueName MODCOD_NAMES[] = {
    {1, "1/4 QPSK"},    {2, "1/3 QPSK"},    {3, "2/5 QPSK"},    {4, "1/2 QPSK"},    {5, "3/5 QPSK"},
    {6, "2/3 QPSK"},    {7, "3/4 QPSK"},    {8, "4/5 QPSK"},    {9, "5/6 QPSK"},    {10, "8/9 QPSK"},
    {11, "9/10 QPSK"},  {12, "3/5 8PSK"},   {13, "2/3 8PSK"},   {14, "3/4 8PSK"},   {15, "5/6 8PSK"},
    {16, "8/9 8PSK"},   {17, "9/10 8PSK"},  {18, "2/3 16APSK"}, {19, "3/4 16APSK"}, {20, "4/5 16APSK"},
    {21, "5/6 16APSK"}, {22, "8/9 16APSK"}, {23, "9/10 16APSK"}, {24, "3/4 32APSK"}, {25, "4/5 32APSK"},
    {26, "5/6 32APSK"}, {27, "8/9 32APSK"}, {28, "9/10 32APSK"}, {29, "1/3 BPSK"},  {30, "1/4 BPSK"},
};

// The range 0 to 2 in its row covers exactly these entries, so the fallback "None" can be shown
// for other values but is not accepted as input.
const ValueName SIGNAL_TYPE_CONTROL_NAMES[] = {
    {0, "Auto"},
    {1, "DVBS"},
    {2, "DVBS2"},
};

// Looked up by LISTED_VALUES, so "Unknown Service Type" is shown for an unlisted number but gives
// -1 when typed.
const ValueName SERVICE_TYPE_NAMES[] = {
    {1, "Digital Television"},
    {2, "Digital Radio"},
    {3, "Teletext"},
    {4, "NVOD Reference"},
    {5, "NVOD Time Shifted"},
    {6, "Mosaic"},
    {7, "PAL coded"},
    {8, "SECAM coded"},
    {9, "D/D2 MAC"},
    {10, "FM Radio"},
    {11, "NTSC coded"},
    {12, "Data Broadcast"},
};

// The numbers have gaps, which is why the value is searched for and not used as an index: 5 shows
// "Unknown Stream Type", 6 shows "MPEG-2 A/V".
const ValueName STREAM_TYPE_NAMES[] = {
    {1, "MPEG-1 Video"},
    {2, "MPEG-2 Video"},
    {3, "MPEG-1 Audio"},
    {4, "MPEG-2 Audio"},
    {6, "MPEG-2 A/V"},
    {10, "ISO/IEC 13818-6 type A, MPE"},
    {13, "ISO/IEC 13818-6 type D, DSM-CC Sections"},
    {27, "H.264 Video"},
};

// Only these four values have texts; a status of 2, for example, shows "Unknown".
const ValueName CAM_STATUS_NAMES[] = {
    {0, "Not Inserted"},
    {1, "Initializing"},
    {3, "Initialized"},
    {7, "Ready"},
};

const ValueName CAM_TYPE_NAMES[] = {
    {0, "CI"},
    {1, "CI+"},
};

// Two texts occur twice, so going back cannot recover every value. The row's range runs from 1 to
// 4 and the first match wins: "No Program" gives 1, not 0, and "Decoding" gives 3, not 4.
const ValueName CA_PROGRAM_STATUS_NAMES[] = {
    {0, "No Program"},
    {1, "No Program"},
    {2, "Searching"},
    {3, "Decoding"},
    {4, "Decoding"},
};

// MMI_NULL and MMI_LIST have no entry here, so 0 and 2 show "Unknown Message Type".
const ValueName MMI_MESSAGE_TYPE_NAMES[] = {
    {1, "MMI Menu"},
    {3, "MMI Enquiry"},
};

// The stream kinds start at 128, so 1 to 127 are unlisted and show the row's fallback.
const ValueName VPROGRAM_TYPE_NAMES[] = {
    {0, "No Stream"},
    {128, GENERIC_MPE_TEXT},
    {129, GENERIC_PID_TEXT},
    {130, VIDEO_STREAM_TEXT},
    {131, DATA_STREAM_TEXT},
};

// The texts are shared constants from DisplayTexts.h; the values must agree with IP_REMAP_RULES,
// because remapActionNumber falls back to NO_RULE from that enum.
const ValueName IP_REMAP_ACTION_NAMES[] = {
    {0, NO_RULE_TEXT},
    {1, NORMAL_TEXT},
    {2, FORWARD_TEXT},
    {3, DISCARD_TEXT},
};

// CA system vendors by the high byte of the DVB CA_system_id (ETSI TS 101 162).
const ValueName CA_SYSTEM_VENDOR_NAMES[] = {
    {0x0000, "Standardized"},   {0x0100, "Canal Plus"}, {0x0500, "France Telecom"}, {0x0600, "Irdeto"},
    {0x0B00, "Conax"},          {0x0D00, "Philips"},    {0x1700, "Beta Technik"},
};

// The entry count is deduced from the array, so adding a name cannot leave it out of date. first
// and last matter only with VALUE_RANGE and stay 0 otherwise.
template <size_t N>
constexpr ListedNames listed(ReceiverParameter p, const ValueName (&names)[N], const char* fallback,
                             InverseLookup inverse, int first = 0, int last = 0) {
    return ListedNames{p, names, N, fallback, inverse, first, last};
}

// One row per parameter, since findListedNames stops at the first match. A parameter must not also
// stand in TWO_VALUED_NAMES: the conversions ask that table first and would never reach the row
// here. The CA_SYSTEM_ID entries need a low byte of 0, because the value is masked with 0xFF00
// before it is compared.
const ListedNames LISTED_NAMES[] = {
    listed(DEVICE_TYPE, DEVICE_NAMES, "Unknown", InverseLookup::LISTED_VALUES),
    listed(MODULATION, MODULATION_NAMES, "Unknown", InverseLookup::NONE),
    listed(VITERBI_RATE, VITERBI_RATE_NAMES, "Unknown", InverseLookup::VALUE_RANGE, 0, 8),
    listed(MODCOD, MODCOD_NAMES, "Unknown", InverseLookup::VALUE_RANGE, 0, 30),
    listed(TARGET_MODCOD, MODCOD_NAMES, "Unknown", InverseLookup::VALUE_RANGE, 0, 30),
    listed(DVB_SIGNAL_TYPE_CONTROL, SIGNAL_TYPE_CONTROL_NAMES, "None", InverseLookup::VALUE_RANGE, 0, 2),
    listed(PROGRAM_GUIDE_PROGRAM_TYPE, SERVICE_TYPE_NAMES, "Unknown Service Type", InverseLookup::LISTED_VALUES),
    listed(PROGRAM_STREAM_TYPE, STREAM_TYPE_NAMES, "Unknown Stream Type", InverseLookup::LISTED_VALUES),
    listed(CAM_STATUS, CAM_STATUS_NAMES, "Unknown", InverseLookup::LISTED_VALUES),
    listed(CAM_TYPE, CAM_TYPE_NAMES, "Unknown", InverseLookup::LISTED_VALUES),
    listed(CA_PROGRAM_STATUS, CA_PROGRAM_STATUS_NAMES, "Unknown", InverseLookup::VALUE_RANGE, 1, 4),
    listed(MMI_MESSAGE_TYPE, MMI_MESSAGE_TYPE_NAMES, "Unknown Message Type", InverseLookup::LISTED_VALUES),
    listed(VPROGRAM_TYPE, VPROGRAM_TYPE_NAMES, "", InverseLookup::LISTED_VALUES),
    listed(IP_REMAP_ACTION, IP_REMAP_ACTION_NAMES, "", InverseLookup::LISTED_VALUES),
    // Keyed by the high byte of the value; 0 and unknown vendors have texts of their own.
    listed(CA_SYSTEM_ID, CA_SYSTEM_VENDOR_NAMES, "", InverseLookup::LISTED_VALUES),
};

}  // namespace

// A linear search, so the order of the rows does not matter as long as each parameter appears
// once.
const TwoValuedNames* findTwoValuedNames(ReceiverParameter p) {
    for (const TwoValuedNames& names : TWO_VALUED_NAMES) {
        if (names.parameter == p) {
            return &names;
        }
    }
    return nullptr;
}

// The row found also tells how a text is turned back into a number, so both directions of the
// conversion start here.
const ListedNames* findListedNames(ReceiverParameter p) {
    for (const ListedNames& names : LISTED_NAMES) {
        if (names.parameter == p) {
            return &names;
        }
    }
    return nullptr;
}
