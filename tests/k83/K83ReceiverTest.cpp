// A K83Base model against the simulated K83 receiver on the scripted network: the login, the
// signed requests byte for byte against the witness, the identify link check, the exchanges'
// tests of what a reply must be, the settings and their read-back, the network change followed
// to a new port or address, and what a silent or flooding receiver costs, exactly, in virtual
// time.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "K83TestModel.h"
#include "K83Witness.h"
#include "MessageRandom.h"
#include "ScriptedNetwork.h"
#include "WireFormat.h"
#include "support/FaultMatrix.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace faultmatrix;

// The simulated receiver's identity. The identify tests put foreign replies against it that differ
// in a single byte.
const SimMac WITNESS_MAC = {0x02, 0x47, 0x19, 0xAA, 0xBB, 0xCC};
// Used both by the simulator and for the login, and the witness bytes are signed with it, so it
// cannot be changed here alone. Inside this namespace the name means this text and not the
// parameter PASSWORD.
const char* const PASSWORD = "secret";
// Also the exact time an unanswered identify takes in these tests, because it makes a single wait.
const int LINK_TIMEOUT_MS = 4000;
// The simulator reads a password change with this key, so changePassword has to be given the same
// one for the change to be understood.
const std::array<uint8_t, 16> WITNESS_KEY = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// The re-contact after a network change: one identify exchange of 2 s at the old address.
const int RECONTACT_WAIT_MS = 2000;

// A test calls start() for a connected model or loggedIn() for one that has also accepted the
// password, then compares what the simulator received with what the model stored. Time is virtual,
// so durations are compared exactly. Faults and queued random values must be set before the
// request they are meant for.
class K83Receiver : public ::testing::Test {
protected:
    // The model is released before the sockets are counted, since it still holds its link until
    // then. The random sequence lives outside the fixture, so it is emptied here to keep one
    // test's values out of the next.
    void TearDown() override {
        model.reset();
        EXPECT_EQ(net.openSockets(), 0u) << "the model left a socket open";
        setMessageRandomSequence({});
    }

    // The order matters: the simulator is attached before its address is used, the model is opened
    // from its discovery reply, and the link is opened last. A failed assertion leaves this
    // function only, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void start(const std::string& name = "K83M42") {
        K83SimConfig config;
        config.model = name;
        config.password = PASSWORD;
        config.mac = WITNESS_MAC;
        config.transportKey = WITNESS_KEY;
        sim = std::make_unique<SimulatedK83Receiver>(config);
        // Known status values for the tests to find again: the level reads back as -40, and a
        // locked value of 2 as DATA_LOCK 1.
        sim->update([](K83SimState& s) {
            s.status.signalLevel = -40;
            s.status.locked = 2;
        });
        ASSERT_TRUE(sim->attach(net)) << sim->error();
        reply = sim->discoveryReplyNow();
        // Zero-fills the discovery reply up to the size of a status packet, as the model is opened
        // on a buffer of that size.
        reply.resize(STATUS_PACKET_SIZE);
        model = openK83(name, reply.data(), sim->address());
        ASSERT_NE(model, nullptr);
        QUELO_ERRORS error = Q_ERROR_SUCCESS;
        ASSERT_TRUE(r().connect(LINK_TIMEOUT_MS, error, false));
    }

    // The received datagrams are cleared at the end, so counts and opcode lists in a test start
    // with its own requests and leave out the login poll.
    void loggedIn(const std::string& name = "K83M42") {
        ASSERT_NO_FATAL_FAILURE(start(name));
        ASSERT_TRUE(r().login(PASSWORD));
        sim->clearDatagrams();
    }

    K83Base& r() { return model->receiver(); }
    uint16_t port() const { return sim->commandPort(); }
    // Gives an empty result when nothing has arrived, so a comparison with witness bytes fails
    // normally instead of reading from an empty list.
    Bytes lastReceived() const {
        auto got = sim->received(port());
        return got.empty() ? Bytes() : got.back().bytes;
    }
    // Joins the first two bytes, high byte first: 0x80 and 0x0C give 0x800C. A datagram too short
    // to have an opcode is listed as 0, so it still shows up in the comparison.
    std::vector<uint16_t> opcodesReceived() const {
        std::vector<uint16_t> opcodes;
        for (const SimDatagram& d : sim->received(port())) {
            opcodes.push_back(d.bytes.size() >= 2 ? static_cast<uint16_t>(d.bytes[0] << 8 | d.bytes[1]) : 0);
        }
        return opcodes;
    }

    // Members are destroyed in reverse order, so the network declared first outlives the simulator
    // and the model that use it, and the reply buffer outlives the model.
    ScriptedNetwork net;
    std::unique_ptr<SimulatedK83Receiver> sim;
    std::vector<unsigned char> reply;
    std::unique_ptr<OpenK83> model;
};

