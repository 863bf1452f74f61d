// The K62M26 and K62M27 as the program builds them (from their first status packet, by the
// factory) against the simulated video receiver on the scripted network: the login, the status
// poll, the RF, network, password, reset and factory-reset messages, the video-program list,
// the program information and the guide from the stream's SDT, and what each unanswered
// exchange costs in virtual time. The simulated receiver checks every signature and stays
// silent on a bad one.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "MessageRandom.h"
#include "Receiver.h"
#include "ReceiverSecrets.h"
#include "ScriptedNetwork.h"
#include "SimBytes.h"
#include "SimSignature.h"
#include "SimulatedK62M26Receiver.h"
#include "support/FaultMatrix.h"
#include "support/RefusedStatusPoll.h"
#include "support/SecretsEnvironment.h"
#include "discovery/ReceiverFactory.h"
#include "k62m26/SdtSectionBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace faultmatrix;

// The MAC and the password both enter the message signature, so the fixed signatures below hold
// only for these two values. Changing either means computing them again.
const SimMac MAC = {0x02, 0x47, 0x19, 0x01, 0x02, 0x26};
const char* const PASSWORD = "secret";
const int LINK_TIMEOUT_MS = 4000;

// From witness/k62m26_witness.py with Random 0x1234.
const Bytes LOGIN_SIGNATURE = {0x39, 0x88, 0x1f, 0xfd, 0x98, 0x35, 0xb3, 0x69, 0xe2, 0x45,
                               0x9b, 0xa9, 0xc8, 0x2d, 0x78, 0x00, 0x82, 0xca, 0xf4, 0xae};
const Bytes FACTORY_RESET_SIGNATURE = {0x89, 0xeb, 0xb0, 0xc8, 0xd3, 0xd0, 0x25, 0x53, 0x33, 0xed,
                                       0xde, 0x53, 0x94, 0xf2, 0x53, 0x49, 0xdf, 0x9c, 0x45, 0xcb};
const Bytes LIST_WRITE_SIGNATURE = {0x5a, 0x62, 0x4d, 0x12, 0x5b, 0x4f, 0xac, 0x6f, 0x45, 0x76,
                                    0x0d, 0x84, 0xef, 0xd7, 0x94, 0xe3, 0x7f, 0xb2, 0x01, 0x4c};

// The signature is the last 20 bytes of a message. The iterator arithmetic needs at least that
// many, so callers assert the size first.
Bytes tail20(const Bytes& bytes) {
    return Bytes(bytes.end() - 20, bytes.end());
}

// Joins a simulated receiver and a factory-built model over a scripted network. A test calls
// start() or startLoggedIn() first, since sim and model are null until then.
class K62M26Receiver : public ::testing::Test {
protected:
    // The model is closed and destroyed before the sockets are counted, otherwise its own open
    // link would be reported as a leak. It may still be null when start() failed early. The random
    // sequence is reset so that the next test does not inherit it.
    void TearDown() override {
        if (model) {
            model->disconnect();
        }
        model.reset();
        EXPECT_EQ(net.openSockets(), 0u) << "the model left a socket open";
        setMessageRandomSequence({});
    }

