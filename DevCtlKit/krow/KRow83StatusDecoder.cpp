/*
 * Turns one status packet into the text of one requested parameter. Values that are plain bytes,
 * bits, words or counters are described by a table, which is searched first. Those that need
 * scaling, a range check or a second field go through the switch after it. Nothing is kept between
 * calls except the clock, so each request reads the packet afresh.
 */
#include "KRow83StatusDecoder.h"

#include <cstdint>
#include <utility>

#include "DvbS2Tuning.h"
#include "KRow83Messages.h"
#include "SignalQuality.h"
#include "StatusPacketView.h"
#include "ValueEnums.h"
#include "ktab/KTabStatusFields.h"
#include "timestamp.h"

namespace {

using Msg = KRow83StatusMSG;

// GOLD_CODE is 18 bits wide; the mask keeps the two that lie above the low 16.
const unsigned GOLD_CODE_HIGH_BITS = 0x03;
const double BER_UNITS = 1000000.0;  // the receiver counts errors per million bits

// Beside the tuner fields every such packet carries.
const StatusField FIELDS[] = {
    byteBit(IGMP_ENABLE, offsetof(Msg, Flags), 2),
    byteBit(POLARITY_SWITCHING_VOLTAGE, offsetof(Msg, LNBConfiguration), 5),
    byteBit(BAND_SWITCHING_TONE_FREQUENCY, offsetof(Msg, LNBConfiguration), 6),
    byteBit(AUTO_SYMBOL_RATE, offsetof(Msg, DemodConfig), 0),
    byteBit(ISI_ENABLE, offsetof(Msg, DemodConfig), 3),
    byteField(INPUT_STREAM_IDENTIFIER, offsetof(Msg, InputStreamIdentifier) + 1),
    byteField(INPUT_STREAM_IDENTIFIER_MASK, offsetof(Msg, InputStreamIdentifierMask) + 1),
    wordField(TARGET_MODCOD, offsetof(Msg, TargetMODCOD)),
    wordField(DVB_SIGNAL_TYPE, offsetof(Msg, DvbsSignature)),
    wordField(LOCKED_SYMBOL_RATE, offsetof(Msg, FoundSymbolRate)),
    wordField(UNCORRECTABLES, offsetof(Msg, Uncorrectables)),
    wordField(DVB_SCRAMBLED, offsetof(Msg, DVBScrambled)),
    wordField(DVB_CLEAR, offsetof(Msg, DVBDescrambled)),
    byteField(CAM_STATUS, offsetof(Msg, CardStatus)),
    statusField(TOTAL_DVB_PACKETS_ACCEPTED, StatusFieldKind::COUNTER_OF_WORDS, offsetof(Msg, TotalDVBPacketsAccepted)),
    statusField(TOTAL_ETHERNET_PACKETS_OUT, StatusFieldKind::COUNTER_OF_WORDS, offsetof(Msg, TotalEthernetPacketsOut)),
    statusField(TOTAL_UNCORRECTABLE_TS_PACKETS, StatusFieldKind::COUNTER_OF_WORDS,
                offsetof(Msg, TotalUncorrectableTSPackets)),
};

std::string flagText(bool flag) {
    return flag ? "1" : "0";
}

// A code outside the known range becomes MODCOD_UNKNOWN, so callers never see a raw number that is
// not in the enum.
int modcod(int code) {
    return code >= QUARTER_QPSK && code <= NINE_TENTHS_32APSK ? code : MODCOD_UNKNOWN;
}

// The two words are joined before scaling: high 1 and low 0 give 65536 errors, a rate of 0.065536.
// They are held as uint32_t so that the shift by 16 cannot overflow a signed int.
std::string bitErrorRateText(const StatusPacketView& view) {
    uint32_t high = view.word(offsetof(Msg, BER));
    uint32_t low = view.word(offsetof(Msg, BER) + 2);
    int32_t errors = static_cast<int32_t>(high << 16 | low);
    return exponentText(static_cast<float>(errors / BER_UNITS));
}

// The field's first byte is skipped. Following bytes 0x02, 0x01, 0x05 give 2 * 65536 + 1 * 256 + 5
// = 131333.
long goldCode(const StatusPacketView& view) {
    size_t at = offsetof(Msg, GoldCode);
    return (view.byteAt(at + 1) & GOLD_CODE_HIGH_BITS) * 65536L + view.byteAt(at + 2) * 256L + view.byteAt(at + 3);
}

}  // namespace

