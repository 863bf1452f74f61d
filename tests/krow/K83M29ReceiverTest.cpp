// A K83M29 against the simulated K83M29 on the scripted network: login and read-back, the
// status poll and its acceptance rules, the PID, IP-remap, RF and network writes in the apply
// order, the password change and the reset, and what each unanswered exchange costs in virtual
// time. The simulated receiver checks every signature and stays silent on a bad one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "K83M29TestModel.h"
#include "MessageRandom.h"
#include "Password.h"
#include "ReceiverSecrets.h"
#include "ScriptedNetwork.h"
#include "SimulatedK83M29Receiver.h"
#include "support/FaultMatrix.h"
#include "support/RefusedStatusPoll.h"
#include "support/SecretsEnvironment.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace faultmatrix;

const SimMac MAC = {0x02, 0x47, 0x19, 0x0a, 0x0b, 0x0c};
const char* const PASSWORD = "secret";
const int LINK_TIMEOUT_MS = 4000;
// Ports of tables this model does not have; the read-back must send nothing to them.
const uint16_t ABSENT_TABLE_PORTS[] = {ktabport::CA_PROGRAM, ktabport::CAM_WATCHDOG, ktabport::FIXED_KEYS,
                                       ktabport::CIPHER_SABER, ktabport::KEY_SERVER};

// Joins the model and the simulated receiver through one scripted network, so elapsed times are
// virtual and can be compared exactly. Members are destroyed in reverse order: the model goes
// before the receiver, and both before the network they use.
class K83M29Receiver : public ::testing::Test {
protected:
    void TearDown() override {
        // The model has to go first, because its destruction closes the sockets that the next line
        // counts. The random sequence is set through a free function, not the fixture, so it is
        // emptied here to keep one test's values out of the next.
        model.reset();
        EXPECT_EQ(net.openSockets(), 0u) << "the model left a socket open";
        wipeCredentials(&m_sec);
        setMessageRandomSequence({});
    }

    // Prepares the receiver, builds the model from that receiver's own status packet and connects
    // the two. The state is changed before the packet is taken, so the model sees the requested
    // firmware. With silentStatus the status port is mute before the link opens, which gives a
    // connected model that never received a status.
    void start(unsigned dspByte = 0x2A, bool silentStatus = false) {
        K83M29SimConfig config;
        config.password = PASSWORD;
        config.mac = MAC;
        sim = std::make_unique<SimulatedK83M29Receiver>(config);
        sim->update([&](K83M29State& s) {
            s.dspFirmware = static_cast<uint8_t>(dspByte);
            s.krowRf.goldCode = 9750;
            s.krowRf.frequency = 12345;
            s.streamDestination = {{239, 1, 1, 1}, 5000};
        });
        if (silentStatus) {
            sim->setFaults(ktabport::STATUS_POLL, SimFaults{true});
        }
        ASSERT_TRUE(sim->attach(net)) << sim->error();
        Bytes packet = sim->statusPacketNow();
        packet.resize(STATUS_PACKET_SIZE);
        model = std::make_unique<K83M29TestModel>(packet.data());
        // The model needs the simulated receiver's address before connect, since that is where the
        // link goes.
        model->setCurrentParameter(RECEIVER_IP, sim->address(), 0);
        model->setRemote();
        QUELO_ERRORS error = Q_ERROR_FAILED;
        ASSERT_TRUE(model->connect(LINK_TIMEOUT_MS, error, false));
    }
    // Leaves the model with its tables read and its tuner settings current. A failed ASSERT only
    // returns from the function it stands in, so tests wrap this call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void startLoggedIn(unsigned dspByte = 0x2A) {
        ASSERT_NO_FATAL_FAILURE(start(dspByte));
        ASSERT_TRUE(model->login(PASSWORD));
        ASSERT_TRUE(model->readCurrentSettings());
        ASSERT_TRUE(model->updateStatus());
        // Forgets the login and read-back traffic, so that later counts cover only what the test
        // itself causes.
        sim->clearDatagrams();
    }
    std::string current(ReceiverParameter p) { return model->getParameter(p, CURRENT).getM_value(); }

    SecretsEnvironment secrets;
    ScriptedNetwork net;
    std::unique_ptr<SimulatedK83M29Receiver> sim;
    std::unique_ptr<K83M29TestModel> model;
};