    // A receiver whose list holds program 1000 + i to 10.0.0.i:5000 + i, and the object the
    // factory builds from its first status packet, linked to it as the login command links it.
    void start(uint8_t deviceCode = K62M26SimConfig::K62M26, bool followAddressChange = true) {
        K62M26SimConfig config;
        config.deviceCode = deviceCode;
        config.password = PASSWORD;
        config.mac = MAC;
        config.followAddressChange = followAddressChange;
        config.factoryResetCode = std::array<uint8_t, 4>{'F', 'A', 'C', 'T'};
        sim = std::make_unique<SimulatedK62M26Receiver>(config);
        sim->update([](K62M26SimState& s) {
            for (int i = 0; i < SIM_VIDEO_PROGRAMS; ++i) {
                // Later tests rely on number and row going together: program 1003 sits in row 3
                // and 1005 in row 5, which is where their names must land.
                s.programs[i] = {static_cast<uint16_t>(1000 + i), {10, 0, 0, static_cast<uint8_t>(i)},
                                 static_cast<uint16_t>(5000 + i)};
            }
        });
        ASSERT_TRUE(sim->attach(net)) << sim->error();
        // The packet is taken from the simulator directly, so the object can be built before any
        // link exists. The simulator must be attached first, because its address is handed to the
        // factory.
        Bytes packet = sim->statusPacketNow();
        model.reset(ReceiverFactory::Create(packet.data(), packet.size(), sim->address(), 0, true));
        ASSERT_NE(nullptr, model);
        QUELO_ERRORS error = Q_ERROR_FAILED;
        ASSERT_TRUE(model->connect(LINK_TIMEOUT_MS, error, false));
    }
    void startLoggedIn(uint8_t deviceCode = K62M26SimConfig::K62M26, bool followAddressChange = true) {
        // An ASSERT inside a helper only leaves that helper, so the failure has to be passed on
        // here or the login would run on a null model.
        ASSERT_NO_FATAL_FAILURE(start(deviceCode, followAddressChange));
        ASSERT_TRUE(model->login(PASSWORD));
        // getStatus() only fetches the packet, and updateStatus() turns it into CURRENT values.
        // Both are needed before a setting is sent, because a message carries its whole group and
        // takes the unedited fields from there.
        ASSERT_TRUE(model->getStatus());
        model->updateStatus();
        // Without this read the program list counts as unknown and apply refuses to write it.
        ASSERT_TRUE(model->readCurrentSettings());
        // Drops the traffic of the set-up, so that the datagram counts in a test cover only its
        // own steps.
        sim->clearDatagrams();
    }

    // With no datagram on the port the answer is UNSUPPORTED, so a message that was never sent
    // cannot pass for an accepted one or for one with a bad signature.
    SimVerdict lastVerdict(uint16_t port) {
        std::vector<SimDatagram> got = sim->received(port);
        return got.empty() ? SimVerdict::UNSUPPORTED : got.back().verdict;
    }
    std::string current(ReceiverParameter p) { return model->getParameter(p, CURRENT).getM_value(); }
    std::string entry(ReceiverParameter p, int i) { return model->getIndexedParameter(p, i, CURRENT).getM_value(); }
    // Only the ports of these messages saw a datagram.
    void expectOnlyPorts(std::initializer_list<uint16_t> ports) {
        // Only rules out other ports. It does not demand that every listed port was used, so tests
        // check the message they expect separately.
        for (const SimDatagram& d : sim->datagrams()) {
            if (d.direction == SimDirection::RECEIVED) {
                EXPECT_NE(std::find(ports.begin(), ports.end(), d.localPort), ports.end()) << d.localPort;
            }
        }
    }
    // One changed RF value is enough to make the RF group dirty, and apply then sends that group.
    bool sendRF() {
        model->setParameter(SYMBOL_RATE, "30000");
        return model->apply(ALL_PARAMETERS);
    }

    SecretsEnvironment secrets;  // the built-in transport key and reset word on both sides
    // Members are destroyed in reverse order: the model goes before the simulator it talks to, and
    // both before the network that carries them.
    ScriptedNetwork net;
    std::unique_ptr<SimulatedK62M26Receiver> sim;
    std::unique_ptr<Receiver> model;
};

TEST_F(K62M26Receiver, LoginIsASignedListReadOnItsOwnSocket) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The random value is part of the signed message, so it has to be pinned before a fixed
    // signature can match.
    setMessageRandomSequence({0x1234});
    ASSERT_TRUE(model->login(PASSWORD));
    std::vector<SimDatagram> requests = sim->received(ktabport::VIDEO_PROGRAM);
    ASSERT_EQ(1u, requests.size());
    Bytes expected(128, 0);
    // The first two bytes hold the operation, high byte first, and 1 is a read. The random value
    // at 106 is stored the other way round: 0x1234 appears as 34 12.
    expected[1] = 1;
    expected[106] = 0x34;
    expected[107] = 0x12;
    // The signature fills the end of the message: 108 + 20 = 128.
    std::copy(LOGIN_SIGNATURE.begin(), LOGIN_SIGNATURE.end(), expected.begin() + 108);
    EXPECT_EQ(expected, requests[0].bytes);
    // STATUS_POLL is allowed because start() does not clear the record of what it received while
    // linking.
    expectOnlyPorts({ktabport::VIDEO_PROGRAM, ktabport::STATUS_POLL});
}

