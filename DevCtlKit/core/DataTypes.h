#ifndef DATATYPES_H
#define DATATYPES_H

#include <cstdint>

// Attribute word of one parameter; a word of 0 means the model lacks the parameter.
const uint16_t PARAM_PRESENT = 0x0001;
const uint16_t PARAM_READABLE = 0x0002;
const uint16_t PARAM_WRITEABLE = 0x0004;
const uint16_t PARAM_TYPE_STRING = 0x0008;
const uint16_t PARAM_TYPE_SHORT = 0x0010;
const uint16_t PARAM_TYPE_LONG = 0x0020;
const uint16_t PARAM_TYPE_FLOAT = 0x0040;
const uint16_t PARAM_TYPE_FLAG = 0x0080;
const uint16_t PARAM_TYPE_I64 = 0x0100;
const uint16_t PARAM_ENUMERATED = 0x0200;
const uint16_t PARAM_INDEXED = 0x0400;
const uint16_t PARAM_IDENTIFIER = 0x0800;
const uint16_t PARAM_DEFINITION = 0x1000;
const uint16_t PARAM_STATUS = 0x2000;
const uint16_t PARAM_CONFIG = 0x4000;

// Kind tag of a value object. Nothing reads it; the values are those receivers' tools have always used.
enum DataType {
    NO_TYPE = 0,
    STRING_TYPE = 1,
    SHORT_TYPE = 2,
    LONG_TYPE = 3,
    I64_TYPE = 4,
    FLOAT_TYPE = 5,
    FLAG_TYPE = 6,
};

// Model codes: the value of DEVICE_TYPE.
enum QUELO_DEVICES {
    R_ANY = 0,
    R_UNKNOWN = 1,
    R_K41M02 = 2,
    R_K41M03 = 3,
    R_K41M04 = 4,
    R_W41 = 5,
    R_K41M06 = 6,
    R_K41M07 = 7,
    R_W41M08 = 8,
    R_K41M09 = 9,
    R_K41M10 = 10,
    R_K41M11 = 11,
    R_K41M12 = 12,
    R_K41M13 = 13,
    R_K41M14 = 14,
    R_K41M15 = 15,
    R_K41M16 = 16,
    R_K62 = 17,
    R_K62M18 = 18,
    R_K62M19 = 19,
    R_K62M20 = 20,
    R_K62M21 = 21,
    R_K62M22 = 22,
    R_K62M23 = 23,
    R_K62M24 = 24,
    R_K62M25 = 25,
    R_K62M26 = 26,
    R_K62M27 = 27,
    R_K62M28 = 28,
    R_K83M29 = 29,
    R_K83 = 30,
    R_K83M31 = 31,
    R_K83M32 = 32,
    R_K83M33 = 33,
    R_K83M34 = 34,
    R_K83M35 = 35,
    R_K83M36 = 36,
    R_K83M37 = 37,
    R_K83M38 = 38,
    R_K83M39 = 39,
    R_K83M40 = 40,
    R_K83M41 = 41,
    R_K83M42 = 42,
    MAX_DEVICE = 43,
};

// Whether the code names a model (R_ANY and R_UNKNOWN name none); bounded by the table's end, so
// that a model added before MAX_DEVICE is one.
constexpr bool isModelCode(int code) {
    return code >= R_K41M02 && code < MAX_DEVICE;
}

enum QUELO_ERRORS {
    Q_ERROR_FAILED = -1,
    Q_ERROR_SUCCESS = 0,
    Q_ERROR_SOCKET_CREATE = 1,
    Q_ERROR_SOCKET_CONNECT = 2,
    Q_ERROR_SOCKET_BIND = 3,
    Q_ERROR_NO_STATUS = 4,
    Q_ERROR_PID_SEND = 5,
    Q_ERROR_PID_RECEIVE = 6,
    Q_ERROR_PID_ACK_BAD = 7,
    Q_ERROR_READ_CURRENT = 8,
};

#endif
