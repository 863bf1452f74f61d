/*
 * Translates between parameter numbers and their names through one constant table. An entry's
 * position is its number, so parameterName indexes the table directly, while parameterNumber
 * searches it from the start and answers the position where the text matches. Nothing is changed
 * after start-up, so the two functions can be called in any order. The order of the rows is
 * therefore part of the data: a row put in the wrong place renames its parameter and those between
 * its old and new place, in both directions. The last row belongs to the table's size and is
 * answered by parameterName but not found by parameterNumber.
 */
#include <string>

#include "ValueNames.h"

namespace {

// The name of each parameter number 0 to MAX_RECEIVER_PARAM. Seven parameters have never had a
// name of their own; their decimal number stands in, so the lookups treat it as any other name.
const char* const PARAMETER_NAMES[] = {
    "ALL_PARAMETERS",                           // 0
    "DEVICE_TYPE",                              // 1
    "UNIT_ID_CODE",                             // 2
    "PROTOCOL_VERSION",                         // 3
    "PROTOCOL_REVISION",                        // 4
    "DSP_VERSION",                              // 5
    "DSP_REVISION",                             // 6
    "DSP_MINOR_REVISION",                       // 7
    "RF_FIRMWARE_VERSION",                      // 8
    "CAM_VERSION",                              // 9
    "CAM_REVISION",                             // 10
    "FPGA_VERSION",                             // 11
    "FPGA_REVISION",                            // 12
    "RECEIVER_MAC",                             // 13
    "SIZE_PID_LIST",                            // 14
    "SIZE_CA_PROGRAM_LIST",                     // 15
    "SIZE_DESTINATION_LIST",                    // 16
    "SIZE_MINI_PAT_LIST",                       // 17
    "SIZE_FIXED_KEY_LIST",                      // 18
    "SIZE_IP_REMAP_LIST",                       // 19
    "20",                                       // 20
    "SIZE_VPROGRAM_LIST",                       // 21
    "SIZE_VPROGRAM_PID_LIST",                   // 22
    "SIZE_PROGRAM_GUIDE",                       // 23
    "SIZE_AUDIO_PID_LIST",                      // 24
    "DISCOVERY_REQUEST",                        // 25
    "MPE",                                      // 26
    "CODE_DOWNLOAD",                            // 27
    "NETWORK_CODE_DOWNLOAD",                    // 28
    "NETWORK_CODE_DOWNLOAD_2",                  // 29
    "CAM_CODE_DOWNLOAD",                        // 30
    "31",                                       // 31
    "FACTORY_RESET",                            // 32
    "AUTO_SYMBOL_RATE",                         // 33
    "AUTO_DVBS_TYPE",                           // 34
    "35",                                       // 35
    "36",                                       // 36
    "STATUS_TIMESTAMP",                         // 37
    "FRONT_END_LOCK_LOSS",                      // 38
    "DATA_SYNC_LOSS",                           // 39
    "CARRIER_FREQUENCY",                        // 40
    "DVB_SIGNAL_TYPE",                          // 41
    "MODULATION",                               // 42
    "VITERBI_RATE",                             // 43
    "MODCOD",                                   // 44
    "SIGNAL_STRENGTH_AS_DBM",                   // 45
    "SIGNAL_STRENGTH_AS_PERCENTAGE",            // 46
    "SIGNAL_LOCK",                              // 47
    "DATA_LOCK",                                // 48
    "LNB_FAULT",                                // 49
    "VBER",                                     // 50
    "PER",                                      // 51
    "LDPC_BER",                                 // 52
    "BCH_BER",                                  // 53
    "UNCORRECTABLES",                           // 54
    "AGC",                                      // 55
    "CARRIER_TO_NOISE",                         // 56
    "DEMODULATOR_GAIN",                         // 57
    "AGCA",                                     // 58
    "AGCN",                                     // 59
    "GNYQA",                                    // 60
    "GFARA",                                    // 61
    "NEST",                                     // 62
    "CLOCK_OFFSET",                             // 63
    "FREQUENCY_OFFSET",                         // 64
    "FREQUENCY_ERROR",                          // 65
    "LOCKED_SYMBOL_RATE",                       // 66
    "SYMBOL_RATE_OFFSET",                       // 67
    "ADC_MID",                                  // 68
    "ADC_CLIP",                                 // 69
    "DIGITAL_GAIN",                             // 70
    "AA_CLAMP",                                 // 71
    "SPECTRAL_INVERSION_FLAG",                  // 72
    "PILOT_SYMBOL_FLAG",                        // 73
    "FRAME_LENGTH",                             // 74
    "DEMOD_STATS",                              // 75
    "VSB_MODE",                                 // 76
    "SER_1",                                    // 77
    "SER_10",                                   // 78
    "SNR_BE",                                   // 79
    "SNR_AE",                                   // 80
    "CARRIER_OFFSET",                           // 81
    "IF_AGC",                                   // 82
    "RF_AGC",                                   // 83
    "FEC_UNERR",                                // 84
    "FEC_CORR",                                 // 85
    "FEC_UNCORR",                               // 86
    "FIELD_LOCKED",                             // 87
    "EQUALIZER_STATE",                          // 88
    "CHANNEL_STATE",                            // 89
    "NTSC_FILTER",                              // 90
    "INVERSE_SPECTRUM",                         // 91
    "PID_COUNT",                                // 92
    "VPROGRAM_COUNT",                           // 93
    "PROGRAM_GUIDE_PROGRAM_NUMBER",             // 94
    "PROGRAM_GUIDE_PROGRAM_NAME",               // 95
    "PROGRAM_GUIDE_PROGRAM_TYPE",               // 96
    "DVB_ACCEPTED",                             // 97
    "TOTAL_DVB_PACKETS_ACCEPTED",               // 98
    "TOTAL_DVB_PACKETS_RX_IN_ERROR",            // 99
    "TOTAL_UNCORRECTABLE_TS_PACKETS",           // 100
    "TOTAL_MPE_PACKETS",                        // 101
    "PMT_VERSION",                              // 102
    "PROGRAM_STREAM_TYPE",                      // 103
    "DATA_PID",                                 // 104
    "VIDEO_PID",                                // 105
    "PCR_PID",                                  // 106
    "TELETEXT_PID",                             // 107
    "TELETEXT_PID_LANGUAGE",                    // 108
    "AUDIO_PID",                                // 109
    "AUDIO_PID_LANGUAGE",                       // 110
    "AUDIO_TYPE",                               // 111
    "ETHERNET_TRANSMIT",                        // 112
    "ETHERNET_RECEIVE",                         // 113
    "ETHERNET_TRANSMIT_ERROR",                  // 114
    "ETHERNET_PACKET_DROPPED",                  // 115
    "ETHERNET_RECEIVE_ERROR",                   // 116
    "TOTAL_ETHERNET_PACKETS_OUT",               // 117
    "TOTAL_ETHERNET_PACKETS_IN",                // 118
    "TOTAL_ETHERNET_RECEIVE_ERRORS",            // 119
    "CAM_MANUFACTURER",                         // 120
    "CAM_PRODUCT_NAME",                         // 121
    "CAM_STATUS",                               // 122
    "CAM_TYPE",                                 // 123
    "DVB_SCRAMBLED",                            // 124
    "DVB_CLEAR",                                // 125
    "CA_PROGRAM_STATUS",                        // 126
    "CA_SYSTEM_ID",                             // 127
    "CA_PROGRAM_SCRAMBLED_FLAG",                // 128
    "MMI_FLAG",                                 // 129
    "MMI_MESSAGE_TYPE",                         // 130
    "MMI_NUMBER_OF_OPTIONS",                    // 131
    "MMI_MENU_TITLE_TEXT",                      // 132
    "MMI_MENU_SUBTITLE_TEXT",                   // 133
    "MMI_MENU_BOTTOM_TEXT",                     // 134
    "MMI_MENU_OPTION",                          // 135
    "MMI_ANSWER_BLIND",                         // 136
    "MMI_ANSWER_LENGTH",                        // 137
    "MMI_ENQUIRY_TEXT",                         // 138
    "RECEIVER_IP",                              // 139
    "SUBNET_MASK",                              // 140
    "DEFAULT_GATEWAY_IP",                       // 141
    "COMMAND_PORT",                             // 142
    "RAW_TRAFFIC_DEST_IP",                      // 143
    "RAW_TRAFFIC_DEST_PORT",                    // 144
    "UNICAST_STATUS_IP",                        // 145
    "UNICAST_STATUS_PORT",                      // 146
    "BROADCAST_STATUS_PORT",                    // 147
    "IGMP_ENABLE",                              // 148
    "DHCP_ENABLE",                              // 149
    "LBAND_FREQUENCY",                          // 150
    "LO_FREQUENCY",                             // 151
    "CARRIER_OVER_LO",                          // 152
    "SYMBOL_RATE",                              // 153
    "GOLD_CODE",                                // 154
    "ISI_ENABLE",                               // 155
    "INPUT_STREAM_IDENTIFIER",                  // 156
    "INPUT_STREAM_IDENTIFIER_MASK",             // 157
    "TARGET_MODCOD",                            // 158
    "LNB_POWER",                                // 159
    "BAND",                                     // 160
    "POLARITY",                                 // 161
    "HI_VOLTAGE_SWITCH",                        // 162
    "LONG_LINE_COMPENSATION_SWITCH",            // 163
    "POLARITY_SWITCHING_VOLTAGE",               // 164
    "BAND_SWITCHING_TONE_FREQUENCY",            // 165
    "DVB_SIGNAL_TYPE_CONTROL",                  // 166
    "CHANNEL_NUMBER",                           // 167
    "DVB_MAC",                                  // 168
    "PID",                                      // 169
    "RAW_FORWARD_FLAG",                         // 170
    "DESTINATION_MASK",                         // 171
    "PID_DESTINATION_IP",                       // 172
    "PID_DESTINATION_PORT",                     // 173
    "PROGRAM_NUMBER",                           // 174
    "PMT_PID",                                  // 175
    "CA_PROGRAM_NUMBER",                        // 176
    "VPROGRAM_NUMBER",                          // 177
    "VPROGRAM_TYPE",                            // 178
    "PROGRAM_NAME",                             // 179
    "VPROGRAM_DESTINATION_IP",                  // 180
    "VPROGRAM_DESTINATION_PORT",                // 181
    "VPROGRAM_DESTINATION_TTL",                 // 182
    "VPROGRAM_ALL_AUDIO_FLAG",                  // 183
    "VPROGRAM_TELETEXT_FLAG",                   // 184
    "VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG",      // 185
    "VPROGRAM_PMT_FLAG",                        // 186
    "VPROGRAM_SDT_FLAG",                        // 187
    "VPROGRAM_NIT_FLAG",                        // 188
    "VPROGRAM_CAT_FLAG",                        // 189
    "VPROGRAM_TDT_FLAG",                        // 190
    "VPROGRAM_PID",                             // 191
    "CAM_WATCHDOG_INTERVAL",                    // 192
    "RSA_FLAG",                                 // 193
    "CS_FLAG",                                  // 194
    "FORWARD_ALL_FLAG",                         // 195
    "FORWARD_NULLS_FLAG",                       // 196
    "STREAM_DESTINATION_IP",                    // 197
    "STREAM_DESTINATION_PORT",                  // 198
    "CIPHER_SABER_ITERATIONS",                  // 199
    "CIPHER_SABER_VERSION",                     // 200
    "CIPHER_SABER_KEY_FILE",                    // 201
    "CS_SERVER_IP",                             // 202
    "CS_SERVER_PORT",                           // 203
    "IP_REMAP_ENABLE",                          // 204
    "MCAST_SOURCE_REMAP",                       // 205
    "SOURCE_REMAP",                             // 206
    "ORIGINAL_IP",                              // 207
    "NEW_IP",                                   // 208
    "209",                                      // 209
    "210",                                      // 210
    "IP_REMAP_MASK",                            // 211
    "IP_REMAP_TTL",                             // 212
    "IP_REMAP_ACTION",                          // 213
    "214",                                      // 214
    "TRAP_MONITORING_INTERVAL",                 // 215
    "TRAP_NOTIFICATION_IP",                     // 216
    "TRAP_NOTIFICATION_PORT",                   // 217
    "DATA_LOCK_MONITOR_TRAP_SWITCH",            // 218
    "ETHERNET_TX_ERROR_TRAP_SWITCH",            // 219
    "TS_ERROR_TRAP_SWITCH",                     // 220
    "VBER_TRAP_SWITCH",                         // 221
    "VBER_TRAP_THRESHOLD",                      // 222
    "UNCORRECTABLE_TS_ERROR_TRAP_THRESHOLD",    // 223
    "ETHERNET_TX_ERROR_TRAP_THRESHOLD",         // 224
    "FIXED_KEY_PID",                            // 225
    "PASSWORD",                                 // 226
    "FIXED_KEY",                                // 227
    "FIXED_KEY_SIGN",                           // 228
    "MAX_RECEIVER_PARAM",                       // 229
};
// The array is declared without a bound, so its length comes from the rows: bytes of the whole
// array divided by the bytes of one pointer. The rows run from 0 to 229, which makes 230, so
// MAX_RECEIVER_PARAM has to be 229. A row left out or added without a change to the enumeration
// stops the build here, and so does a forgotten comma, since two neighbouring literals would join
// into one. Two rows that have changed places keep the count right and pass this check; the number
// beside each row is what shows such a slip.
static_assert(sizeof(PARAMETER_NAMES) / sizeof(PARAMETER_NAMES[0]) == MAX_RECEIVER_PARAM + 1,
              "one name per parameter number and one for MAX_RECEIVER_PARAM");

}  // namespace