TEST_F(K62M26Receiver, AWrongPasswordFailsAndSignsNothingLater) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Outcome login = timed([&] { return model->login("wrong"); });
    EXPECT_FALSE(login.succeeded);
    EXPECT_EQ(CONFIG_EXCHANGE.ms, login.tookMs);
    // A bad signature gets no answer, so the login is sent four times and uses up the full
    // exchange time before it fails.
    EXPECT_EQ(4u, sim->received(ktabport::VIDEO_PROGRAM).size());
    EXPECT_EQ(SimVerdict::BAD_SIGNATURE, lastVerdict(ktabport::VIDEO_PROGRAM));
    // The refused password never became the model's: a setting is not signed with it.
    model->getStatus();
    model->updateStatus();
    // The setting is still sent, and tried four times, without a successful login. It fails only
    // because the receiver does not accept its signature.
    const Outcome rf = timed([&] { return sendRF(); });
    EXPECT_FALSE(rf.succeeded);
    EXPECT_EQ(CONFIG_EXCHANGE.ms, rf.tookMs);
    EXPECT_EQ(4u, sim->received(ktabport::RF).size());
    EXPECT_EQ(SimVerdict::BAD_SIGNATURE, lastVerdict(ktabport::RF));
    const std::vector<SimDatagram> rfSent = sim->received(ktabport::RF);
    ASSERT_FALSE(rfSent.empty());
    // BAD_SIGNATURE alone would also fit a message signed with some other password. This check
    // rules out the refused one in particular.
    EXPECT_FALSE(SimSignature::valid(rfSent.back().bytes, MAC, "wrong"));
}

TEST_F(K62M26Receiver, StatusPollTakesOnly136BytesOfThisReceiver) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    EXPECT_EQ("6516", current(BROADCAST_STATUS_PORT));
    // The new port serves as a marker: if any refused packet were taken over, 7000 would show up
    // in place of 6516.
    sim->update([](K62M26SimState& s) { s.network.broadcastStatusPort = 7000; });
    SimFaults longer;
    // Adds 288 bytes, so the reply is 424 long while its first 136 bytes stay valid.
    longer.extendBy = 424 - 136;
    sim->setFaults(ktabport::STATUS_POLL, longer);
    EXPECT_TRUE(pollRefusedAtOnce(*model, *sim));
    model->updateStatus();
    EXPECT_EQ("6516", current(BROADCAST_STATUS_PORT));

    sim->clearFaults();
    // One flipped bit turns the last MAC byte from 0x26 into 0x27. The length is right again, so
    // only the identity can cause the refusal.
    sim->update([](K62M26SimState& s) { s.mac[5] ^= 1; });
    EXPECT_TRUE(pollRefusedAtOnce(*model, *sim));
    model->updateStatus();
    EXPECT_EQ("6516", current(BROADCAST_STATUS_PORT));
    // With the MAC restored the same port change gets through, which shows that the earlier polls
    // were refused and not merely unchanged.
    sim->update([](K62M26SimState& s) { s.mac = MAC; });
    EXPECT_TRUE(model->getStatus());
    model->updateStatus();
    EXPECT_EQ("7000", current(BROADCAST_STATUS_PORT));
}

