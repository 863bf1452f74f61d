/*
 * Turns one raw status packet into the text of a single requested parameter. decode checks the
 * packet's size and looks the parameter up in a table of byte offsets; what the table lacks goes
 * to the switch, where values are worked out from single bytes or several together. Signal
 * strength takes the most work: the AGC reading, which falls as the signal grows stronger, is
 * interpolated to a percentage and then adjusted for gain and lock. The clock is the only state
 * held, so parameters can be asked for in any order.
 */
#include "K41M09StatusDecoder.h"

#include <utility>

#include "K41M09Messages.h"
#include "SignalQuality.h"
#include "StatusPacketView.h"
#include "ktab/KTabStatusFields.h"
#include "timestamp.h"

namespace {

using Msg = K41M09StatusMSG;

const unsigned DATA_LOCK_BIT = 1;
// The code rate whose error rate the carrier-to-noise estimate is calibrated for.
const unsigned THREE_QUARTERS_CODE = 2;

// Beside the tuner fields every such packet carries.
const StatusField FIELDS[] = {
    wordField(FRONT_END_LOCK_LOSS, offsetof(Msg, FELLoss)),
    byteBit(SIGNAL_LOCK, offsetof(Msg, DemodulatorStatus), 0),
    byteBit(DATA_LOCK, offsetof(Msg, DemodulatorStatus), DATA_LOCK_BIT),
    byteBit(LNB_FAULT, offsetof(Msg, DemodulatorStatus), 2),
    byteField(UNCORRECTABLES, offsetof(Msg, Uncorrectables)),
    byteField(DEMODULATOR_GAIN, offsetof(Msg, DemodulatorGain)),
    byteField(AGCA, offsetof(Msg, SignalStrength)),
    byteField(AGCN, offsetof(Msg, DemodulatorGain)),
    statusField(TOTAL_DVB_PACKETS_ACCEPTED, StatusFieldKind::COUNTER_OF_WORDS_HIGH_FIRST,
                offsetof(Msg, TotalDVBPacketsAccepted)),
    statusField(TOTAL_DVB_PACKETS_RX_IN_ERROR, StatusFieldKind::COUNTER_OF_WORDS_HIGH_FIRST,
                offsetof(Msg, TotalDVBPacketsRXInError)),
    statusField(TOTAL_ETHERNET_PACKETS_OUT, StatusFieldKind::COUNTER_OF_WORDS_HIGH_FIRST,
                offsetof(Msg, TotalEthernetPacketsOut)),
    statusField(TOTAL_UNCORRECTABLE_TS_PACKETS, StatusFieldKind::COUNTER_OF_WORDS_HIGH_FIRST,
                offsetof(Msg, TotalUncorrectableTSPackets)),
    wordField(ETHERNET_TRANSMIT_ERROR, offsetof(Msg, EthernetTXErr)),
    byteBit(IGMP_ENABLE, offsetof(Msg, Filter), 2),
};

// Raw AGC readings, descending, and the percentage at each.
const int AGC_READING[] = {250, 220, 140, 120, 105, 80, 65};
// Paired by index with AGC_READING, so a reading of 120 stands for 60 percent. AGC_POINTS counts
// the readings alone; a new point has to go into both arrays.
const int PERCENT_AT[] = {4, 35, 40, 60, 75, 95, 100};
const int AGC_POINTS = sizeof AGC_READING / sizeof AGC_READING[0];
// What the gain correction adds, for gains 8, 4, 2 and 1.
const int OFFSET_BY_GAIN[] = {0, 8, 16, 25};

// The reading at or beyond the weak end: the lock and the gain alone.
double weakSignal(unsigned gain, bool locked) {
    // With lock, gains 1, 2 and 4 give 58, 35 and 29, the same values gainCorrected uses as its
    // floors, so the two functions have to change together.
    double x = locked ? 3 : 0;
    switch (gain) {
    case 1: return x + OFFSET_BY_GAIN[3] * 2.2;
    case 2: return x + OFFSET_BY_GAIN[2] * 2;
    case 4: return x + (OFFSET_BY_GAIN[1] + 5) * 2;
    case 8: return x + OFFSET_BY_GAIN[0];
    default: return x;
    }
}

double interpolated(unsigned agc) {
    int s = static_cast<int>(agc);
    for (int i = 0; i + 1 < AGC_POINTS; ++i) {
        if (AGC_READING[i] >= s && s >= AGC_READING[i + 1]) {
            // A reading of 130 lies between 140 (40 percent) and 120 (60 percent): the slope is 20
            // / -20 = -1, and 130 * -1 + (40 + 140) gives 50.
            double slope =
                static_cast<double>(PERCENT_AT[i + 1] - PERCENT_AT[i]) / (AGC_READING[i + 1] - AGC_READING[i]);
            return s * slope + (PERCENT_AT[i] - AGC_READING[i] * slope);
        }
    }
    // k41m09SignalPercentage never gets here, as it handles readings from 250 up and below 65
    // itself.
    return 0;
}

// At gain 4 an interpolated 50 becomes 50 * 0.8 + 8 = 48. At gain 1 an interpolated 5 becomes 31
// and is raised to the floor of 58.
double gainCorrected(double x, unsigned gain) {
    switch (gain) {
    case 1: {
        double y = x * 1.2 + OFFSET_BY_GAIN[3];
        double floor = OFFSET_BY_GAIN[3] * 2.2 + 3;
        return y < floor ? floor : y;
    }
    case 2: {
        double y = x * 1.1 + OFFSET_BY_GAIN[2];
        double floor = OFFSET_BY_GAIN[2] * 2 + 3;
        return y < floor ? floor : y;
    }
    case 4: {
        double y = x * 0.8 + OFFSET_BY_GAIN[1];
        double floor = OFFSET_BY_GAIN[1] * 2 + 13;
        return y < floor ? floor : y;
    }
    case 8: return x * 0.7;
    default: return x;
    }
}

float bitErrorRate(const StatusPacketView& view) {
    return viterbiBitErrorRate(view, offsetof(Msg, VBER_Man), offsetof(Msg, VBER_Exp));
}

}  // namespace