TEST_F(K83M29Receiver, LoginReadsThePIDTableAndTheRemapRulesOnly) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Set after start, so the login is the next message to draw a random number. The value shows
    // up low byte first, as 34 12, in bytes 42 and 43.
    setMessageRandomSequence({0x1234});
    ASSERT_TRUE(model->login(PASSWORD));
    std::vector<SimDatagram> login = sim->received(ktabport::PID);
    ASSERT_EQ(login.size(), 1u);
    ASSERT_GE(login[0].bytes.size(), 44u);
    Bytes head(login[0].bytes.begin(), login[0].bytes.begin() + 44);
    Bytes expected(44, 0);
    expected[1] = 1;
    expected[42] = 0x34;
    expected[43] = 0x12;
    EXPECT_EQ(head, expected);
    EXPECT_EQ(login[0].verdict, SimVerdict::ACCEPTED);

    ASSERT_TRUE(model->readCurrentSettings());
    // Two datagrams on the PID port: the login's and the read-back's.
    EXPECT_EQ(sim->received(ktabport::PID).size(), 2u);
    EXPECT_EQ(sim->received(ktabport::IP_REMAP).size(), 1u);
    for (uint16_t port : ABSENT_TABLE_PORTS) {
        EXPECT_TRUE(sim->received(port).empty()) << port;
    }
    EXPECT_EQ(current(STREAM_DESTINATION_IP), "239.1.1.1");
    EXPECT_EQ(current(STREAM_DESTINATION_PORT), "5000");
    EXPECT_EQ(model->getIndexedParameter(PID, 15, CURRENT).asString(), "8191");
}

// The receiver stays silent on a bad signature, so a wrong password looks like an absent receiver
// and costs all four tries before login gives up.
TEST_F(K83M29Receiver, WrongPasswordGetsNoAnswer) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Outcome login = timed([&] { return model->login("wrong"); });
    EXPECT_FALSE(login.succeeded);
    EXPECT_EQ(login.tookMs, CONFIG_EXCHANGE.ms);
    std::vector<SimDatagram> tries = sim->received(ktabport::PID);
    ASSERT_EQ(tries.size(), 4u);
    EXPECT_EQ(tries.back().verdict, SimVerdict::BAD_SIGNATURE);
}

TEST_F(K83M29Receiver, StatusPollRefreshesTheTunerSettings) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    // The receiver holds the frequency in tenths, so the 12345 set by start reads as 1234.5.
    EXPECT_EQ(current(LBAND_FREQUENCY), "1234.5");
    EXPECT_EQ(current(GOLD_CODE), "9750");
    EXPECT_EQ(current(SYMBOL_RATE), "27500");
    EXPECT_EQ(model->getParameter(AUTO_SYMBOL_RATE, CURRENT).asShort(), 0);
    EXPECT_EQ(current(RECEIVER_IP), sim->address());
}

TEST_F(K83M29Receiver, StatusOfAnotherLengthOrReceiverChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    struct Case {
        const char* name;
        SimFaults faults;
    } cases[] = {{"424 bytes", {false, 0, 0, 294}}, {"129 bytes", {false, 0, 1, 0}}, {"131 bytes", {false, 0, 0, 1}}};
    // The last two fault values shorten and lengthen the reply: 130 + 294 = 424, 130 - 1 = 129 and
    // 130 + 1 = 131 bytes. The gold code changes on the receiver first, so a wrongly accepted
    // status would show 1 instead of 9750.
    sim->update([](K83M29State& s) { s.krowRf.goldCode = 1; });
    for (const Case& c : cases) {
        sim->setFaults(ktabport::STATUS_POLL, c.faults);
        EXPECT_TRUE(pollRefusedAtOnce(*model, *sim)) << c.name;
        model->updateStatus();
        EXPECT_EQ(current(GOLD_CODE), "9750") << c.name;
    }
    // With the faults cleared the length is right again, and only the MAC is left as a reason to
    // refuse.
    sim->clearFaults();
    sim->update([](K83M29State& s) { s.mac[5] = 0x99; });
    EXPECT_TRUE(pollRefusedAtOnce(*model, *sim));
    EXPECT_EQ(current(GOLD_CODE), "9750");
}