KRow83StatusDecoder::KRow83StatusDecoder() : m_clock([] { return timestamp(); }) {}

KRow83StatusDecoder::KRow83StatusDecoder(std::function<std::string()> clock) : m_clock(std::move(clock)) {}

std::string KRow83StatusDecoder::decode(ReceiverParameter p, const unsigned char* packet, size_t received) const {
    // The length must match exactly, so a longer packet is refused too. Every offset read below
    // relies on this check.
    if (packet == nullptr || received != sizeof(Msg)) {
        return "";
    }
    StatusPacketView view(packet, received);
    // A parameter found in the table never reaches the switch, so a case added there for it would
    // have no effect.
    if (const StatusField* field = findTunerStatusField<Msg>(FIELDS, p)) {
        return view.text(*field, 0);
    }
    bool locked = view.word(offsetof(Msg, Locked)) != 0;
    int level = view.signedWord(offsetof(Msg, SignalLevel));
    int offsetKilohertz = view.signedWord(offsetof(Msg, FrequencyOffset));
    switch (p) {
    case STATUS_TIMESTAMP:
        // Calling an empty std::function would throw, so a decoder built without a clock answers
        // with no text.
        return m_clock ? m_clock() : "";
    case CARRIER_FREQUENCY:
        return carrierFrequencyText(view.word(offsetof(Msg, Frequency)), offsetKilohertz);
    case FREQUENCY_OFFSET:
        // In Hz, unlike the kHz of the carrier text.
        return std::to_string(offsetKilohertz * 1000L);
    case VITERBI_RATE:
        return std::to_string(dvbsCodeRate(view.signedWord(offsetof(Msg, PunctureRate))));
    case MODCOD:
        return std::to_string(modcod(view.signedWord(offsetof(Msg, ModCode))));
    case SIGNAL_STRENGTH_AS_DBM:
        return signalDbmText(locked, level);
    case SIGNAL_STRENGTH_AS_PERCENTAGE:
        return signalPercentageText(locked, level);
    // The packet has a single lock word, so both locks report the same state.
    case SIGNAL_LOCK:
    case DATA_LOCK:
        return flagText(locked);
    // The sign carries the fault: 0xFFFF reads as -1 and gives "1", while zero or more gives "0".
    case LNB_FAULT:
        return flagText(view.signedWord(offsetof(Msg, LNBvoltage)) < 0);
    case VBER:
    case PER:
        return bitErrorRateText(view);
    case CARRIER_TO_NOISE:
        // Sent in tenths of a dB: 125 stands for 12.5.
        return fixedPointText(view.signedWord(offsetof(Msg, CNratio)) / 10.0);
    case SPECTRAL_INVERSION_FLAG:
        return flagText(view.signedWord(offsetof(Msg, Spectrum)) != 0);
    case PILOT_SYMBOL_FLAG:
        return flagText(view.signedWord(offsetof(Msg, Pilots)) != 0);
    case FRAME_LENGTH:
        return flagText(view.signedWord(offsetof(Msg, FrameLength)) != 0);
    case DVB_SIGNAL_TYPE_CONTROL:
        return std::to_string(signalTypeControlOf(view.byteAt(offsetof(Msg, DemodConfig))));
    case GOLD_CODE:
        return std::to_string(goldCode(view));
    default:
        return "";
    }
}
