#ifndef VALUEENUMS_H
#define VALUEENUMS_H

// The numbers receivers and their messages use for enumerated values; their display texts
// are in the value-name tables (ValueNames.h).

// Value of MODULATION.
enum MODULATIONS {
    MOD_QPSK = 0,
    MOD_8PSK = 1,
    MOD_16APSK = 2,
    MOD_32APSK = 3,
};

// Value of VITERBI_RATE.
enum VITERBI_RATES {
    VITERBI_ERROR = 0,
    HALF = 1,
    TWO_THIRDS = 2,
    THREE_QUARTERS = 3,
    FOUR_FIFTHS = 4,
    FIVE_SIXTHS = 5,
    SIX_SEVENTHS = 6,
    SEVEN_EIGTHS = 7,
    EIGHT_NINTHS = 8,
};

// Value of MODCOD and TARGET_MODCOD.
enum MODCODS {
    MODCOD_UNKNOWN = 0,
    QUARTER_QPSK = 1,
    THIRD_QPSK = 2,
    TWO_FIFTHS_QPSK = 3,
    HALF_QPSK = 4,
    THREE_FIFTHS_QPSK = 5,
    TWO_THIRDS_QPSK = 6,
    THREE_QUARTERS_QPSK = 7,
    FOUR_FIFTHS_QPSK = 8,
    FIVE_SIXTHS_QPSK = 9,
    EIGHT_NINTHS_QPSK = 10,
    NINE_TENTHS_QPSK = 11,
    THREE_FIFTHS_8PSK = 12,
    TWO_THIRDS_8PSK = 13,
    THREE_QUARTERS_8PSK = 14,
    FIVE_SIXTHS_8PSK = 15,
    EIGHT_NINTHS_8PSK = 16,
    NINE_TENTHS_8PSK = 17,
    TWO_THIRDS_16APSK = 18,
    THREE_QUARTERS_16APSK = 19,
    FOUR_FIFTHS_16APSK = 20,
    FIVE_SIXTHS_16APSK = 21,
    EIGHT_NINTHS_16APSK = 22,
    NINE_TENTHS_16APSK = 23,
    THREE_QUARTERS_32APSK = 24,
    FOUR_FIFTHS_32APSK = 25,
    FIVE_SIXTHS_32APSK = 26,
    EIGHT_NINTHS_32APSK = 27,
    NINE_TENTHS_32APSK = 28,
    THIRD_BPSK = 29,
    QUARTER_BPSK = 30,
    LAST_MODCOD = 31,
};

// Value of DVB_SIGNAL_TYPE_CONTROL.
enum SIGNAL_TYPE_CONTROLS {
    AUTO = 0,
    DVBS = 1,
    DVBS2 = 2,
};

// Value of PROGRAM_STREAM_TYPE: MPEG-2 systems stream_type numbers.
enum STREAM_TYPES {
    VIDEO_1 = 1,
    VIDEO_2 = 2,
    AUDIO_3 = 3,
    AUDIO_4 = 4,
    AUDIO_DOLBY = 6,
    TYPE_A_MPE = 10,
    TYPE_D_MPE = 13,
    VIDEO_H264 = 27,
};

// Value of PROGRAM_GUIDE_PROGRAM_TYPE: DVB service_type numbers.
enum PROGRAM_GUIDE_STREAM_TYPES {
    DIGITAL_TV = 1,
    DIGITAL_RADIO = 2,
    TELETEXT = 3,
    NVOD_REFERENCE = 4,
    NVOD_TIME_SHIFT = 5,
    MOSAIC = 6,
    PAL = 7,
    SECAM = 8,
    D_D2_MAC = 9,
    FM_RADIO = 10,
    NTSC = 11,
    DATA = 12,
};

// Value of VPROGRAM_TYPE.
enum VPROGRAM_TYPES {
    NULL_STREAM = 0,
    GENERIC_MPE = 128,
    GENERIC_PID = 129,
    VIDEO_STREAM = 130,
    DATA_STREAM = 131,
};

// Value of IP_REMAP_ACTION.
enum IP_REMAP_RULES {
    NO_RULE = 0,
    NORMAL = 1,
    FORWARD = 2,
    DISCARD = 3,
};

// Value of MMI_MESSAGE_TYPE.
enum MMI_MESSAGE_TYPES {
    MMI_NULL = 0,
    MMI_MENU = 1,
    MMI_LIST = 2,
    MMI_ENQUIRY = 3,
};

#endif
