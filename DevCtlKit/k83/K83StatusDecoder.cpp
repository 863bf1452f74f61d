/*
 * Decodes one status value per call straight from the raw reply, keeping no state apart from the
 * clock. The offset and width of each field come from the message struct, and Reply compares them
 * with the received length before a value is read. Most parameters have a case of their own in
 * decode, while the packet counters share a lookup table reached through the default case.
 */
#include "K83StatusDecoder.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "K83Messages.h"
#include "SignalQuality.h"
#include "StatusPacketView.h"
#include "ValueEnums.h"
#include "timestamp.h"

namespace {

using Msg = K83M39StatusMsg;

// Place and size of a message member, which is what Reply::has needs to tell whether all of its
// bytes arrived.
struct Field {
    size_t offset;
    size_t width;
};

// Taking both numbers from the struct keeps the constants below in step with its layout.
#define K83_STATUS_FIELD(name) Field{offsetof(Msg, name), sizeof(Msg::name)}
const Field LOCKED = K83_STATUS_FIELD(Locked);
const Field FREQUENCY_OFFSET_FIELD = K83_STATUS_FIELD(FrequencyOffset);
const Field FOUND_SYMBOL_RATE = K83_STATUS_FIELD(FoundSymbolRate);
const Field STANDARD = K83_STATUS_FIELD(Standard);
const Field PUNCTURE_RATE = K83_STATUS_FIELD(PunctureRate);
const Field MOD_CODE = K83_STATUS_FIELD(ModCode);
const Field MODULATION_FIELD = K83_STATUS_FIELD(Modulation);
const Field PILOTS = K83_STATUS_FIELD(Pilots);
const Field FRAME_LENGTH_FIELD = K83_STATUS_FIELD(FrameLength);
const Field SPECTRUM = K83_STATUS_FIELD(Spectrum);
const Field SIGNAL_LEVEL = K83_STATUS_FIELD(SignalLevel);
const Field CN_RATIO = K83_STATUS_FIELD(CNratio);
const Field VITERBI_BER = K83_STATUS_FIELD(Viterbi_BER);
const Field LDPC_BER_FIELD = K83_STATUS_FIELD(LDPC_BER);
const Field CARD_STATUS = K83_STATUS_FIELD(CardStatus);
const Field MMI_FLAG_FIELD = K83_STATUS_FIELD(MMIFlag);
const Field CAM_TYPE_FIELD = K83_STATUS_FIELD(CAMType);
const Field LNB_VOLTAGE = K83_STATUS_FIELD(LNBvoltage);
#undef K83_STATUS_FIELD

// A counter is added by adding a row here, as decode sends every parameter without its own case to
// counterText.
const struct {
    ReceiverParameter parameter;
    size_t offset;
} COUNTERS[] = {
    {TOTAL_DVB_PACKETS_ACCEPTED, offsetof(Msg, TotalDVBPacketsAccepted)},
    {TOTAL_UNCORRECTABLE_TS_PACKETS, offsetof(Msg, TotalUncorrectableTSPackets)},
    {TOTAL_MPE_PACKETS, offsetof(Msg, TotalMPEPackets)},
    {TOTAL_ETHERNET_PACKETS_OUT, offsetof(Msg, TotalEthernetPacketsSent)},
    {TOTAL_ETHERNET_PACKETS_IN, offsetof(Msg, TotalEthernetPacketsRecv)},
    {TOTAL_ETHERNET_RECEIVE_ERRORS, offsetof(Msg, TotalEthernetPacketsBadRx)},
};
// One width serves all rows of COUNTERS, so every counter in the message has to be as wide as
// TotalMPEPackets.
const size_t COUNTER_WIDTH = sizeof(Msg::TotalMPEPackets);

// The receiver reports this LDPC count when it has no estimate.
const int32_t LDPC_NOT_AVAILABLE = 10000000;
const unsigned CAM_TYPE_SECOND = 0x80;
const unsigned MMI_FLAG_BIT = 0x80;

// The received part of a reply: each reader is asked only after has() said the field arrived.
class Reply {
public:
    Reply(const unsigned char* packet, size_t received) : m_view(packet, received), m_received(received) {}