int k41m09SignalPercentage(unsigned agc, unsigned gain, bool locked) {
    double x;
    if (agc >= static_cast<unsigned>(AGC_READING[0])) {
        x = weakSignal(gain, locked);
    } else if (agc < static_cast<unsigned>(AGC_READING[AGC_POINTS - 1])) {
        x = 100;
    } else {
        x = gainCorrected(interpolated(agc), gain);
    }
    int percent = static_cast<int>(x);
    // Low gains can overshoot: 95 percent at gain 1 comes to 95 * 1.2 + 25 = 139.
    if (percent > 100) {
        percent = 100;
    }
    // A locked receiver reports at least 10: gain 8 at a reading of 250 comes to 3 and is raised,
    // while without lock it stays 0.
    if (percent < 10 && locked) {
        percent = 10;
    }
    return percent;
}

K41M09StatusDecoder::K41M09StatusDecoder() : m_clock([] { return timestamp(); }) {}

K41M09StatusDecoder::K41M09StatusDecoder(std::function<std::string()> clock) : m_clock(std::move(clock)) {}

std::string K41M09StatusDecoder::decode(ReceiverParameter p, const unsigned char* packet, size_t received) const {
    // The offsets in FIELDS hold for the whole message, so a packet of any other length is refused
    // rather than read in part.
    if (packet == nullptr || received != sizeof(Msg)) {
        return "";
    }
    StatusPacketView view(packet, received);
    if (const StatusField* field = findTunerStatusField<Msg>(FIELDS, p)) {
        return view.text(*field, 0);
    }
    switch (p) {
    case STATUS_TIMESTAMP:
        // Calling an empty std::function throws, so a decoder built with one answers with no text
        // instead.
        return m_clock ? m_clock() : "";
    case VITERBI_RATE:
        return std::to_string(dvbsCodeRate(static_cast<int>(view.byteAt(offsetof(Msg, ViterbiRate)))));
    case SIGNAL_STRENGTH_AS_PERCENTAGE: {
        bool locked = (view.byteAt(offsetof(Msg, DemodulatorStatus)) >> DATA_LOCK_BIT) & 1;
        return fixedPointText(k41m09SignalPercentage(view.byteAt(offsetof(Msg, SignalStrength)),
                                                     view.byteAt(offsetof(Msg, DemodulatorGain)), locked));
    }
    case VBER:
        return exponentText(bitErrorRate(view));
    case CARRIER_TO_NOISE:
        return carrierToNoiseText(view.byteAt(offsetof(Msg, ViterbiRate)) == THREE_QUARTERS_CODE, bitErrorRate(view));
    default:
        return "";
    }
}
