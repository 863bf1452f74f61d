// The K41M09 model against the simulated K41M09 on the scripted network: each message byte
// for byte against the witness, the login on a socket of its own, the read-back, the network
// change followed to a new address, the credentials kept until a change is acknowledged, the
// status poll that only a whole packet of this receiver reaches, the frequency's tenths, the
// PID table that is never written before it is known, and what each unanswered exchange costs
// on the virtual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "K41M09Witness.h"
#include "MessageRandom.h"
#include "Receiver.h"
#include "ReceiverSecrets.h"
#include "ScriptedNetwork.h"
#include "SimulatedK41M09Receiver.h"
#include "support/FaultMatrix.h"
#include "support/OnScriptedNetwork.h"
#include "discovery/ReceiverFactory.h"
#include "discovery/ReceiverSearch.h"

namespace {

using namespace faultmatrix;
using Bytes = std::vector<uint8_t>;

// Has to equal the MAC in the witness's status packet, which is compared whole.
const SimMac WITNESS_MAC = {0x02, 0x47, 0x19, 0x55, 0x00, 0x09};
const char* const PASSWORD = "secret";
const int LINK_TIMEOUT_MS = 4000;
const int PROBE_WAIT_MS = 500;

// The witness's status packet, as the receiver's state.
void witnessState(K41M09SimState& s) {
    // The terminating zero is left out of the copy; the rest of the product id keeps what the
    // state already had.
    const char product[] = "K41M09 witness";
    std::copy(product, product + sizeof product - 1, s.status.productId.begin());
    s.status.dspFirmware = 0x21;
    s.network.subnetMask = {255, 255, 255, 0};
    s.network.gateway = {10, 1, 2, 254};
    s.network.unicastStatusIp = {10, 0, 0, 9};
    s.network.unicastStatusPort = 5000;
    s.network.broadcastStatusPort = 6516;
    s.network.igmp = true;
    s.status.rfStatusValid = 1;
    s.status.microFirmware = 0x0312;
    s.rf.symbolRate = 27500;
    // In tenths: 12345 is shown as 1234.5.
    s.rf.frequency = 12345;
    s.rf.lnbConfig = 0x13;
    // The sign carries the side of the carrier: -9750 is shown as LO_FREQUENCY 9750 with
    // CARRIER_OVER_LO 0.
    s.rf.localOscillator = -9750;
    s.status.codeRate = 2;
    s.status.signalStrength = 105;
    s.status.demodulatorStatus = 0x03;
    // Mantissa and negative power of ten: 1500 with exponent 9 is 1500e-9, shown as 1.50e-06.
    s.status.vberMantissa = 1500;
    s.status.vberExponent = 9;
    s.status.uncorrectables = 7;
    s.status.demodulatorGain = 2;
    s.status.ethernetTransmit = 400;
    s.status.ethernetDropped = 3;
    s.status.ethernetReceive = 200;
    s.status.ethernetReceiveError = 4;
    s.status.ethernetTransmitError = 5;
    s.status.dvbAccepted = 6000;
    s.status.frontEndLockLoss = 8;
    s.status.syncLoss = 9;
    // 0x2000 marks an entry in use, so these two words are PIDs 100 and 256.
    s.pidWords[0] = 0x2064;
    s.pidWords[1] = 0x2100;
    // 2 to the power of 48, plus 1, sets a bit in the top and in the bottom 16-bit word of the
    // counter. A decoder that drops or swaps a part cannot arrive at 281474976710657.
    s.status.totalDvbPacketsAccepted = (1ull << 48) + 1;
    s.status.totalDvbPacketsInError = 2;
    s.status.totalEthernetPacketsOut = 123456789012ull;
    s.status.totalUncorrectableTsPackets = 5;
}

// Holds one simulated receiver and the model linked to it. Tests call start() when the login or
// the first read-back is what they examine, and startLoggedIn() when they need a model that
// already knows its status and PID table. Both hold ASSERTs, which leave only the helper, so
// callers wrap them in ASSERT_NO_FATAL_FAILURE to stop the test as well.
class K41M09Receiver : public OnScriptedNetwork<> {
protected:
    // A receiver in the witness's state, and an object made from its probe reply and linked
    // to it, as the login command makes one.
    void start(bool followAddressChange = true) {
        K41M09SimConfig config;
        config.password = PASSWORD;
        config.mac = WITNESS_MAC;
        config.followAddressChange = followAddressChange;
        sim = std::make_unique<SimulatedK41M09Receiver>(config);
        sim->update(witnessState);
        ASSERT_TRUE(sim->attach(net)) << sim->error();
        // Taken after the state is set and the simulator attached, so the model starts from the
        // witness's values and the address the simulator really has.
        Bytes packet = sim->statusPacketNow();
        model.reset(ReceiverFactory::Create(packet.data(), packet.size(), sim->address(), 0, true));
        ASSERT_NE(model, nullptr);
        // Starts as a failure, so it cannot read as success before connect has set it.
        QUELO_ERRORS error = Q_ERROR_FAILED;
        ASSERT_TRUE(model->connect(LINK_TIMEOUT_MS, error, false));
    }
    void startLoggedIn(bool followAddressChange = true) {
        ASSERT_NO_FATAL_FAILURE(start(followAddressChange));
        ASSERT_TRUE(model->login(PASSWORD));
        // The status poll supplies the RF and network values and the read-back the PID table;
        // later tests build on both being known.
        showStatus();
        ASSERT_TRUE(model->readCurrentSettings());
        // Drops the traffic of the set-up, so the counts and ports a test checks are those of its
        // own exchanges.
        sim->clearDatagrams();
    }
    // One port for each datagram the receiver got, in order and with repeats. Comparing the list
    // with a single port therefore also proves that there was no second try and no other message.
    std::vector<uint16_t> portsReceived() const {
        std::vector<uint16_t> ports;
        for (const SimDatagram& d : sim->datagrams()) {
            // The log holds the receiver's replies too.
            if (d.direction == SimDirection::RECEIVED) {
                ports.push_back(d.localPort);
            }
        }
        return ports;
    }