TEST_F(K83Receiver, LoginIsOneSignedPollThatDecodesTheStatus) {
    ASSERT_NO_FATAL_FAILURE(start());
    sim->clearDatagrams();
    // Queued after start() and directly before the login, so the poll is the request that takes
    // the value.
    setMessageRandomSequence({0x1234});
    ASSERT_TRUE(r().login(PASSWORD));
    std::vector<SimDatagram> got = sim->received(port());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, k83witness::STATUS_POLL);
    EXPECT_EQ(got[0].verdict, SimVerdict::ACCEPTED);
    EXPECT_EQ(r().getParameter(SIGNAL_STRENGTH_AS_DBM, CURRENT).asString(), "-40");
    EXPECT_EQ(r().getParameter(DATA_LOCK, CURRENT).getM_value(), "1");
    EXPECT_EQ(model->statusLength(), 94u);
}

// Four polls of 2 s each go unanswered; the refused password signs nothing later.
TEST_F(K83Receiver, WrongPasswordFailsAfterFourPollsAndIsForgotten) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    // The model has already accepted the right password, which is what the last check of this test
    // falls back on.
    const Outcome login = timed([&] { return r().login("wrong"); });
    EXPECT_FALSE(login.succeeded);
    EXPECT_EQ(login.tookMs, STATUS_POLL.ms);
    EXPECT_EQ(sim->received(port()).size(), 4u);
    // The polls did arrive, so the failure comes from the signature and not from a lost link. The
    // receiver stays silent on a bad signature, which is why the login costs the full time of all
    // its tries.
    for (const SimDatagram& d : sim->received(port())) {
        EXPECT_EQ(d.verdict, SimVerdict::BAD_SIGNATURE);
    }
    EXPECT_TRUE(r().getStatus()) << "still signed with the accepted password";
}

TEST_F(K83Receiver, IdentifyChecksTheLink) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    setMessageRandomSequence({0x1234});
    EXPECT_TRUE(r().connected(LINK_TIMEOUT_MS));
    EXPECT_EQ(lastReceived(), k83witness::IDENTIFY);
    // Without a link the check must answer at once. Waiting out the time-out would hold up a
    // caller who has merely disconnected.
    r().disconnect();
    const Outcome unlinked = timed([&] { return r().connected(LINK_TIMEOUT_MS); });
    EXPECT_FALSE(unlinked.succeeded);
    EXPECT_EQ(unlinked.tookMs, 0) << "no socket, no wait";
}

TEST_F(K83Receiver, RequestsAreSignedAsTheWitnessSays) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    setMessageRandomSequence({0x0102});
    EXPECT_TRUE(r().reset());
    EXPECT_EQ(lastReceived(), k83witness::RESET);
    // The reset used up the value queued for it, so the next request needs its own.
    setMessageRandomSequence({0x0102});
    EXPECT_TRUE(r().factoryReset());
    EXPECT_EQ(lastReceived(), k83witness::DEFAULT_CONFIG);
    // Each counter stands at 1 after both calls, so the factory reset is not counted as a plain
    // reset too.
    EXPECT_EQ(sim->snapshot().resets, 1);
    EXPECT_EQ(sim->snapshot().defaultConfigs, 1);
    sim->clearDatagrams();
    // Two values are queued because the first two of the five reads, network and RF, are compared
    // byte for byte; the others are just counted.
    setMessageRandomSequence({0x0102, 0x0102});
    EXPECT_TRUE(r().readCurrentSettings());
    std::vector<SimDatagram> got = sim->received(port());
    ASSERT_EQ(got.size(), 5u) << "network, RF, rules, list, SDT";
    EXPECT_EQ(got[0].bytes, k83witness::READ_NETWORK);
    EXPECT_EQ(got[1].bytes, k83witness::READ_RF);
}

