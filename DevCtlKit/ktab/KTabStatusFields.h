#ifndef KTABSTATUSFIELDS_H
#define KTABSTATUSFIELDS_H

#include <cstddef>

#include "StatusField.h"

// The tuner, LNB, counter and network fields that the K62, K41Tab, K41M09 and KRow83 status
// packets carry under the same names and read the same way; a family's decoder adds its own.
template <class Msg>
constexpr StatusField TUNER_STATUS_FIELDS[] = {
    byteBits(DSP_VERSION, offsetof(Msg, DSPFirmWare), 4, 0xF),
    byteBits(DSP_REVISION, offsetof(Msg, DSPFirmWare), 0, 0xF),
    wordField(DATA_SYNC_LOSS, offsetof(Msg, Sync_Loss)),
    wordField(DVB_ACCEPTED, offsetof(Msg, DVBAccepted)),
    wordField(ETHERNET_TRANSMIT, offsetof(Msg, EthernetTX)),
    wordField(ETHERNET_RECEIVE, offsetof(Msg, EthernetRX)),
    wordField(ETHERNET_PACKET_DROPPED, offsetof(Msg, EthernetDropped)),
    wordField(ETHERNET_RECEIVE_ERROR, offsetof(Msg, EthernetRXErr)),
    statusField(SUBNET_MASK, StatusFieldKind::ADDRESS, offsetof(Msg, SubnetMask)),
    statusField(DEFAULT_GATEWAY_IP, StatusFieldKind::ADDRESS, offsetof(Msg, DefaultGatewayIP)),
    statusField(UNICAST_STATUS_IP, StatusFieldKind::ADDRESS, offsetof(Msg, UnicastStatusIP)),
    wordField(UNICAST_STATUS_PORT, offsetof(Msg, UnicastStatusPort)),
    wordField(BROADCAST_STATUS_PORT, offsetof(Msg, BroadcastStatusPort)),
    statusField(LBAND_FREQUENCY, StatusFieldKind::WORD_TENTHS, offsetof(Msg, Frequency)),
    statusField(LO_FREQUENCY, StatusFieldKind::MAGNITUDE, offsetof(Msg, LocalOscFrequency)),
    statusField(CARRIER_OVER_LO, StatusFieldKind::NOT_NEGATIVE, offsetof(Msg, LocalOscFrequency)),
    wordField(SYMBOL_RATE, offsetof(Msg, SymbolRate)),
    byteBit(LNB_POWER, offsetof(Msg, LNBConfiguration), 0),
    byteBit(POLARITY, offsetof(Msg, LNBConfiguration), 1),
    byteBit(BAND, offsetof(Msg, LNBConfiguration), 2),
    byteBit(HI_VOLTAGE_SWITCH, offsetof(Msg, LNBConfiguration), 3),
    byteBit(LONG_LINE_COMPENSATION_SWITCH, offsetof(Msg, LNBConfiguration), 4),
};

// The fields that only the KTab families' packets carry alike: CAM, descrambling, programs and
// the two LNB switches of the larger models.
template <class Msg>
constexpr StatusField KTAB_STATUS_FIELDS[] = {
    byteBit(IGMP_ENABLE, offsetof(Msg, Filter), 2),
    byteField(CAM_STATUS, offsetof(Msg, CardStatus)),
    wordField(DVB_SCRAMBLED, offsetof(Msg, DVBScrambled)),
    wordField(DVB_CLEAR, offsetof(Msg, DVBDescrambled)),
    statusField(CA_PROGRAM_STATUS, StatusFieldKind::PROGRAM_STATUS_LIST, offsetof(Msg, ProgramStatus)),
    byteBit(POLARITY_SWITCHING_VOLTAGE, offsetof(Msg, LNBConfiguration), 5),
    byteBit(BAND_SWITCHING_TONE_FREQUENCY, offsetof(Msg, LNBConfiguration), 6),
};

// The entry for p in a family's own fields, then in the shared tuner ones, or nullptr.
template <class Msg, size_t N>
const StatusField* findTunerStatusField(const StatusField (&own)[N], ReceiverParameter p) {
    const StatusField* field = findStatusField(own, p);
    return field != nullptr ? field : findStatusField(TUNER_STATUS_FIELDS<Msg>, p);
}

// The entry for p in the family's own fields, then in the shared ones, or nullptr.
template <class Msg, size_t N>
const StatusField* findKTabStatusField(const StatusField (&own)[N], ReceiverParameter p) {
    const StatusField* field = findStatusField(own, p);
    if (field == nullptr) {
        field = findStatusField(KTAB_STATUS_FIELDS<Msg>, p);
    }
    return field != nullptr ? field : findStatusField(TUNER_STATUS_FIELDS<Msg>, p);
}

#endif