TEST_F(K83M29Receiver, TargetModcodAloneSendsTheWholeRFMessage) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    ASSERT_TRUE(model->setParameter(TARGET_MODCOD, "7"));
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    // A fresh status has to be fetched before updateStatus can show the new modcod as the receiver
    // reports it.
    ASSERT_TRUE(model->getStatus());
    std::vector<SimDatagram> rf = sim->received(ktabport::RF);
    ASSERT_EQ(rf.size(), 1u);
    ASSERT_EQ(rf[0].bytes.size(), 40u);
    // Only the modcod was set, yet the message repeats the settings learned from the status: 6B 6C
    // is the symbol rate 27500, 30 39 the frequency 12345 and 00 00 26 16 the gold code 9750. The
    // last two of these bytes carry the new 7.
    EXPECT_EQ(Bytes(rf[0].bytes.begin(), rf[0].bytes.begin() + 18),
              (Bytes{0x6B, 0x6C, 0x30, 0x39, 0x01, 0x06, 0x26, 0x16, 0x00, 0x00, 0x26, 0x16, 0, 0, 0, 0, 0x00, 0x07}));
    EXPECT_EQ(rf[0].verdict, SimVerdict::ACCEPTED);
    EXPECT_TRUE(sim->received(ktabport::PID).empty());
    EXPECT_TRUE(sim->received(ktabport::NETWORK).empty());
    ASSERT_TRUE(model->updateStatus());
    EXPECT_EQ(current(TARGET_MODCOD), "7");
}

// The RF message carries every tuner setting, and a model without a status does not know the
// others. Sending it would overwrite them, so apply must fail before any exchange: no virtual time
// passes and no datagram leaves.
TEST_F(K83M29Receiver, ReceiverThatNeverReportedStatusIsNotTuned) {
    ASSERT_NO_FATAL_FAILURE(start(0x2A, true));
    ASSERT_TRUE(model->login(PASSWORD));
    ASSERT_TRUE(model->setParameter(TARGET_MODCOD, "7"));
    const Outcome apply = timed([&] { return model->apply(ALL_PARAMETERS); });
    EXPECT_FALSE(apply.succeeded);
    EXPECT_EQ(apply.tookMs, 0) << "refused without asking";
    EXPECT_TRUE(sim->received(ktabport::RF).empty());
}

TEST_F(K83M29Receiver, ForwardAllOnThenOffKeepsTheDestination) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    model->setParameter(FORWARD_ALL_FLAG, "1");
    model->setParameter(FORWARD_NULLS_FLAG, "0");
    model->setParameter(STREAM_DESTINATION_IP, "239.2.2.2");
    model->setParameter(STREAM_DESTINATION_PORT, "6000");
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    K83M29State after = sim->snapshot();
    // Forwarding all without nulls is mode 3; clearing the flag below returns it to mode 1. The
    // second apply changes only the flag, so the port must still be the 6000 written by the first.
    EXPECT_EQ(after.streamingMode, 3);
    EXPECT_EQ(after.streamDestination.ip, (SimAddress{239, 2, 2, 2}));
    EXPECT_EQ(after.streamDestination.port, 6000);
    model->setParameter(FORWARD_ALL_FLAG, "0");
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    after = sim->snapshot();
    EXPECT_EQ(after.streamingMode, 1);
    EXPECT_EQ(after.streamDestination.port, 6000);
}

// The PID table is written as a whole, so without a good read the model has no base for the
// entries the user did not touch.
TEST_F(K83M29Receiver, FailedPIDReadLeavesTheTableUnwritten) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(model->login(PASSWORD));
    sim->setFaults(ktabport::PID, SimFaults{true});
    const Outcome read = timed([&] { return model->readCurrentSettings(); });
    EXPECT_FALSE(read.succeeded);
    EXPECT_EQ(read.tookMs, CONFIG_EXCHANGE.ms);
    // Drops the tries of the failed read. The port stays mute, but the simulated receiver still
    // records what reaches it, so the empty list below proves that apply sent nothing.
    sim->clearDatagrams();
    model->setParameter(FORWARD_ALL_FLAG, "1");
    EXPECT_FALSE(model->apply(ALL_PARAMETERS));
    EXPECT_TRUE(sim->received(ktabport::PID).empty());
}

TEST_F(K83M29Receiver, RemapEnableTwoNeedsFirmwareTwoTen) {
    // 0x2A is firmware 2.10 and 0x29 is 2.9. With both flags requested, the first must write 2 and
    // the second falls back to 1, because it lacks multicast source remapping.
    for (unsigned dsp : {0x2Au, 0x29u}) {
        ASSERT_NO_FATAL_FAILURE(startLoggedIn(dsp));
        model->setParameter(IP_REMAP_ENABLE, "1");
        model->setParameter(MCAST_SOURCE_REMAP, "1");
        ASSERT_TRUE(model->apply(ALL_PARAMETERS)) << dsp;
        EXPECT_EQ(sim->snapshot().ipRemapEnable, dsp == 0x2A ? 2 : 1) << dsp;
        // The model closes its sockets before its receiver goes, and both must be gone before the
        // next round builds a new pair on the same network.
        model.reset();
        sim.reset();
    }
}

