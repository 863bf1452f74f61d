// KTabBase: the message layouts filled from the parameter store, and read replies stored back.

#include <cstring>
#include <string>

#include "KTabBase.h"
#include "Keycrypt.h"
#include "ReceiverSecrets.h"
#include "Tenths.h"
#include "ValueEnums.h"
#include "WireFormat.h"

namespace {

// PIDs are 13 bits wide, so the highest one, the null packet PID, equals the mask. The three bits
// above are free for flags.
const uint16_t NULL_PID = 0x1FFF;
const uint16_t PID_MASK = 0x1FFF;
const uint16_t MPE_BIT = 0x2000;  // clear: the PID is forwarded raw
// The same bit as MPE_BIT, but in the fixed key table, where it tells the odd key from the even
// one.
const uint16_t ODD_KEY_BIT = 0x2000;
// This value includes MPE_BIT, so a single set bit proves nothing; a reader must find both bits
// set.
const uint16_t FORWARD_ALL_NULLS = 0x6000;  // route 0 only
const uint16_t FORWARD_ALL = 0x8000;        // route 0 only, without null packets
const uint16_t FIRST_DESTINATION = 0x8000;
const uint8_t IGMP_BIT = 0x04;

uint16_t word(const ParameterValue& value) {
    return static_cast<uint16_t>(value.asShort());
}

// Low 16 bits of a number too large for asShort (symbol rates above 32767 ksym/s).
uint16_t low16(long value) {
    // A rate of 40000 becomes 0x9C40, and a negative number keeps its two's complement form: -1
    // becomes 0xFFFF.
    return static_cast<uint16_t>(value & 0xFFFF);
}

std::string decimal(const unsigned char* field) {
    return std::to_string(get16(field));
}

std::string hexText(const unsigned char* bytes, size_t count) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // High nibble first and two digits for each byte, so 0x0A gives "0a" and leading zeros
        // survive.
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 0x0F];
    }
    return text;
}

// The rule a display text names; "No Action" (the cleared entry) and "No Rule" are none.
uint16_t remapAction(const std::string& displayText) {
    // The match is exact, including case; a text such as "forward" gives NO_RULE.
    if (displayText == "Normal") {
        return NORMAL;
    }
    if (displayText == "Forward") {
        return FORWARD;
    }
    if (displayText == "Discard") {
        return DISCARD;
    }
    return NO_RULE;
}

}  // namespace

bool KTabBase::buildPIDMessage(KTabPIDMSG& msg) {
    bool rawFlags = hasParameter(RAW_FORWARD_FLAG);
    bool masks = hasParameter(DESTINATION_MASK);
    // The message replaces the whole table on the receiver, so a list with gaps stops the build
    // before msg is touched. The raw flags and masks are required only where the model has them.
    if (!m_lists.complete({PID, PID_DESTINATION_IP, PID_DESTINATION_PORT}) ||
        (rawFlags && !m_lists.complete({RAW_FORWARD_FLAG})) || (masks && !m_lists.complete({DESTINATION_MASK}))) {
        return false;
    }
    // Starting from zeros keeps values of an earlier build out of the fields this model does not
    // fill, such as the masks.
    msg = KTabPIDMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    for (int i = 0; i < KTAB_PID_ROUTES; ++i) {
        KTabPIDRoute& route = msg.PIDTableEntry[i];
        uint16_t pid = word(pendingEntry(PID, i));
        bool raw = rawFlags && pendingEntry(RAW_FORWARD_FLAG, i).asFlag();
        // PID 0x0100 goes out as 0x2100 for MPE and as 0x0100 when forwarded raw. The null PID
        // stays 0x1FFF without the flag.
        put16(route.PID, pid == NULL_PID || raw ? pid : static_cast<uint16_t>(pid | MPE_BIT));
        if (masks) {
            put16(route.DestinationMask, word(pendingEntry(DESTINATION_MASK, i)));
        }
    }
    for (int d = 0; d < KTAB_PID_DESTINATIONS; ++d) {
        KTabPIDDestination& destination = msg.PIDDestinations[d];
        putAddress(destination.DestinationIP, pendingEntry(PID_DESTINATION_IP, d).asString());
        put16(destination.DestinationUDP, word(pendingEntry(PID_DESTINATION_PORT, d)));
    }

    // Unset pending flags fall back to the values read back, so a receiver that forwards
    // everything keeps doing so across a write that no flag command preceded.
    if (hasParameter(FORWARD_ALL_FLAG) && getParameter(FORWARD_ALL_FLAG, PENDING).asFlag()) {
        uint16_t mode = getParameter(FORWARD_NULLS_FLAG, PENDING).asFlag() ? FORWARD_ALL_NULLS : FORWARD_ALL;
        // The word is rebuilt from the bare PID, which drops the MPE bit the loop may have set.
        // PID 0x0100 becomes 0x8100 without null packets and 0x6100 with them.
        put16(msg.PIDTableEntry[0].PID, static_cast<uint16_t>(word(pendingEntry(PID, 0)) | mode));
        const ParameterValue& streamIP = getParameter(STREAM_DESTINATION_IP, PENDING);
        // A stream address takes the place of destination 0, and route 0 is then pointed at that
        // destination alone. Without one, the entries written by the loops stand.
        if (streamIP.isSet()) {
            putAddress(msg.PIDDestinations[0].DestinationIP, streamIP.asString());
            put16(msg.PIDDestinations[0].DestinationUDP, word(getParameter(STREAM_DESTINATION_PORT, PENDING)));
            put16(msg.PIDTableEntry[0].DestinationMask, FIRST_DESTINATION);
        }
    }
    return true;
}

