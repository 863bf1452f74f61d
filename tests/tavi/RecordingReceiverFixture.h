/*
 * Puts a recording receiver where the commands look for the current device, and lets a test see
 * what a command did with it. A test picks a parameter list, the full one or one cut down by
 * without, and hands it to logIn, which sets the globals hdev, loggedIn and deviceIPStr. It then
 * runs the command through printed and looks at the text, the result, the receiver's log and the
 * parameters still dirty. logIn has to come first, because events and dirtyParameters read the
 * receiver it makes. TearDown clears the globals, so a later test starts logged out.
 */
#ifndef TESTS_TAVI_RECORDINGRECEIVERFIXTURE_H
#define TESTS_TAVI_RECORDINGRECEIVERFIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CommandPreamble.h"
#include "support/OwnLockFolder.h"
#include "tavi/RecordingReceiver.h"

using Words = std::vector<RecordingReceiver::Word>;

// Attribute words as the receiver families use them.
const uint16_t W_FLAG_SETTING = 0x4287;
const uint16_t W_PLAIN_FLAG_SETTING = 0x4087;
const uint16_t W_SHORT_SETTING = 0x4017;
const uint16_t W_ENUM_SETTING = 0x4217;
const uint16_t W_LONG_SETTING = 0x4027;
const uint16_t W_REAL_SETTING = 0x4047;
const uint16_t W_REAL_STATUS_SETTING = 0x6047;
const uint16_t W_TEXT_SETTING = 0x400F;
const uint16_t W_ADDRESS_IDENTIFIER = 0x480F;
const uint16_t W_VERSION = 0x1013;
// A parameter with this word is present in the model but refuses stores, so a test can tell a
// missing parameter from one that cannot be set.
const uint16_t W_CAPABILITY = 0x1083;
const uint16_t W_DEVICE_TYPE = 0x1A13;
const uint16_t W_MAC = 0x080B;
const uint16_t W_SHORT_STATUS = 0x2013;
const uint16_t W_LONG_STATUS = 0x2023;
const uint16_t W_REAL_STATUS = 0x2043;
const uint16_t W_COUNTER_STATUS = 0x2103;
const uint16_t W_ENUM_TEXT_STATUS = 0x220B;
const uint16_t W_ENUM_SHORT_STATUS = 0x2213;
const uint16_t W_LOCK_STATUS = 0x2283;

// A DVB-S2 receiver with every setting the setting commands and displays reach.
inline Words fullModelWords() {
    return {
        {DEVICE_TYPE, W_DEVICE_TYPE},
        {DSP_VERSION, W_VERSION},
        {DSP_REVISION, W_VERSION},
        {CAM_VERSION, W_VERSION},
        {CAM_REVISION, W_VERSION},
        {FPGA_VERSION, W_VERSION},
        {FPGA_REVISION, W_VERSION},
        {RECEIVER_MAC, W_MAC},
        {AUTO_SYMBOL_RATE, W_PLAIN_FLAG_SETTING},
        {AUTO_DVBS_TYPE, W_CAPABILITY},
        {DATA_SYNC_LOSS, W_LONG_STATUS},
        {DVB_SIGNAL_TYPE, W_ENUM_SHORT_STATUS},
        {VITERBI_RATE, W_ENUM_TEXT_STATUS},
        {MODCOD, W_ENUM_TEXT_STATUS},
        {SIGNAL_STRENGTH_AS_DBM, W_LONG_STATUS},
        {SIGNAL_STRENGTH_AS_PERCENTAGE, W_SHORT_STATUS},
        {SIGNAL_LOCK, W_LOCK_STATUS},
        {DATA_LOCK, W_LOCK_STATUS},
        {LNB_FAULT, W_LOCK_STATUS},
        {VBER, W_REAL_STATUS},
        {PER, W_REAL_STATUS},
        {UNCORRECTABLES, W_LONG_STATUS},
        {CARRIER_TO_NOISE, W_REAL_STATUS},
        {LOCKED_SYMBOL_RATE, W_REAL_STATUS},
        {DVB_ACCEPTED, W_LONG_STATUS},
        {TOTAL_DVB_PACKETS_ACCEPTED, W_COUNTER_STATUS},
        {TOTAL_UNCORRECTABLE_TS_PACKETS, W_COUNTER_STATUS},
        {ETHERNET_TRANSMIT, W_LONG_STATUS},
        {ETHERNET_RECEIVE, W_LONG_STATUS},
        {ETHERNET_TRANSMIT_ERROR, W_LONG_STATUS},
        {ETHERNET_PACKET_DROPPED, W_LONG_STATUS},
        {ETHERNET_RECEIVE_ERROR, W_LONG_STATUS},
        {TOTAL_ETHERNET_PACKETS_OUT, W_COUNTER_STATUS},
        {DVB_SCRAMBLED, W_LONG_STATUS},
        {DVB_CLEAR, W_LONG_STATUS},
        {RECEIVER_IP, W_ADDRESS_IDENTIFIER},
        {SUBNET_MASK, W_TEXT_SETTING},
        {DEFAULT_GATEWAY_IP, W_TEXT_SETTING},
        {UNICAST_STATUS_IP, W_TEXT_SETTING},
        {UNICAST_STATUS_PORT, W_SHORT_SETTING},
        {BROADCAST_STATUS_PORT, W_SHORT_SETTING},
        {IGMP_ENABLE, W_FLAG_SETTING},
        {LBAND_FREQUENCY, W_REAL_SETTING},
        {SYMBOL_RATE, W_REAL_STATUS_SETTING},
        {GOLD_CODE, W_LONG_SETTING},
        {ISI_ENABLE, W_FLAG_SETTING},
        {INPUT_STREAM_IDENTIFIER, W_SHORT_SETTING},
        {TARGET_MODCOD, W_ENUM_SETTING},
        {LNB_POWER, W_FLAG_SETTING},
        {BAND, W_FLAG_SETTING},
        {POLARITY, W_FLAG_SETTING},
        {HI_VOLTAGE_SWITCH, W_FLAG_SETTING},
        {LONG_LINE_COMPENSATION_SWITCH, W_FLAG_SETTING},
        {POLARITY_SWITCHING_VOLTAGE, W_FLAG_SETTING},
        {BAND_SWITCHING_TONE_FREQUENCY, W_FLAG_SETTING},
        {DVB_SIGNAL_TYPE_CONTROL, W_ENUM_SETTING},
        {CAM_WATCHDOG_INTERVAL, W_SHORT_SETTING},
        {FORWARD_ALL_FLAG, W_FLAG_SETTING},
        {FORWARD_NULLS_FLAG, W_FLAG_SETTING},
        {STREAM_DESTINATION_IP, W_TEXT_SETTING},
        {STREAM_DESTINATION_PORT, W_SHORT_SETTING},
        {CS_SERVER_IP, W_TEXT_SETTING},
        {CS_SERVER_PORT, W_SHORT_SETTING},
    };
}