TEST_F(K62M26Receiver, OnlyTheDirtyGroupIsSentWholeAndCommitted) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    // With nothing dirty, applying a single parameter reports false while applying all reports
    // true. Neither sends a datagram.
    EXPECT_FALSE(model->apply(SYMBOL_RATE));
    EXPECT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_TRUE(sim->datagrams().empty());

    sim->update([](K62M26SimState& s) {
        // Distinct values make every field recognisable in the message: 27500 is 0x6B6C and 12345
        // is 0x3039. The model shows the latter as 1234.5, since the field counts tenths.
        s.rf = {27500, 12345, 0x81, 0, -9750};
    });
    ASSERT_TRUE(model->getStatus());
    model->updateStatus();
    EXPECT_EQ("1234.5", current(LBAND_FREQUENCY));
    // The value is entered as a positive number but travels negated: 975 goes out as -975, which
    // is 0xFC31 in 16 bits.
    ASSERT_TRUE(model->setParameter(LO_FREQUENCY, "975"));
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    std::vector<SimDatagram> rf = sim->received(ktabport::RF);
    ASSERT_EQ(1u, rf.size());
    ASSERT_GE(rf[0].bytes.size(), 8u);
    // The rest as the status reported it; the carrier's tenths stay where they were.
    EXPECT_EQ((Bytes{0x6B, 0x6C, 0x30, 0x39, 0x81, 0x00, 0xFC, 0x31}), Bytes(rf[0].bytes.begin(), rf[0].bytes.begin() + 8));
    EXPECT_EQ(SimVerdict::ACCEPTED, rf[0].verdict);
    EXPECT_EQ("975", current(LO_FREQUENCY));
    EXPECT_EQ("2", current(DVB_SIGNAL_TYPE_CONTROL));
    expectOnlyPorts({ktabport::RF, ktabport::STATUS_POLL});
}

TEST_F(K62M26Receiver, AnUnansweredRFMessageStopsTheApplyAndStaysPending) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    model->setParameter(SYMBOL_RATE, "30000");
    model->setParameter(IGMP_ENABLE, "1");
    sim->setFaults(ktabport::RF, SimFaults{true});
    const Outcome apply = timed([&] { return model->apply(ALL_PARAMETERS); });
    EXPECT_FALSE(apply.succeeded);
    EXPECT_EQ(CONFIG_EXCHANGE.ms, apply.tookMs);
    EXPECT_EQ(4u, sim->received(ktabport::RF).size());
    // RF goes out before the network group, and its failure ends the apply, so the IGMP change has
    // not been tried yet.
    EXPECT_TRUE(sim->received(ktabport::NETWORK).empty());
    EXPECT_NE("30000", current(SYMBOL_RATE));
    sim->clearFaults();
    // Nothing is set again before this call. That it sends both groups shows that the failed RF
    // change and the untried network change were still pending.
    EXPECT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_EQ("30000", current(SYMBOL_RATE));
    std::vector<SimDatagram> network = sim->received(ktabport::NETWORK);
    ASSERT_EQ(1u, network.size());
    ASSERT_GE(network[0].bytes.size(), 24u);
    EXPECT_EQ((Bytes{0x00, 0x04, 0x00, 0x00}), Bytes(network[0].bytes.begin() + 20, network[0].bytes.begin() + 24));
}

TEST_F(K62M26Receiver, NetworkChangeFollowsTheReceiverToItsNewAddress) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    const std::string moved = net.freeAddress();
    model->setParameter(RECEIVER_IP, moved);
    // Nothing answers at the old address any more: its link check waits out its four polls, and
    // the link reopened at the new address is answered at once.
    const Outcome apply = timed([&] { return model->apply(ALL_PARAMETERS); });
    ASSERT_TRUE(apply.succeeded);
    EXPECT_EQ(STATUS_POLL.ms, apply.tookMs);
    EXPECT_EQ(moved, sim->address());
    EXPECT_EQ(moved, current(RECEIVER_IP));
    EXPECT_TRUE(model->connected(2000));
}

