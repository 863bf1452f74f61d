/*
 * Turns one K62 status packet into the text of a single parameter. A packet that is missing or of
 * the wrong length gives an empty text before any byte is read. After that check the field tables
 * are searched first, and only parameters they lack reach the switch, which handles values that
 * need a table, a scale or the lock state. The two demodulator layouts are told apart once per
 * call by DemodulatorStatus, so the cases ask it for lock, fault and inversion and never test bits
 * themselves. A decoder keeps nothing between packets but its layout and clock.
 */
#include "K62StatusDecoder.h"

#include <cstdio>
#include <utility>

#include "IdentityFields.h"
#include "K62StatusMSG.h"
#include "KTabStatusFields.h"
#include "SignalQuality.h"
#include "StatusPacketView.h"
#include "ValueEnums.h"
#include "WireFormat.h"
#include "timestamp.h"

namespace {

using Msg = K62StatusMSG;

const uint16_t NEWER_LAYOUT_MARKER = 0x5555;
const unsigned DVBS2_BIT = 7;

// The family's own fields; the shared ones are KTabStatusFields.h.
const StatusField FIELDS[] = {
    byteBit(DVB_SIGNAL_TYPE, offsetof(Msg, LNBConfiguration), DVBS2_BIT),
    wordField(UNCORRECTABLES, offsetof(Msg, Uncorrectables)),
    statusField(FREQUENCY_OFFSET, StatusFieldKind::SIGNED_WORD, offsetof(Msg, FrequencyOffset)),
    wordBit(PILOT_SYMBOL_FLAG, offsetof(Msg, DVBSStatus), 2),
    wordBit(FRAME_LENGTH, offsetof(Msg, DVBSStatus), 3),
    statusField(TOTAL_DVB_PACKETS_ACCEPTED, StatusFieldKind::COUNTER_OF_WORDS, offsetof(Msg, TotalDVBPacketsAccepted)),
    statusField(TOTAL_UNCORRECTABLE_TS_PACKETS, StatusFieldKind::COUNTER_OF_WORDS,
                offsetof(Msg, TotalUncorrectableTSPackets)),
    statusField(TOTAL_ETHERNET_PACKETS_OUT, StatusFieldKind::COUNTER_OF_WORDS, offsetof(Msg, TotalEthernetPacketsOut)),
    wordBit(RSA_FLAG, offsetof(Msg, RSAFlag), 0),
    wordBit(CS_FLAG, offsetof(Msg, CSFlag), 0),
};

// The code byte of DVBSStatus read as a DVB-S code rate; codes without a rate give VITERBI_ERROR.
int viterbiRate(unsigned code) {
    // These are sparse codes, not a range, so each is listed: 21 gives THREE_QUARTERS, while 19
    // has no rate and falls to the default.
    switch (code) {
    case 13: return HALF;
    case 18: return TWO_THIRDS;
    case 21: return THREE_QUARTERS;
    case 24: return FIVE_SIXTHS;
    case 25: return SIX_SEVENTHS;
    case 26: return SEVEN_EIGTHS;
    default: return VITERBI_ERROR;
    }
}

// The code byte of DVBSStatus read as a DVB-S2 MODCOD; the receiver numbers its BPSK codes one higher.
int modcod(unsigned code) {
    // Codes in this range already equal the enum values and pass through unchanged; 30 and 31 do
    // not, so they are translated one by one below.
    if (code >= QUARTER_QPSK && code <= NINE_TENTHS_8PSK) {
        return static_cast<int>(code);
    }
    if (code == 30) {
        return THIRD_BPSK;
    }
    if (code == 31) {
        return QUARTER_BPSK;
    }
    return MODCOD_UNKNOWN;
}

// The demodulator status bits, whose places differ between the two packet layouts.
class DemodulatorStatus {
public:
    // Both words are read here once. The signature must be known before any status bit is
    // interpreted, because the same bit number means different things in the two layouts.
    explicit DemodulatorStatus(const StatusPacketView& view)
        : m_newer(view.word(offsetof(Msg, DvbsSignature)) == NEWER_LAYOUT_MARKER),
          m_bits(view.word(offsetof(Msg, DVBSStatus))) {}

    bool newerLayout() const { return m_newer; }
    // The older layout reports lock only with both of its lock bits.
    bool locked() const { return m_newer ? bit(0) : bit(0) && bit(1); }
    bool lnbFault() const { return bit(m_newer ? 2 : 5); }
    bool spectralInversion() const { return bit(m_newer ? 1 : 4); }

private:
    // Bit 0 is the lowest bit of the big-endian word, so it lies in the second byte of DVBSStatus;
    // the first byte holds the code that decode() reads separately.
    bool bit(unsigned n) const { return (m_bits >> n) & 1; }