TEST_F(K83Receiver, ReadBackStoresTheReceiversSettings) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Changed before the read-back, so the values below can come only from the receiver's replies.
    sim->update([](K83SimState& s) {
        s.rf = {27500, 9500, 0x7F, 0x0D, -515, 262143, 300, 0x1FF, 7};
        s.network.flags = 0x0006;
    });
    ASSERT_TRUE(r().login(PASSWORD));
    ASSERT_TRUE(r().readCurrentSettings());
    EXPECT_EQ(r().getParameter(LBAND_FREQUENCY, CURRENT).asString(), "950.0");
    // The receiver holds -515, which is split into the magnitude here and the sign in
    // CARRIER_OVER_LO on the next line.
    EXPECT_EQ(r().getParameter(LO_FREQUENCY, CURRENT).asString(), "515");
    EXPECT_EQ(r().getParameter(CARRIER_OVER_LO, CURRENT).getM_value(), "0");
    EXPECT_EQ(r().getParameter(GOLD_CODE, CURRENT).asString(), "262143");
    // The receiver holds 300, and the low byte is what is stored: 300 - 256 = 44.
    EXPECT_EQ(r().getParameter(INPUT_STREAM_IDENTIFIER, CURRENT).asString(), "44");
    EXPECT_EQ(r().getParameter(DHCP_ENABLE, CURRENT).getM_value(), "1");
    EXPECT_EQ(r().getParameter(COMMAND_PORT, CURRENT).asString(), "40000");
    EXPECT_EQ(r().getParameter(RECEIVER_IP, CURRENT).asString(), sim->address());
}

TEST_F(K83Receiver, FailedPollKeepsTheLastStatus) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    // Copied first, because the poll below is given the model's own status buffer and would
    // otherwise be compared with itself.
    Bytes before(model->statusPacket(), model->statusPacket() + STATUS_PACKET_SIZE);
    sim->setFaults(port(), SimFaults{true});
    // Polling straight into the held status is the strictest case: an exchange that wrote there
    // before it had a valid reply would destroy the last good one.
    const Outcome poll = timed([&] { return model->pollInto(const_cast<unsigned char*>(model->statusPacket()), 200); });
    EXPECT_FALSE(poll.succeeded);
    // Each try waits its full 200 ms, so four of them take 800 ms.
    EXPECT_EQ(poll.tookMs, TRIES * 200);
    EXPECT_EQ(sim->received(port()).size(), static_cast<size_t>(TRIES));
    EXPECT_EQ(Bytes(model->statusPacket(), model->statusPacket() + STATUS_PACKET_SIZE), before);
    EXPECT_EQ(model->statusLength(), 94u);
}