TEST_F(K62M26Receiver, NetworkChangeWithoutAnswerAtEitherAddressCommitsNothing) {
    // The receiver will acknowledge the network message but stay at its old address, so the new
    // one has nobody to answer.
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M26SimConfig::K62M26, false));
    std::string before = current(RECEIVER_IP);
    model->setParameter(RECEIVER_IP, "127.0.0.1");
    sim->setFaults(ktabport::STATUS_POLL, SimFaults{true});
    const Outcome apply = timed([&] { return model->apply(ALL_PARAMETERS); });
    EXPECT_FALSE(apply.succeeded);
    // The time covers three rounds of four unanswered polls: one check at the old address, then
    // the first status and the check at the new one.
    EXPECT_EQ(RECONTACT.ms, apply.tookMs);
    EXPECT_EQ(4u, sim->received(ktabport::STATUS_POLL).size()) << "the check at the old address";
    // Polls to the new address never reach the simulator, so they are counted in the network's own
    // log of sent datagrams.
    const auto pollsThere = std::count_if(net.sent().begin(), net.sent().end(), [](const ScriptedNetwork::Sent& s) {
        return s.to == "127.0.0.1" && s.port == ktabport::STATUS_POLL;
    });
    EXPECT_EQ(8, pollsThere) << "the new address's first status and its check";
    // The receiver did accept the change. The model still keeps the old address, because it
    // commits only after reaching the receiver again.
    EXPECT_EQ(SimVerdict::ACCEPTED, lastVerdict(ktabport::NETWORK));
    EXPECT_EQ(before, current(RECEIVER_IP));
}

TEST_F(K62M26Receiver, APasswordChangeSignsLaterMessagesOnlyOnceAcknowledged) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    unsigned char key[TRANSPORT_KEY_SIZE];
    ASSERT_TRUE(ReceiverSecrets::transportKey(key));
    char lost[] = "lostpass";
    sim->setFaults(ktabport::SET_PASSWORD, SimFaults{true});
    const Outcome change = timed([&] { return model->changePassword(lost, key); });
    EXPECT_FALSE(change.succeeded);
    EXPECT_EQ(CONFIG_EXCHANGE.ms, change.tookMs);
    EXPECT_EQ(4u, sim->received(ktabport::SET_PASSWORD).size());
    // The receiver took it although its answers were lost; the next message keeps the old one.
    EXPECT_EQ("lostpass", sim->snapshot().password);
    // The simulator did switch to the new password, while the model still signs with the old one.
    // Putting the old one back lets the next RF message show which password the model uses.
    sim->update([](K62M26SimState& s) { s.password = PASSWORD; });
    sim->clearFaults();
    EXPECT_TRUE(sendRF());

    char longer[] = "newpassword12";
    EXPECT_TRUE(model->changePassword(longer, key));
    // Of the 13 characters only the first 8 are kept. The model must cut at the same place, or its
    // next signature would not match. The last check in this test covers that.
    EXPECT_EQ("newpassw", sim->snapshot().password);
    model->setParameter(SYMBOL_RATE, "31000");
    EXPECT_TRUE(model->apply(ALL_PARAMETERS));
    const std::vector<SimDatagram> rfSent = sim->received(ktabport::RF);
    ASSERT_FALSE(rfSent.empty());
    EXPECT_TRUE(SimSignature::valid(rfSent.back().bytes, MAC, "newpassw"));
}

TEST_F(K62M26Receiver, ResetAndFactoryResetCarryTheirCodes) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M26SimConfig::K62M27));
    EXPECT_TRUE(model->reset());
    EXPECT_EQ(1, sim->snapshot().resets);
    setMessageRandomSequence({0x1234});
    EXPECT_TRUE(model->factoryReset());
    EXPECT_EQ(1, sim->snapshot().factoryResets);
    std::vector<SimDatagram> factory = sim->received(ktabport::DEFAULT_CONFIG);
    ASSERT_EQ(1u, factory.size());
    ASSERT_GE(factory[0].bytes.size(), 26u);
    // The four code bytes come first and the random value follows, low byte first. The fixed
    // signature is compared separately at the end of the message.
    EXPECT_EQ((Bytes{'F', 'A', 'C', 'T', 0x34, 0x12}), Bytes(factory[0].bytes.begin(), factory[0].bytes.begin() + 6));
    EXPECT_EQ(FACTORY_RESET_SIGNATURE, tail20(factory[0].bytes));

    // Well formed but not the code the receiver expects. The signature is still good, so the
    // verdict is BAD_CONTENT and not BAD_SIGNATURE.
    secrets.set(ReceiverSecrets::FACTORY_RESET_CODE_VARIABLE, "01020304");
    const Outcome refused = timed([&] { return model->factoryReset(); });
    EXPECT_FALSE(refused.succeeded);
    EXPECT_EQ(CONFIG_EXCHANGE.ms, refused.tookMs) << "the receiver stays silent";
    EXPECT_EQ(SimVerdict::BAD_CONTENT, lastVerdict(ktabport::DEFAULT_CONFIG));
    sim->clearDatagrams();
    // Two bytes where four are needed: the model gives up before sending, so no time passes and no
    // datagram arrives.
    secrets.set(ReceiverSecrets::FACTORY_RESET_CODE_VARIABLE, "0102");
    const Outcome unsent = timed([&] { return model->factoryReset(); });
    EXPECT_FALSE(unsent.succeeded);
    EXPECT_EQ(0, unsent.tookMs);
    EXPECT_TRUE(sim->received(ktabport::DEFAULT_CONFIG).empty());
    EXPECT_EQ(1, sim->snapshot().factoryResets);
}