    bool m_newer;
    uint16_t m_bits;
};

std::string flagText(bool flag) {
    return flag ? "1" : "0";
}

std::string carrierText(const StatusPacketView& view, bool signedFrequency) {
    // The same word gives different carriers: 0xFFF6 is 65526 tenths (6552.6 MHz) unsigned but -10
    // tenths (-1.0 MHz) signed. A long holds both readings without loss.
    long tenths = signedFrequency ? view.signedWord(offsetof(Msg, Frequency)) : view.word(offsetof(Msg, Frequency));
    return carrierFrequencyText(tenths, view.signedWord(offsetof(Msg, FrequencyOffset)));
}

// The entries are matched to the members of IdentityOffsets by position and share one type, so two
// swapped entries would still compile.
const IdentityOffsets K62_IDENTITY = {
    offsetof(Msg, DSPFirmWare), offsetof(Msg, CAMVersion),   offsetof(Msg, CAMRevision),
    offsetof(Msg, FPGAVersion), offsetof(Msg, FPGARevision), offsetof(Msg, ReceiverMAC),
};

}  // namespace

// Built from constants alone, so it is initialised before any code runs, and a decoder constructed
// as a static object elsewhere can rely on it.
const K62StatusDecoder::Layout K62StatusDecoder::K62_LAYOUT = {sizeof(Msg), false};

K62StatusDecoder::K62StatusDecoder() : K62StatusDecoder(K62_LAYOUT) {}

K62StatusDecoder::K62StatusDecoder(Layout layout) : K62StatusDecoder(layout, [] { return timestamp(); }) {}

K62StatusDecoder::K62StatusDecoder(std::function<std::string()> clock) : K62StatusDecoder(K62_LAYOUT, std::move(clock)) {}

K62StatusDecoder::K62StatusDecoder(Layout layout, std::function<std::string()> clock)
    : m_layout(layout), m_clock(std::move(clock)) {}

std::string K62StatusDecoder::identityText(ReceiverParameter p, const unsigned char* packet) {
    return identityFieldText(p, packet, K62_IDENTITY);
}

std::string K62StatusDecoder::decode(ReceiverParameter p, const unsigned char* packet, size_t received,
                                     int index) const {
    // The first size test demands exactly the layout's length; the second guards against a Layout
    // that names more bytes than the struct describes.
    if (packet == nullptr || received != m_layout.packetSize || received > sizeof(Msg)) {
        return "";
    }
    StatusPacketView view(packet, received);
    if (const StatusField* field = findKTabStatusField<Msg>(FIELDS, p)) {
        return view.text(*field, index);
    }
    DemodulatorStatus status(view);
    // Offset 66 is the high byte of the status word. Whether it is a code rate or a MODCOD depends
    // on the parameter asked for, not on the packet's signal type.
    unsigned code = view.byteAt(offsetof(Msg, DVBSStatus));
    switch (p) {
    case STATUS_TIMESTAMP:
        // Calling an empty std::function would throw, so a decoder built with one answers with an
        // empty text instead.
        return m_clock ? m_clock() : "";
    case CARRIER_FREQUENCY:
        return carrierText(view, m_layout.signedCarrierFrequency);
    case VITERBI_RATE:
        return std::to_string(viterbiRate(code));
    case MODCOD:
        return std::to_string(modcod(code));
    case SIGNAL_STRENGTH_AS_DBM:
        return signalDbmText(status.locked(), view.signedWord(offsetof(Msg, SignalLevel)));
    case SIGNAL_STRENGTH_AS_PERCENTAGE:
        return signalPercentageText(status.locked(), view.signedWord(offsetof(Msg, SignalLevel)));
    case SIGNAL_LOCK:
    case DATA_LOCK:
        return flagText(status.locked());
    case LNB_FAULT:
        return flagText(status.lnbFault());
    case SPECTRAL_INVERSION_FLAG:
        return flagText(status.spectralInversion());
    case VBER:
        // VBER and PER share one word and differ only in scale: a raw 25 is 2.5e-6 here and 2.5e-5
        // as PER.
        return exponentText(view.word(offsetof(Msg, VBER_or_PacketErrorRate)) / 10000000.0);
    case PER:
        return exponentText(view.word(offsetof(Msg, VBER_or_PacketErrorRate)) / 1000000.0);
    case CARRIER_TO_NOISE:
        // A ratio of 10.5 dB arrives as 105 in the newer layout and as 1050 in the older one.
        return fixedPointText(view.signedWord(offsetof(Msg, CNratio)) / (status.newerLayout() ? 10.0 : 100.0));
    case DVB_SIGNAL_TYPE_CONTROL:
        return std::to_string(((view.byteAt(offsetof(Msg, LNBConfiguration)) >> DVBS2_BIT) & 1) ? DVBS2 : DVBS);
    default:
        return "";
    }
}
