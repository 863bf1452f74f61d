/*
 * Packs the pending LNB switches into one byte and translates the signal type setting to and from
 * demodulator configuration bits.
 */
#include "DvbS2Tuning.h"

#include "ValueEnums.h"

uint8_t lnbConfigBits(ReceiverStore store, uint8_t topBit) {
    uint8_t lnb = topBit;
    for (int bit = LNB_SWITCH_COUNT - 1; bit >= 0; --bit) {
        // With topBit 0, LNB_POWER and BAND at 1 and the rest 0 give 5.
        lnb = static_cast<uint8_t>(lnb * 2 + store.pending(LNB_SWITCH_BITS[bit]).asShort());
    }
    return lnb;
}

uint8_t demodSignalTypeBits(int control) {
    switch (control) {
    case DVBS: return DEMOD_DVBS;
    case DVBS2: return DEMOD_DVBS2;
    case AUTO: return DEMOD_AUTO_TYPE;
    default: return 0;
    }
}

int signalTypeControlOf(unsigned demodConfig) {
    switch (demodConfig & DEMOD_SIGNAL_TYPE_MASK) {
    case DEMOD_DVBS: return DVBS;
    case DEMOD_DVBS2: return DVBS2;
    default: return AUTO;
    }
}