// One change is pending for each message, which exposes the order PID, RF, IP remap, network. The
// first two are acknowledged and become current; the unanswered remap ends the apply, so the
// network settings are never sent.
TEST_F(K83M29Receiver, UnacknowledgedRemapStopsBeforeTheNetwork) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    sim->setFaults(ktabport::IP_REMAP, SimFaults{true});
    model->setIndexedParameter(PID, 0, "256");
    model->setParameter(GOLD_CODE, "262141");
    model->setParameter(IP_REMAP_ENABLE, "1");
    model->setParameter(SUBNET_MASK, "255.255.0.0");
    const Outcome apply = timed([&] { return model->apply(ALL_PARAMETERS); });
    EXPECT_FALSE(apply.succeeded);
    // The PID and RF messages are answered at once and cost no virtual time, so the total is that
    // of the one unanswered exchange.
    EXPECT_EQ(apply.tookMs, CONFIG_EXCHANGE.ms);
    EXPECT_EQ(sim->received(ktabport::IP_REMAP).size(), static_cast<size_t>(TRIES));
    EXPECT_EQ(model->getIndexedParameter(PID, 0, CURRENT).asString(), "256");
    EXPECT_EQ(current(GOLD_CODE), "262141");
    EXPECT_TRUE(sim->received(ktabport::NETWORK).empty());
    EXPECT_EQ(sim->snapshot().krowRf.goldCode, 262141u);
}

TEST_F(K83M29Receiver, UnacknowledgedPasswordChangeKeepsTheOldOne) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    unsigned char key[16];
    ASSERT_TRUE(ReceiverSecrets::transportKey(key));
    char newPassword[] = "fresh";
    sim->setFaults(ktabport::SET_PASSWORD, SimFaults{true});
    const Outcome lost = timed([&] { return model->changePassword(newPassword, key); });
    EXPECT_FALSE(lost.succeeded);
    EXPECT_EQ(lost.tookMs, CONFIG_EXCHANGE.ms);
    EXPECT_EQ(sim->received(ktabport::SET_PASSWORD).size(), static_cast<size_t>(TRIES));
    sim->clearFaults();
    // The change was lost on its way: the receiver keeps its password.
    sim->update([](K83M29State& s) { s.password = PASSWORD; });
    // The receiver accepts only a message signed with its own password, so a successful apply
    // shows which password the model signs with.
    model->setParameter(TARGET_MODCOD, "3");
    EXPECT_TRUE(model->apply(ALL_PARAMETERS)) << "still signed with the old password";

    // The same buffer is passed again, so the failed attempt must have left its text intact for
    // the receiver to end up with "fresh".
    EXPECT_TRUE(model->changePassword(newPassword, key));
    EXPECT_EQ(sim->snapshot().password, "fresh");
    model->setParameter(TARGET_MODCOD, "4");
    EXPECT_TRUE(model->apply(ALL_PARAMETERS)) << "signed with the new password";
}

TEST_F(K83M29Receiver, NetworkChangeFollowsTheReceiverAndResetIsSigned) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    const std::string target = net.freeAddress();
    model->setParameter(RECEIVER_IP, target);
    // Nothing answers at the old address any more: its link check waits out its four polls, and
    // the link reopened at the new address is answered at once.
    const Outcome apply = timed([&] { return model->apply(ALL_PARAMETERS); });
    ASSERT_TRUE(apply.succeeded);
    EXPECT_EQ(apply.tookMs, STATUS_POLL.ms);
    EXPECT_EQ(current(RECEIVER_IP), target);
    EXPECT_EQ(sim->address(), target);
    // The reset goes out over the reopened link. The receiver ignores badly signed messages, so a
    // count of 1 shows that the signature still held after the move.
    EXPECT_TRUE(model->reset());
    EXPECT_EQ(sim->snapshot().resets, 1);
}

TEST_F(K83M29Receiver, SocketsStayFlatAcrossReconnects) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    const size_t before = net.openSockets();
    // A socket left behind by disconnect or connect would add up over the 20 rounds. The count of
    // zero after the last disconnect also rules out one that was open from the start.
    for (int i = 0; i < 20; ++i) {
        model->disconnect();
        QUELO_ERRORS error = Q_ERROR_FAILED;
        ASSERT_TRUE(model->connect(LINK_TIMEOUT_MS, error, false));
        ASSERT_TRUE(model->login(PASSWORD));
    }
    EXPECT_EQ(net.openSockets(), before);
    model->disconnect();
    EXPECT_EQ(net.openSockets(), 0u);
}

}  // namespace