// A reply that cannot hold the whole status layout is no status: each try discards it and waits
// on, the poll fails and the last status stays. A longer reply holds the layout and is taken.
TEST_F(K83Receiver, OnlyAReplyHoldingTheWholeLayoutIsStatus) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    const Bytes before(model->statusPacket(), model->statusPacket() + STATUS_PACKET_SIZE);
    // Differs from the -40 read at login, so the text checked in the loop tells whether the new
    // status was taken or the old one kept.
    sim->update([](K83SimState& s) { s.status.signalLevel = -60; });
    struct Case {
        size_t length;
        bool taken;
    };
    const size_t LAYOUT = 94;
    // The accepted length comes last, because taking it replaces the status that the refused cases
    // are compared with.
    for (const Case& c : {Case{2, false}, Case{26, false}, Case{LAYOUT - 1, false}, Case{LAYOUT + 1, true}}) {
        SCOPED_TRACE(c.length);
        sim->clearDatagrams();
        SimFaults faults;
        // Turns the wanted length into a change to the real reply: 26 bytes means cutting off 94 -
        // 26 = 68, and 95 means adding one. The other adjustment stays 0.
        faults.truncateBy = c.length < LAYOUT ? LAYOUT - c.length : 0;
        faults.extendBy = c.length > LAYOUT ? c.length - LAYOUT : 0;
        sim->setFaults(port(), faults);
        EXPECT_EQ(model->pollInto(const_cast<unsigned char*>(model->statusPacket()), 200), c.taken);
        // A good reply ends the exchange at its first request, while a refused one uses up all
        // four tries.
        EXPECT_EQ(sim->received(port()).size(), c.taken ? 1u : 4u);
        // Decodes the held buffer again, so the parameter checked below shows what the buffer
        // contains after the poll.
        r().updateStatus();
        if (c.taken) {
            EXPECT_EQ(model->statusLength(), c.length);
            EXPECT_EQ(r().getParameter(SIGNAL_STRENGTH_AS_DBM, CURRENT).asString(), "-60");
        } else {
            EXPECT_EQ(Bytes(model->statusPacket(), model->statusPacket() + STATUS_PACKET_SIZE), before);
            EXPECT_EQ(model->statusLength(), LAYOUT);
            EXPECT_EQ(r().getParameter(SIGNAL_STRENGTH_AS_DBM, CURRENT).asString(), "-40");
        }
    }
}

TEST_F(K83Receiver, RFChangeGoesOutAsTheWitnessSaysAndIsCommitted) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    ASSERT_TRUE(r().readCurrentSettings());
    // The values match those of the message test with the same witness bytes. The switches that
    // test leaves unset are set to 0 here, so that whatever the read-back stored for them cannot
    // enter the message.
    for (const auto& value : std::vector<std::pair<ReceiverParameter, const char*>>{
             {DVB_SIGNAL_TYPE_CONTROL, "2"}, {LBAND_FREQUENCY, "1234.56"}, {SYMBOL_RATE, "27500"},
             {AUTO_SYMBOL_RATE, "0"}, {GOLD_CODE, "262143"}, {ISI_ENABLE, "1"}, {INPUT_STREAM_IDENTIFIER, "300"},
             {INPUT_STREAM_IDENTIFIER_MASK, "255"}, {TARGET_MODCOD, "7"}, {LNB_POWER, "1"}, {POLARITY, "1"},
             {BAND, "0"}, {HI_VOLTAGE_SWITCH, "0"}, {LONG_LINE_COMPENSATION_SWITCH, "0"},
             {POLARITY_SWITCHING_VOLTAGE, "0"}, {BAND_SWITCHING_TONE_FREQUENCY, "0"}, {LO_FREQUENCY, "975"},
             {CARRIER_OVER_LO, "1"}}) {
        ASSERT_TRUE(r().setParameter(value.first, value.second));
    }
    sim->clearDatagrams();
    setMessageRandomSequence({0x5678});
    ASSERT_TRUE(r().apply(ALL_PARAMETERS));
    EXPECT_EQ(lastReceived(), k83witness::RF_DVBS2);
    EXPECT_EQ(sim->snapshot().rf.goldCode, 262143u);
    EXPECT_FALSE(model->isDirty(LBAND_FREQUENCY));
    // The current value keeps the text as it was set, although the message carries tenths of a
    // megahertz and so rounds 1234.56 to 12346.
    EXPECT_EQ(r().getParameter(LBAND_FREQUENCY, CURRENT).asString(), "1234.56");
    sim->clearDatagrams();
    EXPECT_TRUE(r().apply(ALL_PARAMETERS)) << "nothing dirty";
    EXPECT_TRUE(sim->received(port()).empty());
    // With nothing pending, ALL_PARAMETERS succeeds without sending, but a single parameter such
    // as this one is refused.
    EXPECT_FALSE(r().apply(SYMBOL_RATE));
}