void KTabBase::storePIDTable(const KTabPIDMSG& reply) {
    // Both flags start at 0 because the tests at the end only ever raise them; otherwise a mode
    // that has been switched off would remain set.
    setCurrentParameter(FORWARD_ALL_FLAG, "0", 0);
    setCurrentParameter(FORWARD_NULLS_FLAG, "0", 0);
    bool rawFlags = hasParameter(RAW_FORWARD_FLAG);
    for (int i = 0; i < KTAB_PID_ROUTES; ++i) {
        const KTabPIDRoute& route = reply.PIDTableEntry[i];
        uint16_t pidWord = get16(route.PID);
        // The flag bits are stripped first: 0x2100 is stored as PID 256.
        m_lists.storeRead(PID, i, std::to_string(pidWord & PID_MASK));
        if (rawFlags) {
            // The stored flag is the inverse of the wire bit, as in buildPIDMessage: a set MPE bit
            // means not raw.
            m_lists.storeRead(RAW_FORWARD_FLAG, i, (pidWord & MPE_BIT) ? "0" : "1");
            m_lists.storeRead(DESTINATION_MASK, i, decimal(route.DestinationMask));
        }
    }
    for (int d = 0; d < KTAB_PID_DESTINATIONS; ++d) {
        const KTabPIDDestination& destination = reply.PIDDestinations[d];
        m_lists.storeRead(PID_DESTINATION_IP, d, addressText(destination.DestinationIP));
        m_lists.storeRead(PID_DESTINATION_PORT, d, decimal(destination.DestinationUDP));
    }

    if (!hasParameter(FORWARD_ALL_FLAG)) {
        return;
    }
    uint16_t firstWord = get16(reply.PIDTableEntry[0].PID);
    // Comparing with the full value matters, since an ordinary MPE route such as 0x2100 has one of
    // the two bits. 0x6100 sets both flags, while 0x8100 passes only the next test and leaves the
    // nulls flag at 0.
    if ((firstWord & FORWARD_ALL_NULLS) == FORWARD_ALL_NULLS) {
        setCurrentParameter(FORWARD_ALL_FLAG, "1", 0);
        setCurrentParameter(FORWARD_NULLS_FLAG, "1", 0);
    }
    if (firstWord & FORWARD_ALL) {
        setCurrentParameter(FORWARD_ALL_FLAG, "1", 0);
    }
    // Destination 0 doubles as the stream address, the counterpart of the override in
    // buildPIDMessage. When the flag is not set, the stream parameters are left alone.
    if (getParameter(FORWARD_ALL_FLAG, PENDING).asFlag()) {
        const KTabPIDDestination& stream = reply.PIDDestinations[0];
        setCurrentParameter(STREAM_DESTINATION_IP, addressText(stream.DestinationIP), 0);
        setCurrentParameter(STREAM_DESTINATION_PORT, decimal(stream.DestinationUDP), 0);
    }
}

bool KTabBase::buildPATMessage(KTabPATMSG& msg) {
    // Program numbers and PMT PIDs form pairs by index, so both lists must be complete before the
    // table can be written.
    if (!m_lists.complete({PROGRAM_NUMBER, PMT_PID})) {
        return false;
    }
    msg = KTabPATMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    for (int i = 0; i < KTAB_PAT_ENTRIES; ++i) {
        put16(msg.PATTableEntry[i].ProgramNumber, word(pendingEntry(PROGRAM_NUMBER, i)));
        put16(msg.PATTableEntry[i].PMTPID, word(pendingEntry(PMT_PID, i)));
    }
    return true;
}

void KTabBase::storePATTable(const KTabPATMSG& reply) {
    for (int i = 0; i < KTAB_PAT_ENTRIES; ++i) {
        m_lists.storeRead(PROGRAM_NUMBER, i, decimal(reply.PATTableEntry[i].ProgramNumber));
        m_lists.storeRead(PMT_PID, i, decimal(reply.PATTableEntry[i].PMTPID));
    }
}