// Answers a text for whatever int it is given, so a caller can show a number it has not checked:
// 40 gives "CARRIER_FREQUENCY", 229 gives "MAX_RECEIVER_PARAM", 230 gives "230" and -1 gives "-1".
// A text of digits does not tell whether the number lies in the table, because 20 also gives "20",
// there from its own row. A caller that must know has to compare the number with the range itself.
// The answer is a string of its own, which the caller may keep or change without touching the
// table.
std::string parameterName(int number) {
    // Both ends need the test because number is signed and goes straight into an array index. The
    // upper end is inclusive: MAX_RECEIVER_PARAM has a row, so 229 is the last valid index and 230
    // would read past the array.
    if (number < 0 || number > MAX_RECEIVER_PARAM) {
        // The decimal text has the same form as the rows that hold only a number, but it does not
        // lead back: parameterNumber("230") finds no such row and answers -1, since that function
        // compares texts and does not convert digits.
        return std::to_string(number);
    }
    // The string is built by copying the literal up to its closing zero. That construction needs a
    // pointer that is not null, so a parameter without a name must have some text in its row, as
    // the numbered rows do, and not a nullptr.
    return PARAMETER_NAMES[number];
}

// Finds the number by comparing name with each row in turn, at most 229 comparisons. For 0 to 228
// it undoes parameterName: no text stands in two rows, so the name of a number leads back to that
// number. Since "ALL_PARAMETERS" answers 0, a caller must test for a negative answer and not treat
// 0 as a failure. The empty string matches no row and answers -1 like an unknown name.
int parameterNumber(const std::string& name) {
    // MAX_RECEIVER_PARAM is a table size, not a parameter.
    for (int number = 0; number < MAX_RECEIVER_PARAM; ++number) {
        // A std::string compared with a const char* compares the characters, not the addresses.
        // The whole text must agree, including upper and lower case: "PID" passes over "PID_COUNT"
        // at 92 and matches at 169, while "pid" matches nothing. Likewise "20" matches row 20 as
        // text, but "020" does not.
        if (name == PARAMETER_NAMES[number]) {
            // The first match ends the search. If a new row repeated an earlier text, its number
            // could no longer be found by name, though parameterName would still show it, and the
            // build would not notice.
            return number;
        }
    }
    // No row has a negative position, so -1 cannot be mistaken for a parameter. The text
    // "MAX_RECEIVER_PARAM" ends here too, as the loop stops before its row. Passing the -1 on to
    // parameterName gives "-1" and reads nothing from the table.
    return -1;
}