TEST_F(K83Receiver, UnacknowledgedChangeStaysPending) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    ASSERT_TRUE(r().readCurrentSettings());
    ASSERT_TRUE(r().setParameter(SYMBOL_RATE, "30000"));
    // Puts a second group in line behind the RF group. The RF message goes first, and once it has
    // failed the network message is not attempted.
    ASSERT_TRUE(r().setParameter(IGMP_ENABLE, "1"));
    sim->clearDatagrams();
    sim->setFaults(port(), SimFaults{true});
    const Outcome apply = timed([&] { return r().apply(ALL_PARAMETERS); });
    EXPECT_FALSE(apply.succeeded);
    EXPECT_EQ(apply.tookMs, CONFIG_EXCHANGE.ms);
    EXPECT_EQ(opcodesReceived(), std::vector<uint16_t>(4, 0x8000)) << "the network group waits";
    EXPECT_TRUE(model->isDirty(SYMBOL_RATE));
    // The current value changes with an acknowledgement, so it still shows the receiver's rate
    // while 30000 stays pending and can be applied again.
    EXPECT_EQ(r().getParameter(SYMBOL_RATE, CURRENT).asString(), "27500");
}

// Before the list was read back, a change to it is refused before anything is sent, so the
// receiver's entries are not overwritten with empty ones.
TEST_F(K83Receiver, ApplyRefusesListChangesItCannotSend) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    // The read-back is left out on purpose, since it is what makes a list change sendable.
    ASSERT_TRUE(r().setParameter(FORWARD_ALL_FLAG, "1"));
    // This change could be sent by itself. Having it pending shows that the refusal covers the
    // whole apply and that no part of it goes out first.
    ASSERT_TRUE(r().setParameter(SYMBOL_RATE, "30000"));
    EXPECT_FALSE(r().apply(ALL_PARAMETERS));
    EXPECT_TRUE(sim->received(port()).empty());
}

TEST_F(K83Receiver, PasswordChangeIsSignedUnderTheNewPassword) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    char newPassword[] = "newpw";
    unsigned char key[16];
    // changePassword takes arrays it could write to, so it gets a copy and the shared constant
    // stays as it is.
    std::copy(WITNESS_KEY.begin(), WITNESS_KEY.end(), key);
    setMessageRandomSequence({0x5678});
    ASSERT_TRUE(r().changePassword(newPassword, key));
    EXPECT_EQ(lastReceived(), k83witness::SET_PASSWORD);
    EXPECT_EQ(sim->snapshot().password, "newpw");
    EXPECT_TRUE(r().getStatus()) << "later requests carry the new password";
    // Under another transport key the receiver cannot read the change and stays silent.
    key[0] ^= 0xFF;
    char other[] = "other";
    sim->clearDatagrams();
    const Outcome unread = timed([&] { return r().changePassword(other, key); });
    EXPECT_FALSE(unread.succeeded);
    // A receiver that cannot read the change looks the same as one that is not there, so the call
    // waits out all four tries before it fails.
    EXPECT_EQ(unread.tookMs, CONFIG_EXCHANGE.ms);
    EXPECT_EQ(opcodesReceived(), std::vector<uint16_t>(4, 0x8003));
    EXPECT_EQ(sim->snapshot().password, "newpw");
    EXPECT_TRUE(r().getStatus()) << "an unacknowledged change keeps the old credentials";
}

TEST_F(K83Receiver, NetworkChangeWithoutANewPortKeepsTheLink) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    ASSERT_TRUE(r().readCurrentSettings());
    ASSERT_TRUE(r().setParameter(IGMP_ENABLE, "1"));
    sim->clearDatagrams();
    ASSERT_TRUE(r().apply(ALL_PARAMETERS));
    // The change is followed by an identify, which confirms that the receiver can still be
    // reached. The link has not moved, so the first one is answered.
    EXPECT_EQ(opcodesReceived(), (std::vector<uint16_t>{0x8001, 0x800C}));
    // The masked value is 0x0004: IGMP is switched on and DHCP stays off.
    EXPECT_EQ(sim->snapshot().network.flags, 0x0006 & 0x0004);
    EXPECT_EQ(r().getParameter(IGMP_ENABLE, CURRENT).getM_value(), "1");
}

