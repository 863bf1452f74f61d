#ifndef PACKETS_H
#define PACKETS_H

// The firmware download's datagrams: fixed layouts of byte fields, 16-bit fields big-endian,
// never signed.

#include <cstddef>
#include <cstdint>

const uint16_t DL_LOCAL_PORT = 6482;
const uint16_t DL_REQUEST_PORT = 6493;
const uint16_t DL_HANDSHAKE_PORT = 6490;
const uint16_t DL_SECTION_PORT = 6486;
const uint16_t DL_START_PORT = 6488;

const int DL_SECTION_BYTES = 1200;
const int DL_HANDSHAKE_SIZE = 16;
const int DL_START_SIZE = 2;
const unsigned char DL_START_COMMAND = 0x19;

struct tagCodeDownloadRequest {
    unsigned char downloadVerification[4];  // the receiver's address, in dotted order
    unsigned char random[2];
    unsigned char DigitalSignature[20];
};
static_assert(sizeof(tagCodeDownloadRequest) == 26, "the download request is 26 bytes");

struct Download_Message {
    unsigned char sessionNumber[2];
    unsigned char sectionNumber[2];
    unsigned char sectionLength[2];  // the section's bytes / 2, rounded down
    unsigned char section[DL_SECTION_BYTES];
};
static_assert(offsetof(Download_Message, section) == 6, "sections follow a 6-byte header");
static_assert(sizeof(Download_Message) == 1206, "a section datagram is 1206 bytes at most");

// Result codes of the section transfer and the start.
const uint16_t DL_SECTION_ACCEPTED = 8000;
const uint16_t DL_COMPLETE = 8001;
const uint16_t DL_NO_APPLICATION = 8009;

#endif
