/*
 * Turns one status packet into text, one parameter per call. After a size check, decode looks the
 * parameter up in the field tables, where a plain byte or bit is described by its offset, and only
 * then in a switch for values that need arithmetic or a choice of layout. The helpers read through
 * a StatusPacketView and keep no state; the decoder's only member is its clock.
 */
#include "K41TabStatusDecoder.h"

#include <cstdio>
#include <utility>

#include "DataTypes.h"
#include "K41M12StatusMSG.h"
#include "SignalQuality.h"
#include "KTabStatusFields.h"
#include "StatusPacketView.h"
#include "ValueEnums.h"
#include "timestamp.h"

namespace {

using Msg = K41M12StatusMSG;

// Shared by the lock fields and the signal strength: a status byte of 0x11 has both locks, 0x01
// only the signal lock.
const unsigned SIGNAL_LOCK_BIT = 0;
const unsigned DATA_LOCK_BIT = 4;
// Counters are four 16-bit words from DSP firmware 4.8 on, two 32-bit halves before.
const unsigned LAST_DSP_WITH_COUNTER_HALVES = 0x47;
// Hertz per step of the demodulator's frequency error register.
const double HERTZ_PER_FREQUENCY_ERROR_STEP = 1.46484;
// The code rate whose error rate the carrier-to-noise estimate is calibrated for.
const unsigned THREE_QUARTERS_CODE = 2;

// The family's own fields; the shared ones are KTabStatusFields.h.
const StatusField FIELDS[] = {
    byteBit(SIGNAL_LOCK, offsetof(Msg, DemodulatorStatus), SIGNAL_LOCK_BIT),
    byteBit(DATA_LOCK, offsetof(Msg, DemodulatorStatus), DATA_LOCK_BIT),
    byteBit(LNB_FAULT, offsetof(Msg, LNBConfiguration), 7),
    byteField(UNCORRECTABLES, offsetof(Msg, Uncorrectables)),
    byteField(DEMODULATOR_GAIN, offsetof(Msg, DemodulatorGain)),
    byteField(AGCA, offsetof(Msg, SignalStrength)),
    byteField(AGCN, offsetof(Msg, DemodulatorGain)),
    byteBits(GNYQA, offsetof(Msg, Digital_Gain), 4, 0x3),
    byteBits(GFARA, offsetof(Msg, Digital_Gain), 0, 0xF),
    byteField(NEST, offsetof(Msg, NEST)),
    byteField(CLOCK_OFFSET, offsetof(Msg, Clock_Off)),
    byteField(ADC_MID, offsetof(Msg, ADC_MID)),
    byteField(ADC_CLIP, offsetof(Msg, ADC_CLIP)),
    byteField(DIGITAL_GAIN, offsetof(Msg, Digital_Gain)),
    byteField(AA_CLAMP, offsetof(Msg, AA_CLAMP)),
};

bool bitSet(unsigned byte, unsigned bit) {
    return (byte >> bit) & 1;
}

float bitErrorRate(const StatusPacketView& view) {
    return viterbiBitErrorRate(view, offsetof(Msg, VBER_Man), offsetof(Msg, VBER_Exp));
}

// Signed, with the fraction cut toward zero: a register of 100 gives 146 Hz and -100 gives -146.
int frequencyErrorHertz(const StatusPacketView& view) {
    return static_cast<int>(view.signedWord(offsetof(Msg, Freq_Err)) * HERTZ_PER_FREQUENCY_ERROR_STEP);
}

std::string carrierFrequencyText(const StatusPacketView& view) {
    // Whole megahertz; a word of 11747 gives 1174.
    unsigned megahertz = view.word(offsetof(Msg, Frequency)) / 10;
    bool above = view.signedWord(offsetof(Msg, Freq_Err)) > 0;
    char text[48];
    // The plus is written by hand; a negative value brings its own minus and zero has no sign.
    snprintf(text, sizeof text, above ? "%u MHz (+%d Hz)" : "%u MHz (%d Hz)", megahertz, frequencyErrorHertz(view));
    return text;
}

// 140 less half the AGC reading; the K41M10's reading is stretched and held within 12 to 100.
std::string signalPercentageText(const StatusPacketView& view, int deviceType) {
    unsigned agc = view.byteAt(offsetof(Msg, SignalStrength));
    unsigned demodulator = view.byteAt(offsetof(Msg, DemodulatorStatus));
    // An AGC of 0xFF counts as no signal only without signal lock; with lock it gives 12.5, and
    // 100 gives 90.
    double value = agc == 0xFF && !bitSet(demodulator, SIGNAL_LOCK_BIT) ? 0.0 : 140.0 - agc / 2.0;
    if (deviceType == R_K41M10) {
        if (value > 30) {
            value *= 1.25;
        }
        // Capped after stretching: an AGC of 100 gives 90, then 112.5, then 100.
        if (value > 100) {
            value = 100;
        }
        // Only the 0 case can pass this test, as other readings give at least 12.5; data lock
        // lifts it to 12.
        if (value < 8 && bitSet(demodulator, DATA_LOCK_BIT)) {
            value = 12;
        }
    }
    return fixedPointText(value);
}

std::string carrierToNoiseText(const StatusPacketView& view) {
    // The leading :: picks the shared two-argument function, which this one would otherwise hide.
    return ::carrierToNoiseText(view.byteAt(offsetof(Msg, ViterbiRate)) == THREE_QUARTERS_CODE, bitErrorRate(view));
}

uint64_t counter(const StatusPacketView& view, size_t offset) {
    // A DSP byte of 0x47 still reads as halves, 0x48 as words.
    bool words = view.byteAt(offsetof(Msg, DSPFirmWare)) > LAST_DSP_WITH_COUNTER_HALVES;
    return words ? view.counterOfWords(offset) : view.counterOfHalves(offset);
}

}  // namespace