    Bytes lastReceived(uint16_t p) const {
        std::vector<SimDatagram> got = sim->received(p);
        // With nothing received this is empty, so a comparison with a witness message fails
        // instead of reading past the end.
        return got.empty() ? Bytes() : got.back().bytes;
    }
    std::string current(ReceiverParameter p) { return model->getParameter(p, CURRENT).getM_value(); }
    // The poll and the update of the shown values are separate steps, and current() is read after
    // both. The poll's result is dropped here, so a failed one shows only in the values.
    void showStatus() {
        model->getStatus();
        model->updateStatus();
    }
    // The RF settings of the witness's RF message.
    void setWitnessRF() {
        // Must describe the same settings as the witness's RF message, as the two are compared
        // byte for byte: 1234.5 goes out as 12345 tenths, and 9750 with the carrier not over it as
        // -9750.
        const std::pair<ReceiverParameter, const char*> rf[] = {
            {LBAND_FREQUENCY, "1234.5"}, {SYMBOL_RATE, "27500"},    {LNB_POWER, "1"},
            {BAND, "0"},                 {POLARITY, "1"},           {HI_VOLTAGE_SWITCH, "0"},
            {LONG_LINE_COMPENSATION_SWITCH, "1"}, {LO_FREQUENCY, "9750"}, {CARRIER_OVER_LO, "0"},
        };
        for (const auto& setting : rf) {
            ASSERT_TRUE(model->setParameter(setting.first, setting.second)) << setting.first;
        }
    }