    bool has(const Field& field) const { return field.offset + field.width <= m_received; }
    unsigned byteAt(const Field& field) const { return m_view.byteAt(field.offset); }
    uint16_t word(const Field& field) const { return m_view.word(field.offset); }
    int16_t signedWord(const Field& field) const { return m_view.signedWord(field.offset); }
    // Two words, the first most significant, taken as signed.
    int32_t errorCount(const Field& field) const {
        // The words 0x0001 and 0x86A0 give 65536 + 34464 = 100000. Joining them as unsigned keeps
        // the shift clear of the sign bit; the cast to signed comes last.
        return static_cast<int32_t>((static_cast<uint32_t>(word(field)) << 16) | m_view.word(field.offset + 2));
    }
    const StatusPacketView& view() const { return m_view; }

private:
    StatusPacketView m_view;
    size_t m_received;
};

std::string format(const char* pattern, double value) {
    char text[64];
    snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string flagText(bool flag) {
    return flag ? "1" : "0";
}

std::string nonZeroFlag(const Reply& reply, const Field& field) {
    return reply.has(field) ? flagText(reply.word(field) != 0) : "";
}

std::string carrierFrequencyText(const Reply& reply, float lbandFrequency) {
    if (!reply.has(FREQUENCY_OFFSET_FIELD)) {
        return "";
    }
    int offset = reply.signedWord(FREQUENCY_OFFSET_FIELD);
    char text[64];
    // Only a positive offset needs the plus sign written into the pattern: 120 gives "(+120 kHz)",
    // 0 gives "(0 kHz)" and -120 brings its own minus.
    snprintf(text, sizeof text, offset > 0 ? "%.1f MHz (+%d kHz)" : "%.1f MHz (%d kHz)",
             static_cast<double>(lbandFrequency), offset);
    return text;
}

// The signal strength from the lock word and the level; a reply that lacks a field it needs gives "".
std::string signalText(const Reply& reply, std::string (*rule)(bool locked, int level)) {
    if (!reply.has(LOCKED)) {
        return "";
    }
    bool locked = reply.word(LOCKED) != 0;
    // The level is needed only under lock. Without lock, a reply that ends before the level still
    // gives a result, and the rule gets 0 in its place.
    if (locked && !reply.has(SIGNAL_LEVEL)) {
        return "";
    }
    return rule(locked, locked ? reply.signedWord(SIGNAL_LEVEL) : 0);
}

std::string dataLockText(const Reply& reply) {
    if (!reply.has(LOCKED) || !reply.has(STANDARD)) {
        return "";
    }
    unsigned locked = reply.word(LOCKED);
    // A DVB-S2 demodulator reports 1 while it has the carrier and 2 once the frames come.
    return flagText(reply.word(STANDARD) != 0 ? locked > 1 : locked != 0);
}

std::string counterText(const Reply& reply, ReceiverParameter p) {
    for (const auto& counter : COUNTERS) {
        if (counter.parameter == p) {
            return reply.has({counter.offset, COUNTER_WIDTH}) ? std::to_string(reply.view().counterOfWords(counter.offset))
                                                              : "";
        }
    }
    // A parameter without a row in COUNTERS ends here, so decode answers "" for anything it does
    // not know.
    return "";
}

}  // namespace

// The lambda calls timestamp() anew for each decode of STATUS_TIMESTAMP, so the text is not fixed
// at construction.
K83StatusDecoder::K83StatusDecoder() : m_clock([] { return timestamp(); }) {}

K83StatusDecoder::K83StatusDecoder(std::function<std::string()> clock) : m_clock(std::move(clock)) {}

// A null packet gives "" for every parameter, the timestamp included. With a packet present, the
// timestamp and the fallback do not depend on its length, while each field is checked on its own,
// so a short reply still yields the values it holds.
std::string K83StatusDecoder::decode(ReceiverParameter p, const unsigned char* packet, size_t received,
                                     float lbandFrequency) const {
    if (packet == nullptr) {
        return "";
    }
    Reply reply(packet, received);
    switch (p) {
    case STATUS_TIMESTAMP:
        // Calling an empty std::function would throw, so a decoder built with one gives ""
        // instead.
        return m_clock ? m_clock() : "";
    case CARRIER_FREQUENCY:
        return carrierFrequencyText(reply, lbandFrequency);
    case DVB_SIGNAL_TYPE:
        return reply.has(STANDARD) ? std::to_string(reply.word(STANDARD)) : "";
    case MODULATION: {
        // A missing field becomes -1, which fails the same range test as a value outside 0 to 3,
        // so both end as "".
        int modulation = reply.has(MODULATION_FIELD) ? reply.signedWord(MODULATION_FIELD) : -1;
        return modulation >= 0 && modulation <= 3 ? std::to_string(modulation) : "";
    }
    case VITERBI_RATE:
        return reply.has(PUNCTURE_RATE) ? std::to_string(dvbsCodeRate(reply.signedWord(PUNCTURE_RATE))) : "";
    case MODCOD: {
        if (!reply.has(MOD_CODE)) {
            return "";
        }
        int code = reply.signedWord(MOD_CODE);
        // A code outside the known range is reported as MODCOD_UNKNOWN, which keeps it apart from
        // the "" of a field that did not arrive.
        return std::to_string(code >= QUARTER_QPSK && code <= NINE_TENTHS_32APSK ? code : MODCOD_UNKNOWN);
    }
    case SIGNAL_STRENGTH_AS_DBM:
        return signalText(reply, signalDbmText);
    case SIGNAL_STRENGTH_AS_PERCENTAGE:
        return signalText(reply, signalPercentageText);
    case SIGNAL_LOCK:
        return nonZeroFlag(reply, LOCKED);
    case DATA_LOCK:
        return dataLockText(reply);
    case LNB_FAULT:
        // Only the sign of the voltage word matters here: a negative value is the fault.
        return reply.has(LNB_VOLTAGE) ? flagText(reply.signedWord(LNB_VOLTAGE) < 0) : "";
    case VBER:
        // The count is in units of 1e-9, so 25000 is printed as "2.50e-05".
        return reply.has(VITERBI_BER) ? format("%.2e", static_cast<float>(reply.errorCount(VITERBI_BER)) / 1e9f) : "";
    case LDPC_BER: {
        if (!reply.has(LDPC_BER_FIELD)) {
            return "";
        }
        int32_t count = reply.errorCount(LDPC_BER_FIELD);
        // The marker value is compared as an integer before the division, as it would otherwise be
        // printed like a real figure. Other counts are quarters: 10 gives "2.500e+00".
        return count == LDPC_NOT_AVAILABLE ? "N/A" : format("%.3e", static_cast<float>(count) / 4.0f);
    }
    case CARRIER_TO_NOISE:
        // The word holds tenths, so 87 stands for 8.7.
        return reply.has(CN_RATIO) ? fixedPointText(static_cast<float>(reply.signedWord(CN_RATIO)) / 10.0f) : "";
    case FREQUENCY_OFFSET:
        return reply.has(FREQUENCY_OFFSET_FIELD) ? std::to_string(reply.signedWord(FREQUENCY_OFFSET_FIELD)) : "";
    case LOCKED_SYMBOL_RATE:
        return reply.has(FOUND_SYMBOL_RATE) ? std::to_string(reply.word(FOUND_SYMBOL_RATE)) : "";
    case SPECTRAL_INVERSION_FLAG:
        return nonZeroFlag(reply, SPECTRUM);
    case PILOT_SYMBOL_FLAG:
        return nonZeroFlag(reply, PILOTS);
    case FRAME_LENGTH:
        return nonZeroFlag(reply, FRAME_LENGTH_FIELD);
    case CAM_STATUS:
        // Only the low byte is the status; 0x0103 is reported as "3".
        return reply.has(CARD_STATUS) ? std::to_string(reply.word(CARD_STATUS) & 0xFF) : "";
    case CAM_TYPE: {
        if (!reply.has(CAM_TYPE_FIELD)) {
            return "";
        }
        unsigned type = reply.byteAt(CAM_TYPE_FIELD);
        // Only the two known codes are translated, 0 to "0" and 0x80 to "1". Any other byte gives
        // "", just like a missing field.
        return type == 0 ? "0" : type == CAM_TYPE_SECOND ? "1" : "";
    }
    case MMI_FLAG:
        // The masked byte is 0 or 0x80 and turns into a bool on the way into flagText, so the
        // other seven bits have no effect.
        return reply.has(MMI_FLAG_FIELD) ? flagText(reply.byteAt(MMI_FLAG_FIELD) & MMI_FLAG_BIT) : "";
    default:
        return counterText(reply, p);
    }
}