K41TabStatusDecoder::K41TabStatusDecoder() : m_clock([] { return timestamp(); }) {}

K41TabStatusDecoder::K41TabStatusDecoder(std::function<std::string()> clock) : m_clock(std::move(clock)) {}

std::string K41TabStatusDecoder::decode(ReceiverParameter p, const unsigned char* packet, size_t received, int index,
                                        int deviceType) const {
    // The length must match exactly, so the offsets used below lie inside the packet; a longer
    // packet is refused too.
    if (packet == nullptr || received != sizeof(Msg)) {
        return "";
    }
    StatusPacketView view(packet, received);
    // A parameter found here never reaches the switch, and only this path uses index.
    if (const StatusField* field = findKTabStatusField<Msg>(FIELDS, p)) {
        return view.text(*field, index);
    }
    switch (p) {
    case STATUS_TIMESTAMP:
        // An empty std::function would throw when called, so it yields empty text.
        return m_clock ? m_clock() : "";
    case CARRIER_FREQUENCY:
        return carrierFrequencyText(view);
    case FREQUENCY_ERROR:
        return std::to_string(frequencyErrorHertz(view));
    case VITERBI_RATE:
        return std::to_string(dvbsCodeRate(static_cast<int>(view.byteAt(offsetof(Msg, ViterbiRate)))));
    case SIGNAL_STRENGTH_AS_PERCENTAGE:
        return signalPercentageText(view, deviceType);
    case VBER:
        return exponentText(bitErrorRate(view));
    case CARRIER_TO_NOISE:
        return carrierToNoiseText(view);
    case TOTAL_DVB_PACKETS_ACCEPTED:
        return std::to_string(counter(view, offsetof(Msg, TotalDVBPacketsAccepted)));
    case TOTAL_UNCORRECTABLE_TS_PACKETS:
        return std::to_string(counter(view, offsetof(Msg, TotalUncorrectableTSPackets)));
    case TOTAL_ETHERNET_PACKETS_OUT:
        return std::to_string(counter(view, offsetof(Msg, TotalEthernetPacketsOut)));
    default:
        return "";
    }
}