TEST_F(K83Receiver, NetworkChangeToANewAddressFollowsTheReceiver) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    ASSERT_TRUE(r().readCurrentSettings());
    // Taken from the scripted network so that no other endpoint answers there.
    const std::string target = net.freeAddress();
    ASSERT_TRUE(r().setParameter(RECEIVER_IP, target));
    // Nothing is at the old address any more: its identify exchange waits out its 2 s, and the
    // link reopened at the new address is answered at once.
    const Outcome apply = timed([&] { return r().apply(ALL_PARAMETERS); });
    ASSERT_TRUE(apply.succeeded);
    EXPECT_EQ(apply.tookMs, RECONTACT_WAIT_MS);
    EXPECT_EQ(sim->address(), target);
    EXPECT_EQ(r().getParameter(RECEIVER_IP, CURRENT).asString(), target);
    // Checks the link itself, because the stored address alone would not show that the model's
    // socket now talks to the new place.
    EXPECT_TRUE(r().connected(LINK_TIMEOUT_MS));
}

// Makes a datagram that is zero apart from its opcode. Below two bytes there is no room for one,
// so the bytes stay zero and nothing is written past the end.
Bytes opcodeOnly(uint16_t opcode, size_t length) {
    Bytes bytes(length);
    if (length >= 2) {
        bytes[0] = static_cast<uint8_t>(opcode >> 8);
        bytes[1] = static_cast<uint8_t>(opcode);
    }
    return bytes;
}

// A foreign datagram ahead of each reply is discarded and the reply taken in the same try, by
// every exchange.
TEST_F(K83Receiver, DatagramsAheadOfAReplyAreDiscarded) {
    // Each case fails another test a reply must pass. The second and third carry the network
    // read's own opcode, 0x800E, so the length alone gives them away.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"another opcode", opcodeOnly(0x8001, 4)},
        {"a reply of another length", opcodeOnly(0x800E, 19)},
        {"an acknowledgement's length", opcodeOnly(0x800E, 4)},
        {"one byte", Bytes{0x80}},
        {"empty", Bytes{}},
    };
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const bool empty = c.second.empty();
        sim->clearDatagrams();
        SimFaults ahead;
        ahead.leading = {c.second};
        // The fault stays set for the whole round, so each request of this case gets the foreign
        // datagram ahead of its reply.
        sim->setFaults(port(), ahead);
        // An empty datagram ends a read's try, so it goes only ahead of the writes and polls.
        if (!empty) {
            EXPECT_TRUE(r().readCurrentSettings());
            EXPECT_EQ(r().getParameter(COMMAND_PORT, CURRENT).asString(), "40000");
        }
        EXPECT_TRUE(r().reset());
        EXPECT_TRUE(r().getStatus());
        EXPECT_TRUE(r().connected(LINK_TIMEOUT_MS));
        // Each opcode is expected once, in the order of the calls: reset, status poll, identify. A
        // repeat would mean that the foreign datagram had cost a try.
        std::vector<uint16_t> once = {0x800B, 0x8002, 0x800C};
        if (!empty) {
            // The reads run before those three, in the order network, RF, rules, list, SDT.
            once.insert(once.begin(), {0x800E, 0x800D, 0x800A, 0x8007, 0x8008});
        }
        EXPECT_EQ(opcodesReceived(), once);
        sim->clearFaults();
    }
}

// An empty datagram ends the read's try at once; the reply sent behind it answers the next try,
// and the next read discards the reply left over.
TEST_F(K83Receiver, AnEmptyDatagramEndsAReadsTry) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    SimFaults ahead;
    ahead.leading = {Bytes{}};
    // Limited to the first request, so only the network read meets an empty datagram and the later
    // reads run undisturbed.
    sim->addFaultWindow({port(), 1, 1, ahead});
    const Outcome read = timed([&] { return r().readCurrentSettings(); });
    EXPECT_TRUE(read.succeeded);
    EXPECT_EQ(read.tookMs, 0) << "no try waited";
    // 0x800E appears twice because the first try ended early. The second try takes the reply to
    // the first, which leaves one network reply waiting when the RF read starts.
    EXPECT_EQ(opcodesReceived(), (std::vector<uint16_t>{0x800E, 0x800E, 0x800D, 0x800A, 0x8007, 0x8008}));
    EXPECT_EQ(r().getParameter(COMMAND_PORT, CURRENT).asString(), "40000");
    // Shows that the RF read passed over the leftover network reply and stored its own.
    EXPECT_EQ(r().getParameter(SYMBOL_RATE, CURRENT).asString(), "27500");
}