bool KTabBase::buildCAMessage(KTabCAProgramMSG& msg) {
    // Only the program numbers are needed here; the status of each program comes from the receiver
    // and is stored by storeCATable.
    if (!m_lists.complete({CA_PROGRAM_NUMBER})) {
        return false;
    }
    msg = KTabCAProgramMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    for (int i = 0; i < KTAB_CA_PROGRAMS; ++i) {
        put16(msg.ProgramList[i], word(pendingEntry(CA_PROGRAM_NUMBER, i)));
    }
    return true;
}

void KTabBase::storeCATable(const KTabCAProgramStatusMSG& reply) {
    for (int i = 0; i < KTAB_CA_PROGRAMS; ++i) {
        m_lists.storeRead(CA_PROGRAM_NUMBER, i, decimal(reply.ProgramList[i]));
        // The reply has a layout of its own, with a second list that the write message lacks;
        // entry i of both lists belongs to the same program.
        m_lists.storeRead(CA_PROGRAM_STATUS, i, decimal(reply.ProgramStatus[i]));
    }
}

// This message holds a single value and no list, so there is no completeness to test and no result
// to return.
void KTabBase::buildCAMWatchdogMessage(KTabCAMWatchdogMSG& msg) {
    msg = KTabCAMWatchdogMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    put16(msg.CAMwatchdogInterval, word(getParameter(CAM_WATCHDOG_INTERVAL, PENDING)));
}

void KTabBase::storeCAMWatchdogInterval(const KTabCAMWatchdogMSG& reply) {
    setCurrentParameter(CAM_WATCHDOG_INTERVAL, decimal(reply.CAMwatchdogInterval), 0);
}

bool KTabBase::buildFixedKeyMessage(KTabFKMSG& msg) {
    // All three columns are needed, because an entry is a PID, its odd or even sign and the key
    // itself.
    if (!m_lists.complete({FIXED_KEY_PID, FIXED_KEY_SIGN, FIXED_KEY})) {
        return false;
    }
    msg = KTabFKMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    for (int i = 0; i < KTAB_FIXED_KEYS; ++i) {
        KTabFKEntry& entry = msg.FK[i];
        uint16_t pid = word(pendingEntry(FIXED_KEY_PID, i));
        // PID 0x0100 becomes 0x2100 for the odd key and stays 0x0100 for the even one, so one PID
        // can fill two entries.
        put16(entry.PID, pendingEntry(FIXED_KEY_SIGN, i).asFlag() ? static_cast<uint16_t>(pid | ODD_KEY_BIT) : pid);
        // A key text that is not 16 hex digits goes out as zero bytes.
        parseHexBytes(pendingEntry(FIXED_KEY, i).asString(), entry.key, sizeof entry.key);
    }
    // The cipher works on 16-bit words in memory order; the copy keeps them aligned.
    uint16_t words[sizeof(msg.FK) / 2];
    memcpy(words, msg.FK, sizeof words);
    // On failure msg still holds the keys as they were before encryption, so a caller must not
    // send it after false.
    if (!encryptCSAkeys(words, KTAB_FIXED_KEYS)) {
        return false;
    }
    memcpy(msg.FK, words, sizeof words);
    return true;
}

void KTabBase::storeFixedKeys(const KTabFKMSG& reply) {
    for (int i = 0; i < KTAB_FIXED_KEYS; ++i) {
        const KTabFKEntry& entry = reply.FK[i];
        uint16_t pidWord = get16(entry.PID);
        // The word is taken apart the way buildFixedKeyMessage put it together: the low 13 bits
        // are the PID and bit 13 is the sign.
        m_lists.storeRead(FIXED_KEY_PID, i, std::to_string(pidWord & PID_MASK));
        m_lists.storeRead(FIXED_KEY_SIGN, i, (pidWord & ODD_KEY_BIT) ? "1" : "0");
        m_lists.storeRead(FIXED_KEY, i, hexText(entry.key, sizeof entry.key));
    }
}

bool KTabBase::buildIPRemapMessage(KTabIPRemapMSG& msg) {
    // A rule is spread over five lists at the same index, and a gap in one of them would leave a
    // half-defined rule, so nothing is built then.
    if (!m_lists.complete({ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION})) {
        return false;
    }
    msg = KTabIPRemapMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    // One switch for the whole table, taken from a plain parameter; the rules below are sent
    // whatever its value.
    put16(msg.enable, word(getParameter(IP_REMAP_ENABLE, PENDING)));
    for (int i = 0; i < KTAB_IP_REMAP_RULES; ++i) {
        KTabIPRemapRule& rule = msg.remapping_rule[i];
        put16(rule.action, remapAction(pendingEntry(IP_REMAP_ACTION, i).asString()));
        put16(rule.ttl, word(pendingEntry(IP_REMAP_TTL, i)));
        putAddress(rule.originalIP, pendingEntry(ORIGINAL_IP, i).asString());
        putAddress(rule.newIP, pendingEntry(NEW_IP, i).asString());
        putAddress(rule.mask, pendingEntry(IP_REMAP_MASK, i).asString());
    }
    return true;
}