// Takes the list by value, so the caller's list stays whole and the shortened copy is returned. A
// parameter in missing that the list does not have changes nothing.
inline Words without(Words words, std::set<ReceiverParameter> missing) {
    words.erase(std::remove_if(words.begin(), words.end(),
                               [&](const RecordingReceiver::Word& w) { return missing.count(w.first) != 0; }),
                words.end());
    return words;
}

const char RECORDED_RECEIVER_ADDRESS[] = "127.0.0.2";

// Makes a receiver the logged-in current one and captures what a command prints.
class RecordingReceiverTest : public ::testing::Test {
protected:
    // hdev borrows the receiver that the fixture owns, and the fixture is destroyed after this
    // call, so the pointer must go before its target does.
    void TearDown() override {
        hdev = nullptr;
        loggedIn = false;
        deviceIPStr[0] = '\0';
    }

    RecordingReceiver& logIn(const Words& words) {
        // A second login in one test destroys the earlier receiver, so references from the first
        // call end here and hdev must be set again.
        receiver.reset(new RecordingReceiver(words));
        hdev = receiver.get();
        loggedIn = true;
        // The address a login keeps, whose table lock the commands take in this test's folder.
        ownLockFolder();
        snprintf(deviceIPStr, sizeof deviceIPStr, "%s", RECORDED_RECEIVER_ADDRESS);
        return *receiver;
    }

    // A template, so that lambdas with captures work as well as plain function pointers. The text
    // is the return value, so the command's own result comes back through the reference.
    template <typename Command>
    std::string printed(Command command, int& result) {
        ::testing::internal::CaptureStdout();
        result = command();
        return ::testing::internal::GetCapturedStdout();
    }

    // The events of the receiver's log that start with the given word.
    std::vector<std::string> events(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& e : receiver->log) {
            // An event shorter than the prefix compares unequal, so no length check is needed. The
            // prefix "set" finds both plain stores and list stores, but not refused ones.
            if (e.compare(0, prefix.size(), prefix) == 0) {
                found.push_back(e);
            }
        }
        return found;
    }

    // Asks the model about each parameter number below MAX_RECEIVER_PARAM. An empty answer after a
    // command means that it left no parameter pending for the next apply.
    std::vector<ReceiverParameter> dirtyParameters() const {
        std::vector<ReceiverParameter> dirty;
        for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
            if (receiver->isDirty(static_cast<ReceiverParameter>(i))) {
                dirty.push_back(static_cast<ReceiverParameter>(i));
            }
        }
        return dirty;
    }

    std::unique_ptr<RecordingReceiver> receiver;
};

#endif
