#ifndef KTABTABLEMESSAGES_H
#define KTABTABLEMESSAGES_H

#include <cstdint>

#include "K62Messages.h"
#include "KTabMessages.h"
#include "ReceiverStore.h"
#include "WireFormat.h"

// The messages of the KTab table protocol filled from a receiver's store, and read replies
// stored back into it: list entries into both copies, settings into the current value. Free
// functions, so that every family that speaks these layouts (KTab, KRow) reaches them without
// deriving from another family's base.
//
// A builder answers false, with nothing to send, when a list has entries that were never read
// back, set or cleared, or when the transport key cannot be had. Each leaves the signature tail
// to the sender.

bool buildPIDMessage(ReceiverStore store, KTabPIDMSG& msg);
void storePIDTable(ReceiverStore store, const KTabPIDMSG& reply);
bool buildPATMessage(ReceiverStore store, KTabPATMSG& msg);
void storePATTable(ReceiverStore store, const KTabPATMSG& reply);
bool buildCAMessage(ReceiverStore store, KTabCAProgramMSG& msg);
void storeCATable(ReceiverStore store, const KTabCAProgramStatusMSG& reply);
void buildCAMWatchdogMessage(ReceiverStore store, KTabCAMWatchdogMSG& msg);
void storeCAMWatchdogInterval(ReceiverStore store, const KTabCAMWatchdogMSG& reply);
bool buildFixedKeyMessage(ReceiverStore store, KTabFKMSG& msg);
void storeFixedKeys(ReceiverStore store, const KTabFKMSG& reply);
bool buildIPRemapMessage(ReceiverStore store, KTabIPRemapMSG& msg);
void storeIPRemapRules(ReceiverStore store, const KTabIPRemapMSG& reply);
// The 16 rules alone, for a family whose enable word means more.
void storeIPRemapEntries(ReceiverStore store, const KTabIPRemapMSG& reply);

// The settings the K62 network and RF messages carry, in commit order.
inline constexpr ReceiverParameter K62_NETWORK_GROUP[] = {
    RECEIVER_IP,         SUBNET_MASK,           DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP,
    UNICAST_STATUS_PORT, BROADCAST_STATUS_PORT, IGMP_ENABLE,
};
inline constexpr ReceiverParameter K62_RF_GROUP[] = {
    LBAND_FREQUENCY,   SYMBOL_RATE,     DVB_SIGNAL_TYPE_CONTROL,       LNB_POWER,
    BAND,              POLARITY,        HI_VOLTAGE_SWITCH,             LONG_LINE_COMPENSATION_SWITCH,
    POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY, LO_FREQUENCY, CARRIER_OVER_LO,
};

// A network message of the K62 layout or of another with the same fields: refused (false)
// when an address does not parse.
template <class NetworkMessage>
bool buildNetworkMessage(ReceiverStore store, NetworkMessage& msg) {
    const uint16_t IGMP_BIT = 0x04;
    msg = NetworkMessage{};
    // A text that is not an address would move the receiver somewhere unreachable.
    bool addresses = putAddress(msg.ReceiverIP, store.pending(RECEIVER_IP).asString()) &&
                     putAddress(msg.SubnetMask, store.pending(SUBNET_MASK).asString()) &&
                     putAddress(msg.DefaultGatewayIP, store.pending(DEFAULT_GATEWAY_IP).asString()) &&
                     putAddress(msg.UnicastStatusIP, store.pending(UNICAST_STATUS_IP).asString());
    if (!addresses) {
        return false;
    }
    put16(msg.UnicastStatusPort, static_cast<uint16_t>(store.pending(UNICAST_STATUS_PORT).asShort()));
    put16(msg.BroadcastStatusPort, static_cast<uint16_t>(store.pending(BROADCAST_STATUS_PORT).asShort()));
    put16(msg.IGMP, store.pending(IGMP_ENABLE).asFlag() ? IGMP_BIT : 0);
    return true;
}
// The RF message; bit 7 of LNBConfig only when DVB_SIGNAL_TYPE_CONTROL is 2. The frequency
// travels in tenths of a MHz, so a pending 1234.5 goes out as 12345.
void buildRFMessage(ReceiverStore store, K62RFConfigMSG& msg, uint8_t viterbiRate);
// False when the reset command word cannot be had.
bool buildResetMessage(K62ResetMSG& msg);

#endif