    // Declared before the model so that it outlives it: members are destroyed in reverse order,
    // and the model's link is gone before the receiver it talks to.
    std::unique_ptr<SimulatedK41M09Receiver> sim;
    std::unique_ptr<Receiver> model;
};

TEST_F(K41M09Receiver, TheSimulatorBuildsTheWitnessStatusPacket) {
    ASSERT_NO_FATAL_FAILURE(start());
    // A copy, because the address field depends on where this run's receiver was attached and is
    // patched below.
    Bytes expected = k41m09witness::STATUS;
    const SimAddress bound = sim->snapshot().network.ip;
    std::copy(bound.begin(), bound.end(), expected.begin() + 40);  // where the receiver runs
    EXPECT_EQ(sim->statusPacketNow(), expected);
}

TEST_F(K41M09Receiver, LoginIsTheSignedPIDRequestOnASocketOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(start());
    sim->clearDatagrams();
    // Two values for two signed requests, the login's and the read-back's. With equal values both
    // must match the same witness bytes.
    setMessageRandomSequence({0x1234, 0x1234});
    ASSERT_TRUE(model->login(PASSWORD));
    ASSERT_TRUE(model->readCurrentSettings());
    std::vector<SimDatagram> got = sim->received(ktabport::PID);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes, k41m09witness::PID_REQUEST);
    EXPECT_EQ(got[1].bytes, k41m09witness::PID_REQUEST);
    // The requests are identical, so only the source port tells the two sockets apart.
    EXPECT_NE(got[0].peerPort, got[1].peerPort) << "the login does not use the configuration socket";
    EXPECT_EQ(model->getIndexedParameter(PID, 0, CURRENT).getM_value(), "100");
    // A read-back sets the pending value along with the current one, so an untouched entry is
    // written back as it was.
    EXPECT_EQ(model->getIndexedParameter(PID, 1, PENDING).getM_value(), "256");
    EXPECT_EQ(model->getIndexedParameter(PID, 15, CURRENT).getM_value(), "8191");
    // Counts the entries that are not the null PID: 100 and 256 of the 16.
    EXPECT_EQ(model->getParameter(PID_COUNT, CURRENT).getM_value(), "2");
}

// The refused password signs nothing later: the record still holds the accepted one.
TEST_F(K41M09Receiver, AWrongPasswordIsTriedFourTimesAndForgotten) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    const Outcome login = timed([this] { return model->login("wrong"); });
    EXPECT_FALSE(login.succeeded);
    // The receiver does not answer a bad signature, so a refused login costs as much as a silent
    // receiver: the full wait of all tries.
    EXPECT_EQ(login.tookMs, CONFIG_EXCHANGE.ms);
    std::vector<SimDatagram> got = sim->received(ktabport::PID);
    ASSERT_EQ(got.size(), static_cast<size_t>(TRIES));
    for (const SimDatagram& d : got) {
        EXPECT_EQ(d.verdict, SimVerdict::BAD_SIGNATURE);
    }
    // Signed with whatever password the model now holds; its acceptance shows that the refused one
    // did not replace it.
    EXPECT_TRUE(model->readCurrentSettings());
    EXPECT_EQ(sim->received(ktabport::PID).back().verdict, SimVerdict::ACCEPTED);
}

TEST_F(K41M09Receiver, ReadBackMasksTheEntriesAndTheWriteMarksThem) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Set before the read-back: a PID without the mark, and a word with every bit set, of which
    // only the low 13 bits are the PID. 0xFFFF must read as 8191.
    sim->update([](K41M09SimState& s) {
        s.pidWords[1] = 0x0100;
        s.pidWords[2] = 0xFFFF;
    });
    ASSERT_TRUE(model->login(PASSWORD));
    ASSERT_TRUE(model->readCurrentSettings());
    EXPECT_EQ(model->getIndexedParameter(PID, 1, CURRENT).getM_value(), "256");
    EXPECT_EQ(model->getIndexedParameter(PID, 2, CURRENT).getM_value(), "8191");

    sim->clearDatagrams();
    // The value is the one already there, but setting it still marks the table for writing.
    ASSERT_TRUE(model->setIndexedParameter(PID, 1, "256"));
    setMessageRandomSequence({0x1234});
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_EQ(lastReceived(ktabport::PID), k41m09witness::PID_WRITE);
    // The whole table is written, not just the edited entry, so the receiver's 0xFFFF is replaced
    // by the plain null PID.
    EXPECT_EQ(sim->snapshot().pidWords[2], 0x1FFF);
    // No RF or network value was changed, so neither group may be sent.
    EXPECT_TRUE(sim->received(ktabport::RF).empty());
    EXPECT_TRUE(sim->received(ktabport::NETWORK).empty());
}