void KTabBase::storeIPRemapRules(const KTabIPRemapMSG& reply) {
    setCurrentParameter(IP_REMAP_ENABLE, decimal(reply.enable), 0);
    for (int i = 0; i < KTAB_IP_REMAP_RULES; ++i) {
        const KTabIPRemapRule& rule = reply.remapping_rule[i];
        m_lists.storeRead(ORIGINAL_IP, i, addressText(rule.originalIP));
        m_lists.storeRead(NEW_IP, i, addressText(rule.newIP));
        m_lists.storeRead(IP_REMAP_MASK, i, addressText(rule.mask));
        m_lists.storeRead(IP_REMAP_TTL, i, decimal(rule.ttl));
        m_lists.storeRead(IP_REMAP_ACTION, i, decimal(rule.action));
    }
}

bool KTabBase::buildNetworkMessage(K62NetConfigMSG& msg) {
    // The message is cleared first and filled field by field, so after false it may hold some of
    // the addresses.
    msg = K62NetConfigMSG{};
    // A text that is not an address would move the receiver somewhere unreachable.
    bool addresses = putAddress(msg.ReceiverIP, getParameter(RECEIVER_IP, PENDING).asString()) &&
                     putAddress(msg.SubnetMask, getParameter(SUBNET_MASK, PENDING).asString()) &&
                     putAddress(msg.DefaultGatewayIP, getParameter(DEFAULT_GATEWAY_IP, PENDING).asString()) &&
                     putAddress(msg.UnicastStatusIP, getParameter(UNICAST_STATUS_IP, PENDING).asString());
    // The chain above stops at the first text that does not parse; the ports and the IGMP word are
    // filled only once all four addresses are valid.
    if (!addresses) {
        return false;
    }
    put16(msg.UnicastStatusPort, word(getParameter(UNICAST_STATUS_PORT, PENDING)));
    put16(msg.BroadcastStatusPort, word(getParameter(BROADCAST_STATUS_PORT, PENDING)));
    put16(msg.IGMP, getParameter(IGMP_ENABLE, PENDING).asFlag() ? IGMP_BIT : 0);
    return true;
}

// The values are read without a check for missing ones; applyRFSettings makes sure the group is
// known before it calls the build.
void KTabBase::buildRFMessage(K62RFConfigMSG& msg, uint8_t viterbiRate) {
    // Shifted in from the top bit down: tone frequency first, LNB power last.
    static const ReceiverParameter LNB_SWITCHES[] = {
        BAND_SWITCHING_TONE_FREQUENCY,
        POLARITY_SWITCHING_VOLTAGE,
        LONG_LINE_COMPENSATION_SWITCH,
        HI_VOLTAGE_SWITCH,
        BAND,
        POLARITY,
        LNB_POWER,
    };
    msg = K62RFConfigMSG{};
    put16(msg.SymbolRate, low16(getParameter(SYMBOL_RATE, PENDING).asLong()));
    put16(msg.Frequency, low16(nearestTenths(getParameter(LBAND_FREQUENCY, PENDING))));
    // The signal type enters first and is pushed up by the seven switches that follow, so it ends
    // in bit 7, where K62StatusDecoder looks for it.
    uint8_t lnb = getParameter(DVB_SIGNAL_TYPE_CONTROL, PENDING).asShort() == DVBS2 ? 1 : 0;
    for (ReceiverParameter p : LNB_SWITCHES) {
        // Doubling shifts the byte left by one, which needs each switch value to be 0 or 1. DVB-S2
        // with only POLARITY and LNB_POWER set gives 10000011, or 0x83. Reordering LNB_SWITCHES
        // would change the meaning of every bit.
        lnb = static_cast<uint8_t>(lnb * 2 + getParameter(p, PENDING).asShort());
    }
    msg.LNBConfig = lnb;
    msg.ViterbiRate = viterbiRate;
    long lo = getParameter(LO_FREQUENCY, PENDING).asLong();
    // The sign tells on which side of the oscillator the carrier lies: 10600 with the carrier
    // below goes out as -10600, which is 0xD698 on the wire.
    put16(msg.LocalOscFrequency, low16(getParameter(CARRIER_OVER_LO, PENDING).asFlag() ? lo : -lo));
}

bool KTabBase::buildResetMessage(K62ResetMSG& msg) {
    msg = K62ResetMSG{};
    // The word comes from ReceiverSecrets, and its result is passed on; after false the message is
    // not ready to be sent.
    return ReceiverSecrets::resetWord(msg.Message);
}