// The identify reply of another receiver, or one of another size, is not this receiver's.
TEST_F(K83Receiver, IdentifyTakesOnlyThisReceiversReply) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    const SimMac otherMac = {0x02, 0x47, 0x19, 0xAA, 0xBB, 0xCD};
    Bytes ours = sim->discoveryReplyNow();
    Bytes shorter(ours.begin(), ours.end() - 1);
    Bytes longer = ours;
    longer.push_back(0);
    // Each reply is wrong in one respect. 0x0112 is this model's own device code, so the first
    // differs in the MAC alone, and 0x0012 belongs to another model of the family.
    const std::vector<std::pair<const char*, Bytes>> foreign = {
        {"another MAC", sim->foreignIdentifyReply(otherMac, 0x0112)},
        {"another device code", sim->foreignIdentifyReply(WITNESS_MAC, 0x0012)},
        {"39 bytes", shorter},
        {"41 bytes", longer},
    };
    for (const auto& c : foreign) {
        SCOPED_TRACE(c.first);
        SimFaults ahead;
        ahead.leading = {c.second};
        sim->setFaults(port(), ahead);
        EXPECT_TRUE(r().connected(LINK_TIMEOUT_MS)) << "the real reply behind it counts";
        // Now the real reply is held back while the foreign one is still sent, so the check has
        // nothing valid to find.
        ahead.silent = true;
        sim->setFaults(port(), ahead);
        const Outcome alone = timed([&] { return r().connected(300); });
        EXPECT_FALSE(alone.succeeded) << "the foreign one alone does not";
        // The foreign reply neither ends the wait early nor starts it again.
        EXPECT_EQ(alone.tookMs, 300);
    }
}

// A receiver that answers each request with a stream of foreign datagrams and never the reply:
// every wait still ends at its one deadline, so the exchanges end within their time-outs.
TEST_F(K83Receiver, AFloodingReceiverCannotHoldAnExchange) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    SimFaults flood;
    flood.silent = true;
    // One datagram has an opcode that neither exchange waits for. The other looks like an identify
    // reply but names another device code, so the identify check must look inside it to refuse it.
    flood.leading = {opcodeOnly(0x8001, 4), sim->foreignIdentifyReply(WITNESS_MAC, 0x0012)};
    // Outlasts both exchanges, which take 4 s each, so datagrams keep arriving up to the last
    // deadline.
    flood.floodForMs = 9000;
    flood.floodEveryMs = 20;
    sim->setFaults(port(), flood);
    const Outcome identify = timed([&] { return r().connected(LINK_TIMEOUT_MS); });
    EXPECT_FALSE(identify.succeeded);
    EXPECT_EQ(identify.tookMs, LINK_TIMEOUT_MS) << "one wait of 4 s, whatever arrives";
    const Outcome reset = timed([&] { return r().reset(); });
    EXPECT_FALSE(reset.succeeded);
    EXPECT_EQ(reset.tookMs, CONFIG_EXCHANGE.ms) << "four tries of 1 s";
    // One identify and four resets: the flood neither adds tries nor cuts them short.
    EXPECT_EQ(opcodesReceived(), (std::vector<uint16_t>{0x800C, 0x800B, 0x800B, 0x800B, 0x800B}));
    // At least 2 x 4000 / 20 = 400 datagrams, which proves that the flood really ran and the times
    // above were not measured on a quiet link.
    EXPECT_GE(sim->sent(port()).size(), 2u * LINK_TIMEOUT_MS / flood.floodEveryMs)
        << "two datagrams every 20 ms through the identify's wait alone";
}

}  // namespace