TEST_F(K41M09Receiver, AnRFChangeSendsTheRFMessageAlone) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    ASSERT_NO_FATAL_FAILURE(setWitnessRF());
    setMessageRandomSequence({0x1234});
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_EQ(lastReceived(ktabport::RF), k41m09witness::RF);
    EXPECT_EQ(portsReceived(), std::vector<uint16_t>{ktabport::RF});
    // No status poll follows the apply, so these values became current through the acknowledgement
    // alone.
    EXPECT_EQ(current(LBAND_FREQUENCY), "1234.5");
    EXPECT_EQ(current(LONG_LINE_COMPENSATION_SWITCH), "1");
}

// An RF change that is not about the frequency leaves the tuner where the status has it.
TEST_F(K41M09Receiver, TheFrequencyKeepsItsTenths) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    showStatus();
    EXPECT_EQ(current(LBAND_FREQUENCY), "1234.5");
    ASSERT_TRUE(model->setParameter(SYMBOL_RATE, "30000"));
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    K41M09SimState s = sim->snapshot();
    EXPECT_EQ(s.rf.symbolRate, 30000);
    // The frequency is sent again with every RF message. If its tenths were lost on the way,
    // changing the symbol rate would retune 1234.5 to 1234.
    EXPECT_EQ(s.rf.frequency, 12345);
    EXPECT_EQ(s.rf.lnbConfig, 0x13);
    EXPECT_EQ(s.rf.viterbiRate, 8);
    EXPECT_EQ(s.rf.localOscillator, -9750);
}

// The receiver stays where it is (the new address is not on loopback) and answers the re-contact,
// so nothing goes to the new address.
TEST_F(K41M09Receiver, TheNetworkMessagePutsThePortBeforeTheAddress) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    const std::pair<ReceiverParameter, const char*> network[] = {
        {RECEIVER_IP, "10.1.2.3"},       {SUBNET_MASK, "255.255.255.0"}, {DEFAULT_GATEWAY_IP, "10.1.2.254"},
        {UNICAST_STATUS_IP, "10.0.0.9"}, {UNICAST_STATUS_PORT, "5000"},  {BROADCAST_STATUS_PORT, "6516"},
        {IGMP_ENABLE, "1"},
    };
    for (const auto& setting : network) {
        ASSERT_TRUE(model->setParameter(setting.first, setting.second));
    }
    setMessageRandomSequence({0x1234});
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    ASSERT_EQ(sim->received(ktabport::NETWORK).size(), 1u);
    EXPECT_EQ(lastReceived(ktabport::NETWORK), k41m09witness::NETWORK);
    // The acknowledged settings become current even though the simulated receiver has not moved.
    EXPECT_EQ(current(RECEIVER_IP), "10.1.2.3");
    EXPECT_EQ(current(UNICAST_STATUS_PORT), "5000");
    // Looks at what was sent, not at what the simulator got: a datagram to the new address would
    // reach nobody and leave no trace in the simulator's log.
    for (const ScriptedNetwork::Sent& sent : net.sent()) {
        EXPECT_NE(sent.to, "10.1.2.3") << "port " << sent.port;
    }
}

TEST_F(K41M09Receiver, ANetworkChangeFollowsTheReceiverToItsNewAddress) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    // Must be an address the simulator can move to, since this test lets it follow the change.
    const std::string moved = net.freeAddress();
    ASSERT_FALSE(moved.empty());
    ASSERT_TRUE(model->setParameter(RECEIVER_IP, moved));
    // A second setting in the same message shows that the rest of it is stored as well when the
    // address moves.
    ASSERT_TRUE(model->setParameter(IGMP_ENABLE, "0"));
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_EQ(sim->address(), moved);
    EXPECT_FALSE(sim->snapshot().network.igmp);
    EXPECT_EQ(current(RECEIVER_IP), moved);
    EXPECT_EQ(current(IGMP_ENABLE), "0");
    // Asked through the model's own link, which has to have been pointed at the new address by the
    // apply.
    EXPECT_TRUE(model->connected(2000)) << "the link now reaches the new address";
}