TEST_F(K62M26Receiver, ListEditsGoOutOverTheReadBackList) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    EXPECT_EQ("1011", entry(VPROGRAM_NUMBER, 11));
    EXPECT_EQ("10.0.0.11", entry(VPROGRAM_DESTINATION_IP, 11));
    setMessageRandomSequence({0x1234});
    ASSERT_TRUE(model->setIndexedParameter(VPROGRAM_NUMBER, 3, "1203"));
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    std::vector<SimDatagram> writes = sim->received(ktabport::VIDEO_PROGRAM);
    // A single message writes the list, however few rows were edited.
    ASSERT_EQ(1u, writes.size());
    ASSERT_GE(writes[0].bytes.size(), 20u);
    EXPECT_EQ(LIST_WRITE_SIGNATURE, tail20(writes[0].bytes));
    EXPECT_EQ(1203, sim->snapshot().programs[3].number);
    EXPECT_EQ("1203", entry(VPROGRAM_NUMBER, 3));

    model->setParameter(FORWARD_ALL_FLAG, "1");
    model->setParameter(FORWARD_NULLS_FLAG, "0");
    model->setParameter(STREAM_DESTINATION_IP, "239.1.2.3");
    model->setParameter(STREAM_DESTINATION_PORT, "4000");
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    K62M26SimState kept = sim->snapshot();
    // The two flags reach the receiver as one mode: forwarding all with nulls off gives 2.
    EXPECT_EQ(2, kept.forwardMode);
    EXPECT_EQ((SimAddress{239, 1, 2, 3}), kept.streamIp);
    EXPECT_EQ(4000, kept.streamPort);
}

TEST_F(K62M26Receiver, AListNeverReadIsNeverWritten) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(model->login(PASSWORD));
    // The login is itself a list read, but the test shows that it does not count as having read
    // the settings. Only readCurrentSettings() does.
    sim->setFaults(ktabport::VIDEO_PROGRAM, SimFaults{true});
    const Outcome read = timed([&] { return model->readCurrentSettings(); });
    EXPECT_FALSE(read.succeeded);
    EXPECT_EQ(CONFIG_EXCHANGE.ms, read.tookMs);
    sim->clearFaults();
    ASSERT_TRUE(model->setIndexedParameter(VPROGRAM_NUMBER, 0, "2000"));
    // The edit was accepted locally, yet a write would carry the whole list, including the rows
    // that were never read. So the apply fails and sends no write.
    EXPECT_FALSE(model->apply(ALL_PARAMETERS));
    for (const SimDatagram& d : sim->received(ktabport::VIDEO_PROGRAM)) {
        EXPECT_EQ(1, simbytes::get16(d.bytes, 0)) << "only reads";
    }
    EXPECT_EQ(0, sim->snapshot().listWrites);
}

