#ifndef DVBS2TUNING_H
#define DVBS2TUNING_H

#include <cstdint>

#include "ReceiverStore.h"
#include "Tenths.h"
#include "WireFormat.h"

// The tuner settings of a DVB-S2 RF message as the receivers with a demodulator configuration
// byte take them (16-bit fields big-endian): symbol rate, frequency in tenths of a MHz, LNB
// switches, demodulator configuration, signed LO, the 18-bit gold code in two words, the input
// stream filter and the target MODCOD.

// DemodConfig: bits 1-2 the signal type, bit 0 automatic symbol rate, bit 3 ISI filtering.
const uint8_t DEMOD_AUTO_SYMBOL_RATE = 0x01;
const uint8_t DEMOD_SIGNAL_TYPE_MASK = 0x06;
const uint8_t DEMOD_DVBS = 0x02;
const uint8_t DEMOD_DVBS2 = 0x04;
const uint8_t DEMOD_AUTO_TYPE = 0x06;
const uint8_t DEMOD_ISI = 0x08;

// The LNB switches, from bit 0 up.
const ReceiverParameter LNB_SWITCH_BITS[] = {
    LNB_POWER,
    POLARITY,
    BAND,
    HI_VOLTAGE_SWITCH,
    LONG_LINE_COMPENSATION_SWITCH,
    POLARITY_SWITCHING_VOLTAGE,
    BAND_SWITCHING_TONE_FREQUENCY,
};
const int LNB_SWITCH_COUNT = sizeof LNB_SWITCH_BITS / sizeof LNB_SWITCH_BITS[0];

// The pending switches shifted in from the tone frequency down to LNB power, after topBit
// (8-bit arithmetic, so switch values other than 0 and 1 spill as the receivers expect).
uint8_t lnbConfigBits(ReceiverStore store, uint8_t topBit);
// A DVB_SIGNAL_TYPE_CONTROL value as DemodConfig bits (0 for a value that is none) and back.
uint8_t demodSignalTypeBits(int control);
int signalTypeControlOf(unsigned demodConfig);

// The pending tuner settings into the message's fields. A model without the signal type
// control is sent DVB-S only; settings a model lacks go out as 0.
template <class Message>
void putDvbS2Tuning(ReceiverStore store, Message& msg) {
    auto word = [&](ReceiverParameter p) { return static_cast<uint16_t>(store.pending(p).asLong() & 0xFFFF); };
    put16(msg.SymbolRate, word(SYMBOL_RATE));
    put16(msg.Frequency, static_cast<uint16_t>(nearestTenths(store.pending(LBAND_FREQUENCY)) & 0xFFFF));
    msg.LNBConfig = lnbConfigBits(store, 0);
    uint8_t demod = store.has(DVB_SIGNAL_TYPE_CONTROL)
                        ? demodSignalTypeBits(store.pending(DVB_SIGNAL_TYPE_CONTROL).asShort())
                        : DEMOD_DVBS;
    demod |= static_cast<uint8_t>(store.pending(AUTO_SYMBOL_RATE).asShort() & 0xFF);
    if (store.pending(ISI_ENABLE).asFlag()) {
        demod |= DEMOD_ISI;
    }
    msg.DemodConfig = demod;
    long lo = store.pending(LO_FREQUENCY).asLong();
    put16(msg.LocalOscFrequency, static_cast<uint16_t>((store.pending(CARRIER_OVER_LO).asFlag() ? lo : -lo) & 0xFFFF));
    uint32_t gold = static_cast<uint32_t>(store.pending(GOLD_CODE).asLong());
    put16(msg.GoldCode[0], static_cast<uint16_t>((gold >> 16) & 0x3));
    put16(msg.GoldCode[1], static_cast<uint16_t>(gold & 0xFFFF));
    put16(msg.InputStreamIdentifier, word(INPUT_STREAM_IDENTIFIER));
    put16(msg.InputStreamIdentifierMask, word(INPUT_STREAM_IDENTIFIER_MASK));
    put16(msg.TargetMODCOD, word(TARGET_MODCOD));
}

#endif