TEST_F(K41M09Receiver, APasswordChangeSignsLaterMessagesWithTheNewPassword) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    unsigned char key[16];
    ASSERT_TRUE(ReceiverSecrets::transportKey(key));
    char password[] = "newpass1";
    ASSERT_TRUE(model->changePassword(password, key));
    EXPECT_EQ(lastReceived(ktabport::SET_PASSWORD), k41m09witness::SET_PASSWORD);
    EXPECT_EQ(sim->snapshot().password, "newpass1");
    // The simulator now checks signatures against the new password, so a request still signed with
    // the old one would be refused.
    EXPECT_TRUE(model->readCurrentSettings());
    EXPECT_EQ(sim->received(ktabport::PID).back().verdict, SimVerdict::ACCEPTED);
}

TEST_F(K41M09Receiver, AnUnansweredPasswordChangeKeepsTheOldCredentials) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    // Silent only in its replies: the request is still carried out, which leaves the two sides
    // with different passwords.
    sim->setFaults(ktabport::SET_PASSWORD, SimFaults{true});
    unsigned char key[16];
    ASSERT_TRUE(ReceiverSecrets::transportKey(key));
    char password[] = "newpass1";
    const Outcome change = timed([&] { return model->changePassword(password, key); });
    EXPECT_FALSE(change.succeeded);
    EXPECT_EQ(change.tookMs, CONFIG_EXCHANGE.ms);
    EXPECT_EQ(sim->received(ktabport::SET_PASSWORD).size(), static_cast<size_t>(TRIES));
    EXPECT_EQ(sim->snapshot().password, "newpass1") << "the receiver took it, but never said so";

    // As a receiver that lost the change would have it.
    sim->update([](K41M09SimState& s) { s.password = PASSWORD; });
    // Any signed message would do. Its acceptance shows that the model still signs with the old
    // password after the failed change.
    ASSERT_TRUE(model->setParameter(SYMBOL_RATE, "30000"));
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_EQ(sim->received(ktabport::RF).back().verdict, SimVerdict::ACCEPTED);
}

TEST_F(K41M09Receiver, ResetCarriesTheResetWord) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    setMessageRandomSequence({0x1234});
    EXPECT_TRUE(model->reset());
    EXPECT_EQ(lastReceived(ktabport::RESET), k41m09witness::RESET);
    // One request and one reset: a repeated try would have counted twice.
    EXPECT_EQ(sim->snapshot().resets, 1);
}

// What a bad reply would have shown differs from what is shown, so a value taken from it shows.
class K41M09BadStatus : public K41M09Receiver {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startLoggedIn());
        showStatus();
        // The starting value must be on display first, or the later check that it is unchanged
        // would prove nothing.
        ASSERT_EQ(current(AGCA), "105");
        sim->update([](K41M09SimState& s) {
            s.status.signalStrength = 200;
            s.rf.symbolRate = 1000;
        });
        sim->clearDatagrams();
    }
    // Each reply ends its try at once, as not this receiver's whole packet.
    void expectNothingShownChanged() {
        const Outcome poll = timed([this] { return model->getStatus(); });
        EXPECT_FALSE(poll.succeeded);
        EXPECT_EQ(poll.tookMs, 0);
        // Called although the poll failed, because this is the step that would show anything the
        // bad packet had left behind.
        model->updateStatus();
        EXPECT_EQ(current(AGCA), "105");
        EXPECT_EQ(current(SYMBOL_RATE), "27500");
        EXPECT_EQ(current(TOTAL_DVB_PACKETS_ACCEPTED), "281474976710657");
        // The tries cost no time here, but each one still sends its request.
        EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), static_cast<size_t>(TRIES));
    }
};