TEST_F(K62M26Receiver, TheGuideComesFromEverySectionOfTheTable) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    SdtSectionBytes first;
    // 1003 is in the receiver's program list and 77 is not, so 77 can appear only in the guide.
    // Its scrambled flag becomes the (CA) suffix.
    first.service(1003, false, "BBC", "One").service(77, true, "Sky", "Movies");
    SdtSectionBytes second;
    second.service(1005, false, "ITV", "Two");
    SdtSectionBytes hostile;
    // Every length here claims more than is present: a loop of 4095 bytes, a descriptor of 250 and
    // a provider name of 255, with only four descriptor bytes written.
    hostile.rawService(9, false, {0x48, 250, 0x01, 255}, 0xFFF);
    sim->update([&](K62M26SimState& s) {
        // The second argument is the last section's number, so 1 announces two sections, 0 and 1.
        // That gives the two requests counted below.
        s.sdtSections = {first.reply(0, 1), second.reply(1, 1)};
        s.programInfo[0].number = 1003;
        s.programInfo[0].pmtPid = 0x100;
        s.programInfo[0].audio[0] = {0x101, {'e', 'n', 'g'}, 3};
    });
    ASSERT_TRUE(model->readStreamInfo());
    EXPECT_EQ(2u, sim->received(ktabport::PSI_TABLE).size());
    EXPECT_EQ("1003", model->getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NUMBER, 0, CURRENT).asString());
    EXPECT_EQ("Sky - Movies (CA)", model->getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NAME, 1, CURRENT).asString());
    EXPECT_EQ("ITV - Two", model->getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NAME, 2, CURRENT).asString());
    // The number 0 in the entry after the last service marks the end of the guide.
    EXPECT_EQ("0", model->getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NUMBER, 3, CURRENT).asString());
    // Names are matched to list rows by program number, not by their place in the guide: 1005 is
    // the third service but belongs to row 5.
    EXPECT_EQ("BBC - One", entry(PROGRAM_NAME, 3));
    EXPECT_EQ("ITV - Two", entry(PROGRAM_NAME, 5));
    // Program information is placed by number as well. It came in slot 0 but describes 1003, so
    // PID 0x100 appears as 256 in row 3.
    EXPECT_EQ("256", entry(PMT_PID, 3));
    EXPECT_EQ("eng", model->getDblIndexedParameter(AUDIO_PID_LANGUAGE, 3, 0, CURRENT).asString());

    // A shorter table next time: the guide is rebuilt from its first entry.
    sim->update([&](K62M26SimState& s) { s.sdtSections = {hostile.reply(0, 0)}; });
    sim->clearDatagrams();
    ASSERT_TRUE(model->readStreamInfo());
    EXPECT_EQ(1u, sim->received(ktabport::PSI_TABLE).size());
    // The malformed service is left out altogether, so not even its number 9 reaches the guide,
    // and the entries of the longer table are gone.
    EXPECT_EQ("0", model->getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NUMBER, 0, CURRENT).asString());
    EXPECT_EQ("BBC - One", entry(PROGRAM_NAME, 3)) << "names are only overwritten";
}

TEST_F(K62M26Receiver, ASilentSectionEndsTheWalkQuietly) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    SdtSectionBytes first;
    first.service(1003, false, "BBC", "One");
    // Section 0 announces 3 as the last section, so the model has reason to ask for more after it.
    sim->update([&](K62M26SimState& s) { s.sdtSections = {first.reply(0, 3)}; });
    SimFaultWindow lost;
    lost.port = ktabport::PSI_TABLE;
    // The port falls silent from its second request on, so section 0 is still answered.
    lost.from = 2;
    lost.faults.silent = true;
    sim->addFaultWindow(lost);
    const Outcome walk = timed([&] { return model->readProgramNames(); });
    // A section that never arrives ends the walk without making it a failure, and the entries
    // gathered so far are kept.
    EXPECT_TRUE(walk.succeeded);
    EXPECT_EQ(CONFIG_EXCHANGE.ms, walk.tookMs) << "the silent section's four tries";
    // One answered request and four tries for the silent section. The sections after it are not
    // asked for.
    EXPECT_EQ(5u, sim->received(ktabport::PSI_TABLE).size());
    EXPECT_EQ("1003", model->getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NUMBER, 0, CURRENT).asString());
    EXPECT_EQ("0", model->getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NUMBER, 1, CURRENT).asString());
}

}  // namespace
