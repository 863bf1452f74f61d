/*
 * Translates between a receiver's parameter store and the byte layouts of the table protocol, in
 * both directions. The list builders check that their lists are complete, zero the message, set
 * the write opcode and copy pending entries into it; the matching store functions turn a read
 * reply back into text, entry by entry. Every builder leaves Random and Signature zero.
 * ReceiverStore is passed by value yet written through, so it acts as a handle to the caller's
 * data rather than a snapshot.
 */
#include "KTabTableMessages.h"

#include <cstring>
#include <string>

#include "DvbS2Tuning.h"
#include "Keycrypt.h"
#include "ReceiverSecrets.h"
#include "Tenths.h"
#include "TransportStreamPid.h"
#include "ValueEnums.h"
#include "ValueNames.h"
#include "WireFormat.h"

namespace {

const uint16_t MPE_BIT = 0x2000;  // clear: the PID is forwarded raw
// Same value as MPE_BIT but used in the PID words of the fixed-key table, where it tells the odd
// key from the even one.
const uint16_t ODD_KEY_BIT = 0x2000;
const uint16_t FORWARD_ALL_NULLS = 0x6000;  // route 0 only
const uint16_t FORWARD_ALL = 0x8000;        // route 0 only, without null packets
// Destination mask with the top bit set, which selects PIDDestinations[0].
const uint16_t FIRST_DESTINATION = 0x8000;

// The cast keeps the low 16 bits, so a negative number travels in two's complement.
uint16_t word(const ParameterValue& value) {
    return static_cast<uint16_t>(value.asShort());
}

// Low 16 bits of a number too large for asShort (symbol rates above 32767 ksym/s).
uint16_t low16(long value) {
    // 45000 goes out as 0xAFC8; a negative value keeps its two's complement form, so -10750
    // becomes 0xD602.
    return static_cast<uint16_t>(value & 0xFFFF);
}

// Big-endian field to decimal text: the bytes 01 2C give "300".
std::string decimal(const unsigned char* field) {
    return std::to_string(get16(field));
}

// Two lowercase digits per byte with the high nibble first, so leading zeros survive and an 8-byte
// key gives the 16 digits that parseHexBytes expects on the way back.
std::string hexText(const unsigned char* bytes, size_t count) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace

// Builds the whole table from pending entries, since a write replaces all routes and destinations
// at once. A model without RAW_FORWARD_FLAG or DESTINATION_MASK is still served: those lists are
// demanded only when the store has them, and without a mask list the mask bytes stay zero.
bool buildPIDMessage(ReceiverStore store, KTabPIDMSG& msg) {
    bool rawFlags = store.has(RAW_FORWARD_FLAG);
    bool masks = store.has(DESTINATION_MASK);
    if (!store.listsComplete({PID, PID_DESTINATION_IP, PID_DESTINATION_PORT}) ||
        (rawFlags && !store.listsComplete({RAW_FORWARD_FLAG})) || (masks && !store.listsComplete({DESTINATION_MASK}))) {
        return false;
    }
    msg = KTabPIDMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    for (int i = 0; i < KTAB_PID_ROUTES; ++i) {
        KTabPIDRoute& route = msg.PIDTableEntry[i];
        uint16_t pid = word(store.pendingEntry(PID, i));
        bool raw = rawFlags && store.pendingEntry(RAW_FORWARD_FLAG, i).asFlag();
        // PID 256 goes out as 0x2100, or as 0x0100 when its raw flag is set. The null PID never
        // gets the bit, whatever its flag says.
        put16(route.PID, pid == NULL_PID || raw ? pid : static_cast<uint16_t>(pid | MPE_BIT));
        if (masks) {
            put16(route.DestinationMask, word(store.pendingEntry(DESTINATION_MASK, i)));
        }
    }
    for (int d = 0; d < KTAB_PID_DESTINATIONS; ++d) {
        KTabPIDDestination& destination = msg.PIDDestinations[d];
        putAddress(destination.DestinationIP, store.pendingEntry(PID_DESTINATION_IP, d).asString());
        put16(destination.DestinationUDP, word(store.pendingEntry(PID_DESTINATION_PORT, d)));
    }

    // Unset pending flags fall back to the values read back, so a receiver that forwards
    // everything keeps doing so across a write that no flag command preceded.
    if (store.has(FORWARD_ALL_FLAG) && store.pending(FORWARD_ALL_FLAG).asFlag()) {
        uint16_t mode = store.pending(FORWARD_NULLS_FLAG).asFlag() ? FORWARD_ALL_NULLS : FORWARD_ALL;
        // Rewrites route 0 from the plain PID, discarding the word the loop put there. For PID 256
        // the result is 0x6100 with null packets or 0x8100 without; the second form has MPE_BIT
        // clear. This must therefore come after the route loop.
        put16(msg.PIDTableEntry[0].PID, static_cast<uint16_t>(word(store.pendingEntry(PID, 0)) | mode));
        const ParameterValue& streamIP = store.pending(STREAM_DESTINATION_IP);
        // With a stream address set, destination 0 and the mask of route 0 are overwritten, so the
        // list entries there do not reach the receiver. Without one, the values from the lists
        // stand.
        if (streamIP.isSet()) {
            putAddress(msg.PIDDestinations[0].DestinationIP, streamIP.asString());
            put16(msg.PIDDestinations[0].DestinationUDP, word(store.pending(STREAM_DESTINATION_PORT)));
            put16(msg.PIDTableEntry[0].DestinationMask, FIRST_DESTINATION);
        }
    }
    return true;
}

// Splits each route word into PID and flags, then derives the forward-all state from route 0
// alone. A word of 0x2100 is stored as PID 256 with raw flag 0.
void storePIDTable(ReceiverStore store, const KTabPIDMSG& reply) {
    // Both flags start from 0 because the code below only raises them; otherwise a receiver that
    // has stopped forwarding everything would still be shown as doing so.
    store.setCurrent(FORWARD_ALL_FLAG, "0");
    store.setCurrent(FORWARD_NULLS_FLAG, "0");
    bool rawFlags = store.has(RAW_FORWARD_FLAG);
    for (int i = 0; i < KTAB_PID_ROUTES; ++i) {
        const KTabPIDRoute& route = reply.PIDTableEntry[i];
        uint16_t pidWord = get16(route.PID);
        store.storeEntry(PID, i, std::to_string(pidWord & PID_MASK));
        if (rawFlags) {
            store.storeEntry(RAW_FORWARD_FLAG, i, (pidWord & MPE_BIT) ? "0" : "1");
            store.storeEntry(DESTINATION_MASK, i, decimal(route.DestinationMask));
        }
    }
    for (int d = 0; d < KTAB_PID_DESTINATIONS; ++d) {
        const KTabPIDDestination& destination = reply.PIDDestinations[d];
        store.storeEntry(PID_DESTINATION_IP, d, addressText(destination.DestinationIP));
        store.storeEntry(PID_DESTINATION_PORT, d, decimal(destination.DestinationUDP));
    }

    if (!store.has(FORWARD_ALL_FLAG)) {
        return;
    }
    uint16_t firstWord = get16(reply.PIDTableEntry[0].PID);
    // Both bits must be set. The mask contains MPE_BIT, so testing for any overlap would take an
    // ordinary route such as 0x2100 for forward-all.
    if ((firstWord & FORWARD_ALL_NULLS) == FORWARD_ALL_NULLS) {
        store.setCurrent(FORWARD_ALL_FLAG, "1");
        store.setCurrent(FORWARD_NULLS_FLAG, "1");
    }
    // This mode leaves FORWARD_NULLS_FLAG at 0, the only difference from the case above once
    // stored.
    if (firstWord & FORWARD_ALL) {
        store.setCurrent(FORWARD_ALL_FLAG, "1");
    }
    // Reads the pending flag, which falls back to the value just stored when nobody has set it.
    // Hence this step has to follow the two tests above. Destination 0 doubles as the stream
    // destination, mirroring buildPIDMessage.
    if (store.pending(FORWARD_ALL_FLAG).asFlag()) {
        const KTabPIDDestination& stream = reply.PIDDestinations[0];
        store.setCurrent(STREAM_DESTINATION_IP, addressText(stream.DestinationIP));
        store.setCurrent(STREAM_DESTINATION_PORT, decimal(stream.DestinationUDP));
    }
}

// An incomplete list is refused before msg is touched, so a partly known table cannot overwrite
// the receiver's entries with zeros.
bool buildPATMessage(ReceiverStore store, KTabPATMSG& msg) {
    if (!store.listsComplete({PROGRAM_NUMBER, PMT_PID})) {
        return false;
    }
    msg = KTabPATMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    for (int i = 0; i < KTAB_PAT_ENTRIES; ++i) {
        put16(msg.PATTableEntry[i].ProgramNumber, word(store.pendingEntry(PROGRAM_NUMBER, i)));
        put16(msg.PATTableEntry[i].PMTPID, word(store.pendingEntry(PMT_PID, i)));
    }
    return true;
}

void storePATTable(ReceiverStore store, const KTabPATMSG& reply) {
    for (int i = 0; i < KTAB_PAT_ENTRIES; ++i) {
        store.storeEntry(PROGRAM_NUMBER, i, decimal(reply.PATTableEntry[i].ProgramNumber));
        store.storeEntry(PMT_PID, i, decimal(reply.PATTableEntry[i].PMTPID));
    }
}

bool buildCAMessage(ReceiverStore store, KTabCAProgramMSG& msg) {
    if (!store.listsComplete({CA_PROGRAM_NUMBER})) {
        return false;
    }
    msg = KTabCAProgramMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    for (int i = 0; i < KTAB_CA_PROGRAMS; ++i) {
        put16(msg.ProgramList[i], word(store.pendingEntry(CA_PROGRAM_NUMBER, i)));
    }
    return true;
}

// The reply carries a status word for each program beside the list itself, so one read refreshes
// both; the status list is not part of what buildCAMessage sends.
void storeCATable(ReceiverStore store, const KTabCAProgramStatusMSG& reply) {
    for (int i = 0; i < KTAB_CA_PROGRAMS; ++i) {
        store.storeEntry(CA_PROGRAM_NUMBER, i, decimal(reply.ProgramList[i]));
        store.storeEntry(CA_PROGRAM_STATUS, i, decimal(reply.ProgramStatus[i]));
    }
}

// A single setting has no list to be incomplete, so this builder cannot fail and returns nothing.
void buildCAMWatchdogMessage(ReceiverStore store, KTabCAMWatchdogMSG& msg) {
    msg = KTabCAMWatchdogMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    put16(msg.CAMwatchdogInterval, word(store.pending(CAM_WATCHDOG_INTERVAL)));
}

void storeCAMWatchdogInterval(ReceiverStore store, const KTabCAMWatchdogMSG& reply) {
    store.setCurrent(CAM_WATCHDOG_INTERVAL, decimal(reply.CAMwatchdogInterval));
}

// Fills all 64 entries, then enciphers the whole FK block in one pass. PID 257 with its sign flag
// set becomes 0x2101.
bool buildFixedKeyMessage(ReceiverStore store, KTabFKMSG& msg) {
    if (!store.listsComplete({FIXED_KEY_PID, FIXED_KEY_SIGN, FIXED_KEY})) {
        return false;
    }
    msg = KTabFKMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    for (int i = 0; i < KTAB_FIXED_KEYS; ++i) {
        KTabFKEntry& entry = msg.FK[i];
        uint16_t pid = word(store.pendingEntry(FIXED_KEY_PID, i));
        put16(entry.PID, store.pendingEntry(FIXED_KEY_SIGN, i).asFlag() ? static_cast<uint16_t>(pid | ODD_KEY_BIT) : pid);
        // A key text that is not 16 hex digits goes out as zero bytes.
        parseHexBytes(store.pendingEntry(FIXED_KEY, i).asString(), entry.key, sizeof entry.key);
    }
    // The cipher works on 16-bit words in memory order; the copy keeps them aligned.
    uint16_t words[sizeof(msg.FK) / 2];
    memcpy(words, msg.FK, sizeof words);
    // On failure msg already holds the filled entries with their keys not enciphered, so the
    // return value alone decides whether it may be sent.
    if (!encryptCSAkeys(words, KTAB_FIXED_KEYS)) {
        return false;
    }
    memcpy(msg.FK, words, sizeof words);
    return true;
}

void storeFixedKeys(ReceiverStore store, const KTabFKMSG& reply) {
    for (int i = 0; i < KTAB_FIXED_KEYS; ++i) {
        const KTabFKEntry& entry = reply.FK[i];
        uint16_t pidWord = get16(entry.PID);
        // PID and sign share one word: 0x2101 is stored as PID 257 with sign 1.
        store.storeEntry(FIXED_KEY_PID, i, std::to_string(pidWord & PID_MASK));
        store.storeEntry(FIXED_KEY_SIGN, i, (pidWord & ODD_KEY_BIT) ? "1" : "0");
        store.storeEntry(FIXED_KEY, i, hexText(entry.key, sizeof entry.key));
    }
}

// The enable word travels with all 16 rules, so switching remapping on or off also needs the five
// rule lists complete.
bool buildIPRemapMessage(ReceiverStore store, KTabIPRemapMSG& msg) {
    if (!store.listsComplete({ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION})) {
        return false;
    }
    msg = KTabIPRemapMSG{};
    put16(msg.Opcode, TABLE_OP_WRITE);
    put16(msg.enable, word(store.pending(IP_REMAP_ENABLE)));
    for (int i = 0; i < KTAB_IP_REMAP_RULES; ++i) {
        KTabIPRemapRule& rule = msg.remapping_rule[i];
        // The action is kept as text in the store and converted to its wire number here.
        put16(rule.action, remapActionNumber(store.pendingEntry(IP_REMAP_ACTION, i).asString()));
        put16(rule.ttl, word(store.pendingEntry(IP_REMAP_TTL, i)));
        putAddress(rule.originalIP, store.pendingEntry(ORIGINAL_IP, i).asString());
        putAddress(rule.newIP, store.pendingEntry(NEW_IP, i).asString());
        putAddress(rule.mask, store.pendingEntry(IP_REMAP_MASK, i).asString());
    }
    return true;
}

void storeIPRemapRules(ReceiverStore store, const KTabIPRemapMSG& reply) {
    store.setCurrent(IP_REMAP_ENABLE, decimal(reply.enable));
    storeIPRemapEntries(store, reply);
}

void storeIPRemapEntries(ReceiverStore store, const KTabIPRemapMSG& reply) {
    for (int i = 0; i < KTAB_IP_REMAP_RULES; ++i) {
        const KTabIPRemapRule& rule = reply.remapping_rule[i];
        store.storeEntry(ORIGINAL_IP, i, addressText(rule.originalIP));
        store.storeEntry(NEW_IP, i, addressText(rule.newIP));
        store.storeEntry(IP_REMAP_MASK, i, addressText(rule.mask));
        store.storeEntry(IP_REMAP_TTL, i, decimal(rule.ttl));
        store.storeEntry(IP_REMAP_ACTION, i, decimal(rule.action));
    }
}

// Every field comes from a pending setting except viterbiRate, which the caller supplies. This
// message has no opcode and no list check.
void buildRFMessage(ReceiverStore store, K62RFConfigMSG& msg, uint8_t viterbiRate) {
    msg = K62RFConfigMSG{};
    put16(msg.SymbolRate, low16(store.pending(SYMBOL_RATE).asLong()));
    // The frequency is scaled to tenths before it is cut to 16 bits, so the field holds at most
    // 6553.5 MHz.
    put16(msg.Frequency, low16(nearestTenths(store.pending(LBAND_FREQUENCY))));
    msg.LNBConfig = lnbConfigBits(store, store.pending(DVB_SIGNAL_TYPE_CONTROL).asShort() == DVBS2 ? 1 : 0);
    msg.ViterbiRate = viterbiRate;
    long lo = store.pending(LO_FREQUENCY).asLong();
    // The sign of the oscillator frequency carries CARRIER_OVER_LO: 10750 is sent as 10750 when
    // the flag is set and as -10750, or 0xD602, when it is clear.
    put16(msg.LocalOscFrequency, low16(store.pending(CARRIER_OVER_LO).asFlag() ? lo : -lo));
}

bool buildResetMessage(K62ResetMSG& msg) {
    msg = K62ResetMSG{};
    return ReceiverSecrets::resetWord(msg.Message);
}