TEST_F(K41M09BadStatus, AShortReplyChangesNoShownValue) {
    // The reply loses its last 44 bytes, 180 down to 136, so many fields are still present and
    // could be decoded by mistake.
    sim->setFaults(ktabport::STATUS_POLL, SimFaults{false, 0, 44});
    expectNothingShownChanged();
}

TEST_F(K41M09BadStatus, AnotherReceiversPacketChangesNoShownValue) {
    // The packet is whole and comes from the right address; only the last byte of its MAC, 0x0A
    // instead of 0x09, gives it away.
    sim->update([](K41M09SimState& s) { s.mac[5] = 0x0A; });
    expectNothingShownChanged();
}

TEST_F(K41M09Receiver, TheStatusDecodesField) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    showStatus();
    // Several values are converted on the way: firmware 0x21 is version 2 and revision 1, signal
    // strength 105 is 98 percent, code rate 2 is shown as 3, and 0x0312 is 786. The total of
    // 123456789012 does not fit in 32 bits.
    const std::pair<ReceiverParameter, const char*> shown[] = {
        {DSP_VERSION, "2"},
        {DSP_REVISION, "1"},
        {SUBNET_MASK, "255.255.255.0"},
        {UNICAST_STATUS_IP, "10.0.0.9"},
        {UNICAST_STATUS_PORT, "5000"},
        {BROADCAST_STATUS_PORT, "6516"},
        {IGMP_ENABLE, "1"},
        {SYMBOL_RATE, "27500"},
        {LO_FREQUENCY, "9750"},
        {CARRIER_OVER_LO, "0"},
        {VITERBI_RATE, "3"},
        {SIGNAL_STRENGTH_AS_PERCENTAGE, "98.000000"},
        {VBER, "1.50e-06"},
        {CARRIER_TO_NOISE, "7.639943"},
        {UNCORRECTABLES, "7"},
        {ETHERNET_TRANSMIT, "400"},
        {ETHERNET_PACKET_DROPPED, "3"},
        {ETHERNET_RECEIVE, "200"},
        {ETHERNET_RECEIVE_ERROR, "4"},
        {ETHERNET_TRANSMIT_ERROR, "5"},
        {DVB_ACCEPTED, "6000"},
        {FRONT_END_LOCK_LOSS, "8"},
        {DATA_SYNC_LOSS, "9"},
        {TOTAL_DVB_PACKETS_RX_IN_ERROR, "2"},
        {TOTAL_ETHERNET_PACKETS_OUT, "123456789012"},
        {TOTAL_UNCORRECTABLE_TS_PACKETS, "5"},
        {RF_FIRMWARE_VERSION, "786"},
    };
    for (const auto& value : shown) {
        EXPECT_EQ(current(value.first), value.second) << value.first;
    }
}

// Reads dropped: nothing is known of the table, so an edit's write must not invent entries.
TEST_F(K41M09Receiver, APIDApplyOnATableNeverReadSendsNothing) {
    // Not startLoggedIn(), which would read the table.
    ASSERT_NO_FATAL_FAILURE(start());
    // The login has to succeed before the port goes silent. Its request is the same as a
    // read-back's, but its reply does not count as having read the table, as the refused apply
    // below shows.
    ASSERT_TRUE(model->login(PASSWORD));
    sim->setFaults(ktabport::PID, SimFaults{true});
    const Outcome readBack = timed([this] { return model->readCurrentSettings(); });
    EXPECT_FALSE(readBack.succeeded);
    EXPECT_EQ(readBack.tookMs, CONFIG_EXCHANGE.ms);
    // The edit itself is accepted; it is the write that is refused, because 15 of the 16 entries
    // are unknown.
    ASSERT_TRUE(model->setIndexedParameter(PID, 0, "100"));
    const Outcome apply = timed([this] { return model->apply(ALL_PARAMETERS); });
    EXPECT_FALSE(apply.succeeded);
    EXPECT_EQ(apply.tookMs, 0) << "refused before anything is sent";
    EXPECT_EQ(sim->received(ktabport::PID).size(), static_cast<size_t>(1 + CONFIG_EXCHANGE.requests))
        << "the login's request and the read-back's tries only";
    for (const SimDatagram& d : sim->received(ktabport::PID)) {
        // Requests and writes share the port, so the size is what shows that no write was among
        // them.
        EXPECT_EQ(d.bytes.size(), k41m09size::PID_REQUEST);
    }
    EXPECT_EQ(sim->snapshot().pidWords[0], 0x2064);
}

// Nothing unacknowledged becomes current, and the group goes again at the next apply.
TEST_F(K41M09Receiver, ASilentRFPortCommitsNothing) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    showStatus();
    sim->setFaults(ktabport::RF, SimFaults{true});
    ASSERT_TRUE(model->setParameter(LBAND_FREQUENCY, "1100"));
    const Outcome apply = timed([this] { return model->apply(ALL_PARAMETERS); });
    EXPECT_FALSE(apply.succeeded);
    EXPECT_EQ(apply.tookMs, CONFIG_EXCHANGE.ms);
    EXPECT_EQ(sim->received(ktabport::RF).size(), static_cast<size_t>(TRIES));
    // Still the value from the status, not the pending 1100.
    EXPECT_EQ(current(LBAND_FREQUENCY), "1234.5");
    sim->clearFaults();
    // Nothing is set again in between: the failed apply kept the pending value and its mark, and
    // 1100 now arrives as 11000 tenths.
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_EQ(sim->snapshot().rf.frequency, 11000);
    EXPECT_EQ(current(LBAND_FREQUENCY), "1100");
}

TEST_F(K41M09Receiver, GarbageOnThePIDPortIsNoAcknowledgementWhenShort) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    // The reply is noise and one byte too short; the length is what must keep it from passing as
    // an acknowledgement.
    sim->setFaults(ktabport::PID, SimFaults{false, 0, 1, 0, 0, true});
    ASSERT_TRUE(model->setIndexedParameter(PID, 3, "300"));
    const Outcome apply = timed([this] { return model->apply(ALL_PARAMETERS); });
    EXPECT_FALSE(apply.succeeded);
    EXPECT_EQ(apply.tookMs, 0) << "a short reply ends its try at once";
    EXPECT_EQ(sim->received(ktabport::PID).size(), static_cast<size_t>(TRIES));
    // Entry 3 keeps the null PID it was read with, as the write was not acknowledged.
    EXPECT_EQ(model->getIndexedParameter(PID, 3, CURRENT).getM_value(), "8191");
}

// The probe of one address: the status request builds the model, a discovery request gets nothing.
TEST_F(K41M09Receiver, TheProbeFindsItByItsStatusOnly) {
    ASSERT_NO_FATAL_FAILURE(start());
    ReceiverSearch search;
    // The last argument picks the kind of probe: 1 asks for the status, 2 further down sends the
    // discovery request.
    std::unique_ptr<Receiver> byStatus(search.getRemote(sim->address(), PROBE_WAIT_MS, 1, 1));
    ASSERT_NE(byStatus, nullptr);
    EXPECT_EQ(byStatus->getParameter(DEVICE_TYPE, CURRENT).asShort(), R_K41M09);
    EXPECT_EQ(byStatus->getParameter(RECEIVER_MAC, CURRENT).getM_value(), "02-47-19-55-00-09");
    // Taken after the first probe, so the difference below covers only the discovery probe.
    const long long asked = net.nowMicros();
    std::unique_ptr<Receiver> byDiscovery(search.getRemote(sim->address(), PROBE_WAIT_MS, 1, 2));
    EXPECT_EQ(byDiscovery, nullptr);
    EXPECT_EQ(net.nowMicros() - asked, PROBE_WAIT_MS * 1000LL) << "one unanswered wait";
    // The request did arrive and nothing was sent back, so the empty result comes from the
    // receiver's silence and not from a probe that was not sent.
    ASSERT_EQ(sim->received(SimulatedReceiver::DISCOVERY_PORT).size(), 1u);
    EXPECT_TRUE(sim->sent(SimulatedReceiver::DISCOVERY_PORT).empty());
}

}  // namespace
