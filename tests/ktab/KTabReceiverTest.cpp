// A K62 model against the simulated K62-family receiver on the scripted network: login,
// read-back and writes of every table, the password change, the status poll, and what a
// silent, short or late receiver costs, exactly, on the virtual clock. The simulated receiver
// checks every signature and stays silent on a bad one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KTabTestModel.h"
#include "MessageRandom.h"
#include "Password.h"
#include "ReceiverSecrets.h"
#include "ScriptedNetwork.h"
#include "SimulatedK62Receiver.h"
#include "WireFormat.h"
#include "support/FaultMatrix.h"
#include "support/OnScriptedNetwork.h"

namespace {

using namespace faultmatrix;
using Bytes = std::vector<uint8_t>;

// The simulated receiver is configured with this address, and a successful login must leave the
// same six bytes in m_sec.macaddress.
const SimMac MAC = {0x02, 0x47, 0x19, 0x01, 0x02, 0x03};
// Shorter than the eight bytes the tests compare in m_sec.password, so the zero fill is checked
// too: six letters, then two zero bytes.
const char* const PASSWORD = "secret";
const int LINK_TIMEOUT_MS = 4000;
// What m_sec must equal when no login is held. The tests compare the whole struct with memcmp, so
// every byte has to be zero, not just the password.
const pstruct NO_CREDENTIALS{};

// From witness/ktab_witness.py with Random 0x1234.
const Bytes PID_READ_SIGNATURE = {0xe1, 0x6e, 0x54, 0xe6, 0xd8, 0x26, 0xb5, 0x0b, 0x84, 0x02,
                                  0x74, 0xfa, 0x03, 0x61, 0x44, 0xb9, 0x14, 0xa8, 0x63, 0xee};
// Belongs to the exact PID table that WritesCarryThePendingTablesAndCommitThem sends. Changing a
// route or destination there calls for a new signature here.
const Bytes PID_WRITE_SIGNATURE = {0x40, 0x16, 0xcb, 0x1b, 0x74, 0x0a, 0x8d, 0x21, 0x8a, 0x36,
                                   0x69, 0x0d, 0x10, 0x66, 0x39, 0x57, 0x0e, 0x57, 0x82, 0x87};

// The signature is the last 20 bytes of a signed message. The input must hold at least that many,
// or the start iterator falls before the buffer; callers check the size first.
Bytes tail20(const Bytes& bytes) {
    return Bytes(bytes.end() - 20, bytes.end());
}

// Turns dotted text into the byte form the simulated tables use. Text that does not parse fails
// the test but does not stop it, so the caller still gets an address to compare.
SimAddress address(const std::string& text) {
    SimAddress bytes{};
    EXPECT_TRUE(parseAddress(text, bytes.data())) << text;
    return bytes;
}

// Each test gets its own simulated receiver and one model linked to it over the scripted network.
// A test drives the model, then checks three places: the datagrams the receiver recorded, the
// receiver's own tables, and the model's current and pending values. The login lives outside the
// fixture in the global m_sec, which the model fills at login and wipes when it is destroyed.
class KTabReceiver : public OnScriptedNetwork<> {
protected:
    // A receiver of the given model, and an object built from its first status packet and
    // linked to it, as the login command builds one.
    void start(const K62ModelInfo& info, const std::string& password = PASSWORD, bool followAddressChange = true) {
        KTabSimConfig config;
        config.model = KTabSimModel::byName(info.name);
        config.password = password;
        config.mac = MAC;
        config.followAddressChange = followAddressChange;
        sim = std::make_unique<SimulatedK62Receiver>(config);
        // A failed ASSERT returns only from this helper, not from the test that called it. That is
        // why the callers wrap start in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(sim->attach(net)) << sim->error();
        Bytes packet = sim->statusPacketNow();
        // The model is built from a raw pointer without a length, so the buffer is first brought
        // to the full packet size.
        packet.resize(STATUS_PACKET_SIZE);
        model = std::make_unique<KTabTestModel>(info, packet.data());
        model->setCurrentParameter(RECEIVER_IP, sim->address(), 0);
        model->setRemote();
        // Starts as a failure so that the success checked below can only come from connect.
        QUELO_ERRORS error = Q_ERROR_FAILED;
        ASSERT_TRUE(model->connect(LINK_TIMEOUT_MS, error, false));
        ASSERT_EQ(error, Q_ERROR_SUCCESS);
    }
    // Login and read-back leave signed requests in the receiver's record. Clearing them at the end
    // lets a test count its own datagrams from zero. The read-back also matters for writes: a
    // table that was never read is refused by apply.
    void startLoggedIn(const K62ModelInfo& info, bool followAddressChange = true) {
        ASSERT_NO_FATAL_FAILURE(start(info, PASSWORD, followAddressChange));
        ASSERT_TRUE(model->login(PASSWORD));
        ASSERT_TRUE(model->readCurrentSettings());
        sim->clearDatagrams();
    }

    // With nothing received the answer is UNSUPPORTED, so a test expecting ACCEPTED fails instead
    // of reading the back of an empty list.
    SimVerdict lastVerdict(uint16_t port) {
        std::vector<SimDatagram> got = sim->received(port);
        return got.empty() ? SimVerdict::UNSUPPORTED : got.back().verdict;
    }
    // Both this and entry return a reference to the one member text, which the next call
    // overwrites. Use the result at once; two results held together would show the same string.
    const std::string& current(ReceiverParameter p) { return text = model->getParameter(p, CURRENT).getM_value(); }
    const std::string& entry(ReceiverParameter p, int i, ParameterSet set = CURRENT) {
        return text = model->getIndexedParameter(p, i, set).getM_value();
    }
    // Applies every group and measures the cost on the virtual clock, so the tests can compare
    // milliseconds exactly.
    Outcome applied() {
        return timed([this] { return model->apply(ALL_PARAMETERS); });
    }

    // Members are destroyed in reverse order, so the model goes first, while the receiver it is
    // linked to still exists.
    std::unique_ptr<SimulatedK62Receiver> sim;
    std::unique_ptr<KTabTestModel> model;
    std::string text;
};

// Login has no message of its own: it reads the PID table, and an accepted signature proves the
// password. The random word is fixed so that the whole request can be compared byte for byte.
TEST_F(KTabReceiver, LoginWithTheRightPasswordIsASignedPIDTableRead) {
    ASSERT_NO_FATAL_FAILURE(start(K62M20_MODEL));
    setMessageRandomSequence({0x1234});
    ASSERT_TRUE(model->login(PASSWORD));

    std::vector<SimDatagram> requests = sim->received(ktabport::PID);
    ASSERT_EQ(requests.size(), 1u);
    Bytes expected(248, 0);
    // The layout of the 248 bytes is the operation word at 0 in big-endian order, zeros up to 226,
    // the random word in little-endian order (0x1234 goes out as 34 12), then 20 bytes of
    // signature from 228 to 247.
    expected[1] = 1;
    expected[226] = 0x34;
    expected[227] = 0x12;
    std::copy(PID_READ_SIGNATURE.begin(), PID_READ_SIGNATURE.end(), expected.begin() + 228);
    EXPECT_EQ(requests[0].bytes, expected);
    EXPECT_EQ(memcmp(m_sec.macaddress, MAC.data(), 6), 0);
    EXPECT_EQ(memcmp(m_sec.password, "secret\0\0", 8), 0);
}

// The receiver holds "longpass" while the user types "longpassword". The signature matches only if
// everything after the eighth character is left out.
TEST_F(KTabReceiver, LoginSignsWithTheFirstEightCharacters) {
    ASSERT_NO_FATAL_FAILURE(start(K62M20_MODEL, "longpass"));
    EXPECT_TRUE(model->login("longpassword"));
}

// The receiver does not answer a bad signature, so to the client a wrong password looks like a
// silent device and costs the full exchange.
TEST_F(KTabReceiver, LoginWithAWrongPasswordFailsAfterFourTriesAndKeepsNothing) {
    ASSERT_NO_FATAL_FAILURE(start(K62M20_MODEL));
    const Outcome login = timed([this] { return model->login("wrong"); });
    EXPECT_FALSE(login.succeeded);
    EXPECT_EQ(login.tookMs, CONFIG_EXCHANGE.ms);
    std::vector<SimDatagram> requests = sim->received(ktabport::PID);
    ASSERT_EQ(requests.size(), 4u);
    // The receiver did get all four requests. This rules out a login that failed because nothing
    // arrived.
    for (const SimDatagram& request : requests) {
        EXPECT_EQ(request.verdict, SimVerdict::BAD_SIGNATURE);
    }
    EXPECT_EQ(memcmp(&m_sec, &NO_CREDENTIALS, sizeof m_sec), 0) << "the rejected password does not stay in memory";
}

TEST_F(KTabReceiver, LoginToAnAddressThatDoesNotParseSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(start(K62M20_MODEL));
    const size_t sentBefore = net.sent().size();
    // Three ways to be wrong: letters after a valid address, a fifth number, and a number above
    // 255. A parser that stops at the first valid part would accept the first two.
    for (const std::string& bad : {sim->address() + "junk", sim->address() + ".1", std::string("127.0.0.300")}) {
        model->setCurrentParameter(RECEIVER_IP, bad, 0);
        EXPECT_FALSE(model->login(PASSWORD)) << bad;
    }
    EXPECT_TRUE(sim->received(ktabport::PID).empty());
    EXPECT_EQ(net.sent().size(), sentBefore) << "nor anywhere else";
}

// Sets known values in the receiver's tables, reads them back, and checks both sides: one
// well-formed read request per table, and the decoded values in the model.
TEST_F(KTabReceiver, ReadBackFillsEveryTableOfTheModel) {
    ASSERT_NO_FATAL_FAILURE(start(K62M20_MODEL));
    sim->updateTables([](KTabState& state) {
        // Bit 0x2000 of a PID word is the inverse of the raw flag. 0x2100 is PID 256 with raw 0,
        // and 0x0200 is PID 512 with raw 1. The mask 0x4000 reads back as 16384.
        state.pidRoutes[0] = {0x2100, 0x8000};
        state.pidRoutes[1] = {0x0200, 0x4000};
        state.destinations[0] = {{239, 1, 1, 1}, 5000};
        state.pat[0] = {1, 256};
        state.caPrograms[0] = 1001;
        state.caStatus[0] = 4;
        state.camWatchdogInterval = 30;
        state.ipRemapEnable = 1;
        state.remapRules[0] = {2, 7, {192, 168, 1, 10}, {10, 0, 0, 10}, {255, 255, 255, 0}};
    });
    ASSERT_TRUE(model->login(PASSWORD));
    sim->clearDatagrams();
    ASSERT_TRUE(model->readCurrentSettings());

    struct Read {
        uint16_t port;
        size_t size;
    };
    // These are the sizes of whole requests, including the operation word in front and the 22
    // bytes behind the table.
    for (const Read& read : {Read{ktabport::PID, 248}, Read{ktabport::PAT, 88}, Read{ktabport::CA_PROGRAM, 56},
                             Read{ktabport::CAM_WATCHDOG, 26}, Read{ktabport::IP_REMAP, 282}}) {
        std::vector<SimDatagram> requests = sim->received(read.port);
        ASSERT_EQ(requests.size(), 1u) << read.port;
        const Bytes& request = requests[0].bytes;
        EXPECT_EQ(requests[0].verdict, SimVerdict::ACCEPTED) << read.port;
        ASSERT_EQ(request.size(), read.size) << read.port;
        EXPECT_EQ(get16(request.data()), TABLE_OP_READ) << read.port;
        // A read carries an empty table. The check leaves out the two-byte operation word and the
        // last 22 bytes, which are the random word and the signature.
        EXPECT_TRUE(std::all_of(request.begin() + 2, request.end() - 22, [](uint8_t b) { return b == 0; }))
            << read.port;
    }
    EXPECT_TRUE(sim->received(ktabport::FIXED_KEYS).empty()) << "the model has no fixed keys";

    EXPECT_EQ(entry(PID, 0, PENDING), "256");
    EXPECT_EQ(entry(RAW_FORWARD_FLAG, 0), "0");
    EXPECT_EQ(entry(RAW_FORWARD_FLAG, 1), "1");
    EXPECT_EQ(entry(DESTINATION_MASK, 1), "16384");
    EXPECT_EQ(entry(PID_DESTINATION_IP, 0, PENDING), "239.1.1.1");
    EXPECT_EQ(entry(PID_DESTINATION_PORT, 0), "5000");
    // Entry 5 was not set above, so it shows the receiver's initial entry: 8191, which is 0x1FFF,
    // all thirteen PID bits set.
    EXPECT_EQ(entry(PID, 5), "8191");
    EXPECT_EQ(entry(PROGRAM_NUMBER, 0, PENDING), "1");
    EXPECT_EQ(entry(PMT_PID, 0), "256");
    EXPECT_EQ(entry(CA_PROGRAM_NUMBER, 0, PENDING), "1001");
    EXPECT_EQ(entry(CA_PROGRAM_STATUS, 0), "4");
    EXPECT_EQ(current(CAM_WATCHDOG_INTERVAL), "30");
    EXPECT_EQ(current(IP_REMAP_ENABLE), "1");
    EXPECT_EQ(entry(IP_REMAP_ACTION, 0, PENDING), "2");
    EXPECT_EQ(entry(IP_REMAP_TTL, 0), "7");
    EXPECT_EQ(entry(IP_REMAP_MASK, 0), "255.255.255.0");
    EXPECT_EQ(current(FORWARD_ALL_FLAG), "0");
    // Read-back fills the current and the pending set alike, which is why nothing counts as
    // changed afterwards.
    EXPECT_FALSE(model->isDirty(PID));
    EXPECT_FALSE(model->isDirty(CAM_WATCHDOG_INTERVAL));
}

// One table that gives no answer must make the result false without stopping the tables after it,
// and must leave its own parameters unset so they cannot be mistaken for values read.
TEST_F(KTabReceiver, ReadBackOfASilentTableLeavesItAndGoesOn) {
    ASSERT_NO_FATAL_FAILURE(start(K62M20_MODEL));
    ASSERT_TRUE(model->login(PASSWORD));
    // A silent receiver still records what arrives and only holds back the answer, so the four
    // tries can be counted.
    sim->setFaults(ktabport::PAT, SimFaults{true});
    const Outcome readBack = timed([this] { return model->readCurrentSettings(); });
    EXPECT_FALSE(readBack.succeeded);
    EXPECT_EQ(readBack.tookMs, CONFIG_EXCHANGE.ms) << "only the silent table waits";
    EXPECT_EQ(sim->received(ktabport::PAT).size(), 4u);
    EXPECT_FALSE(model->getIndexedParameter(PROGRAM_NUMBER, 0, PENDING).isSet());
    EXPECT_TRUE(model->getIndexedParameter(CA_PROGRAM_NUMBER, 0, PENDING).isSet()) << "later readers still ran";

    // The PAT was never read: editing one entry must not write zeros over the receiver's table.
    sim->clearFaults();
    sim->updateTables([](KTabState& state) { state.pat[5] = {6, 600}; });
    // A write sends the whole table, and entry 5 was set at the receiver after the failed read.
    // Sending the model's picture of the table would erase it.
    model->setIndexedParameter(PROGRAM_NUMBER, 0, "9");
    const Outcome refused = applied();
    EXPECT_FALSE(refused.succeeded);
    EXPECT_EQ(refused.tookMs, 0) << "refused before anything is sent";
    EXPECT_EQ(sim->received(ktabport::PAT).size(), 4u) << "no PAT write was sent";
    EXPECT_EQ(sim->tables().pat[5].programNumber, 6);
    // The refused edit stays pending and can be sent once the table has been read.
    EXPECT_TRUE(model->isDirty(PROGRAM_NUMBER));
}

// Changes values in several groups at once, applies them together and follows them through the
// request, the receiver's tables and the model's current set.
TEST_F(KTabReceiver, WritesCarryThePendingTablesAndCommitThem) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M20_MODEL));
    // The values of the witness's PID write.
    struct Route {
        const char* pid;
        const char* raw;
        const char* mask;
    };
    // As words on the wire these become 0x2100, 0x0100, 0x1FFF with the raw bit inverted in, and
    // 0x3000. The masks 32768, 16384 and 49152 are 0x8000, 0x4000 and 0xC000.
    const Route routes[] = {{"256", "0", "32768"}, {"256", "1", "16384"}, {"8191", "0", "0"}, {"4096", "0", "49152"}};
    for (int i = 0; i < 4; ++i) {
        model->setIndexedParameter(PID, i, routes[i].pid);
        model->setIndexedParameter(RAW_FORWARD_FLAG, i, routes[i].raw);
        model->setIndexedParameter(DESTINATION_MASK, i, routes[i].mask);
    }
    model->setIndexedParameter(PID_DESTINATION_IP, 0, "239.1.1.1");
    model->setIndexedParameter(PID_DESTINATION_PORT, 0, "5000");
    model->setIndexedParameter(PID_DESTINATION_IP, 1, "10.0.0.7");
    model->setIndexedParameter(PID_DESTINATION_PORT, 1, "1234");
    model->setIndexedParameter(PROGRAM_NUMBER, 2, "3");
    model->setIndexedParameter(PMT_PID, 2, "300");
    model->setIndexedParameter(CA_PROGRAM_NUMBER, 1, "1002");
    model->setParameter(CAM_WATCHDOG_INTERVAL, "45");
    model->setParameter(IP_REMAP_ENABLE, "1");
    model->setIndexedParameter(IP_REMAP_ACTION, 3, "3");
    model->setIndexedParameter(ORIGINAL_IP, 3, "224.1.1.1");
    model->setIndexedParameter(IP_REMAP_MASK, 3, "255.0.0.0");
    model->setParameter(SYMBOL_RATE, "30000");
    model->setParameter(LBAND_FREQUENCY, "1550");

    // Set after the login and read-back, which use up random words of their own, so that the PID
    // write carries 0x1234 and its signature can be predicted.
    setMessageRandomSequence({0x1234});
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));

    std::vector<SimDatagram> pidWrites = sim->received(ktabport::PID);
    ASSERT_EQ(pidWrites.size(), 1u);
    // tail20 needs at least 20 bytes, so a short request must end the test here.
    ASSERT_GE(pidWrites[0].bytes.size(), PID_WRITE_SIGNATURE.size());
    EXPECT_EQ(tail20(pidWrites[0].bytes), PID_WRITE_SIGNATURE);
    for (uint16_t port : {ktabport::PID, ktabport::PAT, ktabport::CA_PROGRAM, ktabport::CAM_WATCHDOG,
                          ktabport::IP_REMAP, ktabport::RF}) {
        EXPECT_EQ(sim->received(port).size(), 1u) << port;
        EXPECT_EQ(lastVerdict(port), SimVerdict::ACCEPTED) << port;
    }
    EXPECT_TRUE(sim->received(ktabport::NETWORK).empty()) << "nothing of the network group was dirty";

    // Looks at the values as the receiver decoded them, which catches an encoding mistake that a
    // look at the model alone would miss.
    KTabState state = sim->tables();
    EXPECT_EQ(state.pidRoutes[0].pidWord, 0x2100);
    EXPECT_EQ(state.pidRoutes[1].pidWord, 0x0100);
    EXPECT_EQ(state.pidRoutes[3].destinationMask, 0xC000);
    EXPECT_EQ(state.destinations[1].ip, address("10.0.0.7"));
    EXPECT_EQ(state.destinations[1].port, 1234);
    EXPECT_EQ(state.pat[2].programNumber, 3);
    EXPECT_EQ(state.pat[2].pmtPid, 300);
    EXPECT_EQ(state.caPrograms[1], 1002);
    EXPECT_EQ(state.camWatchdogInterval, 45);
    EXPECT_EQ(state.ipRemapEnable, 1);
    EXPECT_EQ(state.remapRules[3].action, 3);
    EXPECT_EQ(state.remapRules[3].originalIp, address("224.1.1.1"));
    EXPECT_EQ(state.rf.symbolRate, 30000);
    // The frequency travels in tenths of the unit the parameter uses: 1550 is sent as 15500.
    EXPECT_EQ(state.rf.frequency, 15500);

    // After the acknowledgements the pending values have moved into the current set and the dirty
    // marks are gone.
    EXPECT_EQ(entry(PID, 3), "4096");
    EXPECT_EQ(entry(PID_DESTINATION_IP, 1), "10.0.0.7");
    EXPECT_EQ(entry(CA_PROGRAM_NUMBER, 1), "1002");
    EXPECT_EQ(current(CAM_WATCHDOG_INTERVAL), "45");
    EXPECT_EQ(current(SYMBOL_RATE), "30000");
    EXPECT_EQ(current(IP_REMAP_ENABLE), "1");
    for (ReceiverParameter p :
         {PID, PROGRAM_NUMBER, CA_PROGRAM_NUMBER, CAM_WATCHDOG_INTERVAL, IP_REMAP_ACTION, SYMBOL_RATE}) {
        EXPECT_FALSE(model->isDirty(p)) << p;
    }

    sim->clearDatagrams();
    EXPECT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_TRUE(sim->datagrams().empty()) << "committed groups are not sent again";
}

// Forward-all takes over the first route and its destination. Because a PID write replaces the
// whole table, changing entry 4 has to rebuild entry 0 from the forward-all settings, or the
// stream would stop being forwarded.
TEST_F(KTabReceiver, ForwardAllSurvivesAnUnrelatedPIDWrite) {
    ASSERT_NO_FATAL_FAILURE(start(K62M20_MODEL));
    sim->updateTables([](KTabState& state) {
        // 0x9FFF is the forward-all bit 0x8000 together with PID 0x1FFF. Its destination is read
        // into STREAM_DESTINATION_IP.
        state.pidRoutes[0] = {0x9FFF, 0x8000};
        state.destinations[0] = {{239, 2, 2, 2}, 6000};
    });
    ASSERT_TRUE(model->login(PASSWORD));
    ASSERT_TRUE(model->readCurrentSettings());
    EXPECT_EQ(current(FORWARD_ALL_FLAG), "1");
    EXPECT_EQ(current(STREAM_DESTINATION_IP), "239.2.2.2");

    // 700 is 0x02BC. The expected word has no 0x2000 added because the entry's raw flag is 1.
    model->setIndexedParameter(PID, 4, "700");
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    KTabState state = sim->tables();
    EXPECT_EQ(state.pidRoutes[0].pidWord, 0x9FFF);
    EXPECT_EQ(state.pidRoutes[0].destinationMask, 0x8000);
    EXPECT_EQ(state.destinations[0].ip, address("239.2.2.2"));
    EXPECT_EQ(state.pidRoutes[4].pidWord, 0x02BC) << "read back as raw, so sent raw";
}

// The key is given as sixteen hex digits and must reach the receiver's table as the same eight
// bytes, and a later read must turn them back into the same text.
TEST_F(KTabReceiver, FixedKeysArriveDecipherableAndReadBackAsSent) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M25_MODEL));
    model->setIndexedParameter(FIXED_KEY_PID, 2, "300");
    model->setIndexedParameter(FIXED_KEY_SIGN, 2, "1");
    model->setIndexedParameter(FIXED_KEY, 2, "00112233445566ff");
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_EQ(lastVerdict(ktabport::FIXED_KEYS), SimVerdict::ACCEPTED);

    KTabState state = sim->tables();
    // Here 0x2000 is set when the sign flag is 1, the opposite sense to the raw flag in a PID
    // word, where 0x2000 means raw 0.
    EXPECT_EQ(state.fixedKeys[2].pidWord, 0x2000 | 300);
    EXPECT_EQ(state.fixedKeys[2].key, (std::array<uint8_t, 8>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xff}));
    EXPECT_EQ(state.fixedKeys[3].pidWord, 0x1FFF) << "untouched entries go out as read";

    // A fresh read replaces the values the write committed, so the checks below test what came
    // from the receiver.
    ASSERT_TRUE(model->readCurrentSettings());
    EXPECT_EQ(entry(FIXED_KEY, 2, PENDING), "00112233445566ff");
    EXPECT_EQ(entry(FIXED_KEY_SIGN, 2), "1");
}

// The three changes show the order of apply: the PID table, then RF, then the CAM watchdog. With
// RF silent, the first is committed, the second fails and the third is never tried.
TEST_F(KTabReceiver, ASilentPortCostsFourTriesAndKeepsTheGroupPending) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M20_MODEL));
    sim->setFaults(ktabport::RF, SimFaults{true});
    model->setParameter(SYMBOL_RATE, "30000");
    model->setIndexedParameter(PID, 1, "512");
    model->setParameter(CAM_WATCHDOG_INTERVAL, "45");
    const Outcome apply = applied();
    EXPECT_FALSE(apply.succeeded);
    EXPECT_EQ(apply.tookMs, CONFIG_EXCHANGE.ms) << "the PID table's acknowledgement costs nothing";
    EXPECT_EQ(sim->received(ktabport::RF).size(), 4u);
    EXPECT_EQ(sim->received(ktabport::PID).size(), 1u) << "the PID table went out before the RF step";
    EXPECT_TRUE(sim->received(ktabport::CAM_WATCHDOG).empty()) << "the first failing step ends the apply";
    EXPECT_TRUE(model->isDirty(CAM_WATCHDOG_INTERVAL));
    EXPECT_TRUE(model->isDirty(SYMBOL_RATE));
    EXPECT_FALSE(model->isDirty(PID));
    // An unacknowledged value must not appear as current, or the user would take it for the
    // receiver's setting.
    EXPECT_NE(current(SYMBOL_RATE), "30000");
}

// A reply one byte short is an answer that cannot be trusted as an acknowledgement. It uses up a
// try but no waiting time, so four of them together take 0 ms.
TEST_F(KTabReceiver, AShortReplyIsRetriedAndNeverAcknowledges) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M20_MODEL));
    SimFaults shortReply;
    shortReply.truncateBy = 1;
    sim->setFaults(ktabport::RF, shortReply);
    model->setParameter(SYMBOL_RATE, "30000");
    const Outcome shortOnly = applied();
    EXPECT_FALSE(shortOnly.succeeded);
    EXPECT_EQ(shortOnly.tookMs, 0) << "a short reply ends its try at once";
    EXPECT_EQ(sim->received(ktabport::RF).size(), 4u);
    EXPECT_TRUE(model->isDirty(SYMBOL_RATE));

    sim->setFaults(ktabport::RF, SimFaults{false, 1});  // the first answer lost, the next one whole
    // The value is still pending from the failed apply, so applying again resends it without
    // setting it anew. Two more requests bring the count from 4 to 6.
    const Outcome secondTry = applied();
    EXPECT_TRUE(secondTry.succeeded);
    EXPECT_EQ(secondTry.tookMs, CONFIG_TRY_MS) << "the lost answer costs one wait";
    EXPECT_EQ(sim->received(ktabport::RF).size(), 6u);
    EXPECT_EQ(current(SYMBOL_RATE), "30000");
}

// With one-second tries and a delay of 1300 ms, the requests leave at 0 and 1000 and their answers
// arrive at 1300 and 2300. The first answer ends the exchange at 1300 and leaves the second one on
// its way.
TEST_F(KTabReceiver, ALateReplyDoesNotAcknowledgeTheNextWrite) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M20_MODEL));
    SimFaults late;
    late.delayMs = 1300;  // the first answer comes in the second try's wait, the second one after
    sim->setFaults(ktabport::RF, late);
    model->setParameter(SYMBOL_RATE, "30000");
    const Outcome acknowledged = applied();
    ASSERT_TRUE(acknowledged.succeeded);
    EXPECT_EQ(acknowledged.tookMs, late.delayMs);
    ASSERT_EQ(sim->received(ktabport::RF).size(), 2u);

    // Silences the answers to new requests only. The one already scheduled for 2300 still goes out
    // during the wait below, from 1300 to 2300.
    sim->setFaults(ktabport::RF, SimFaults{true});
    net.poll(nullptr, 0, CONFIG_TRY_MS);  // a second's wait: the second answer goes out
    ASSERT_EQ(sim->sent(ktabport::RF).size(), 2u);
    model->setParameter(SYMBOL_RATE, "31000");
    const Outcome refused = applied();
    EXPECT_FALSE(refused.succeeded);
    // An exchange that took the leftover answer for its own would succeed here at once. Instead
    // all four tries run out, and 30000 stays current while 31000 stays pending.
    EXPECT_EQ(refused.tookMs, CONFIG_EXCHANGE.ms);
    EXPECT_EQ(sim->received(ktabport::RF).size(), 6u);
    EXPECT_EQ(current(SYMBOL_RATE), "30000");
    EXPECT_TRUE(model->isDirty(SYMBOL_RATE));
}

// First a good poll, then three kinds of wrong packet. Each wrong one must be counted as a failed
// try and leave the stored status as it was.
TEST_F(KTabReceiver, StatusPollTakesOnlyThisReceiversPacket) {
    ASSERT_NO_FATAL_FAILURE(start(K62M20_MODEL));
    unsigned char packet[STATUS_PACKET_SIZE];
    // Filled with a value other than zero, so that bytes the poll failed to write would show up in
    // the comparison.
    memset(packet, 0xEE, sizeof packet);
    ASSERT_TRUE(model->pollInto(packet, 2000));
    Bytes expected = sim->statusPacketNow();
    expected.resize(STATUS_PACKET_SIZE, 0);
    EXPECT_EQ(Bytes(packet, packet + STATUS_PACKET_SIZE), expected);
    EXPECT_TRUE(model->connected(2000));

    // A copy taken after the last good poll; the buffer must still equal it after each faulty one.
    const Bytes before(model->statusPacket(), model->statusPacket() + STATUS_PACKET_SIZE);
    struct Fault {
        const char* name;
        SimFaults faults;
    };
    SimFaults garbage;
    garbage.garbage = true;
    SimFaults shortPacket;
    shortPacket.truncateBy = 1;
    SimFaults longPacket;
    longPacket.extendBy = 2;
    // The K62 status packet has 424 bytes, so these are one too few and two too many. 426 is also
    // the size the K41Tab family uses, so a packet of that length must not pass for a K62 one.
    for (const Fault& fault :
         {Fault{"garbage", garbage}, Fault{"423 bytes", shortPacket}, Fault{"426 bytes", longPacket}}) {
        sim->clearDatagrams();
        sim->setFaults(ktabport::STATUS_POLL, fault.faults);
        const Outcome poll = timed([this] { return model->getStatus(); });
        EXPECT_FALSE(poll.succeeded) << fault.name;
        EXPECT_EQ(poll.tookMs, 0) << fault.name << ": a wrong packet ends its try at once";
        EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), 4u) << fault.name;
        EXPECT_EQ(Bytes(model->statusPacket(), model->statusPacket() + STATUS_PACKET_SIZE), before)
            << fault.name << ": a rejected reply never reaches the status buffer";
    }
}

// The stored password changes only with the acknowledgement, and from then on it signs. The RF
// write afterwards proves it, since the receiver already checks with the new password.
TEST_F(KTabReceiver, AcknowledgedPasswordChangeSignsLaterMessages) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M20_MODEL));
    unsigned char key[TRANSPORT_KEY_SIZE];
    ASSERT_TRUE(ReceiverSecrets::transportKey(key));
    // A writable array, because changePassword does not take a string literal.
    char password[] = "newpass";
    ASSERT_TRUE(model->changePassword(password, key));
    EXPECT_EQ(sim->tables().password, "newpass");
    EXPECT_EQ(memcmp(m_sec.password, "newpass\0", 8), 0);

    model->setParameter(SYMBOL_RATE, "30000");
    EXPECT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_EQ(lastVerdict(ktabport::RF), SimVerdict::ACCEPTED);
}

// Without an acknowledgement the client cannot know which password the receiver holds, so it keeps
// the one that last worked.
TEST_F(KTabReceiver, UnacknowledgedPasswordChangeKeepsSigningWithTheOldPassword) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M20_MODEL));
    unsigned char key[TRANSPORT_KEY_SIZE];
    ASSERT_TRUE(ReceiverSecrets::transportKey(key));
    sim->setFaults(ktabport::SET_PASSWORD, SimFaults{true});
    char password[] = "newpass";
    const Outcome change = timed([&] { return model->changePassword(password, key); });
    EXPECT_FALSE(change.succeeded);
    EXPECT_EQ(change.tookMs, CONFIG_EXCHANGE.ms);
    EXPECT_EQ(sim->received(ktabport::SET_PASSWORD).size(), 4u);
    EXPECT_EQ(memcmp(m_sec.password, "secret\0\0", 8), 0);

    // The receiver took the change although its answers were lost: the user logs in again.
    EXPECT_EQ(sim->tables().password, "newpass");
    // Puts the receiver back on the old password. The write below is accepted only if the client
    // still signs with it.
    sim->updateTables([](KTabState& state) { state.password = PASSWORD; });
    model->setParameter(SYMBOL_RATE, "30000");
    EXPECT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_EQ(lastVerdict(ktabport::RF), SimVerdict::ACCEPTED);
}

TEST_F(KTabReceiver, TheLoggedInObjectWipesTheCredentialsWhenItGoes) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M20_MODEL));
    // Makes sure there is something to wipe; without this the final comparison could pass although
    // no login had been stored.
    ASSERT_NE(memcmp(&m_sec, &NO_CREDENTIALS, sizeof m_sec), 0);
    model->disconnect();
    model.reset();
    EXPECT_EQ(memcmp(&m_sec, &NO_CREDENTIALS, sizeof m_sec), 0);
}

// A second model built from the same packet stands for one that is merely listed. Its destructor
// must not wipe m_sec, because the logged-in model still signs with it.
TEST_F(KTabReceiver, ObjectsThatNeverLoggedInLeaveTheCredentials) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M20_MODEL));
    const pstruct before = m_sec;
    Bytes packet = sim->statusPacketNow();
    packet.resize(STATUS_PACKET_SIZE);
    auto listed = std::make_unique<KTabTestModel>(K62M20_MODEL, packet.data());
    listed.reset();
    EXPECT_EQ(memcmp(&m_sec, &before, sizeof before), 0);
}

TEST_F(KTabReceiver, ResetIsSentWithTheCommandWord) {
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M20_MODEL));
    // This is the model's own reset, which sends the command to the receiver. With a dot instead
    // of the arrow it would be unique_ptr's reset and destroy the model.
    EXPECT_TRUE(model->reset());
    EXPECT_EQ(sim->tables().resets, 1);
    std::vector<SimDatagram> resets = sim->received(ktabport::RESET);
    ASSERT_EQ(resets.size(), 1u);
    ASSERT_GE(resets[0].bytes.size(), 4u);
    EXPECT_EQ(Bytes(resets[0].bytes.begin(), resets[0].bytes.begin() + 4), (Bytes{0x52, 0x53, 0x45, 0x54}));
}

// The receiver answers at its new address only; the link follows it before the new values count.
TEST_F(KTabReceiver, NetworkChangeFollowsTheReceiverToItsNewAddress) {
    // The simulated receiver moves as soon as it takes the network write, so the client has to
    // reopen its link at the new address to find it.
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M20_MODEL));
    const std::string moved = net.freeAddress();
    ASSERT_FALSE(moved.empty());

    const std::pair<ReceiverParameter, std::string> network[] = {
        {RECEIVER_IP, moved},
        {SUBNET_MASK, "255.0.0.0"},
        {DEFAULT_GATEWAY_IP, "127.0.0.1"},
        {UNICAST_STATUS_IP, "0.0.0.0"},
        {UNICAST_STATUS_PORT, "0"},
        {BROADCAST_STATUS_PORT, "47516"},
        {IGMP_ENABLE, "1"},
    };
    for (const auto& setting : network) {
        model->setParameter(setting.first, setting.second);
    }
    // All seven settings belong to one group and go out together. Apply returns true only once the
    // receiver has been reached again, and then the new address becomes current.
    ASSERT_TRUE(model->apply(ALL_PARAMETERS));
    EXPECT_EQ(sim->address(), moved);
    EXPECT_TRUE(sim->tables().network.igmp);
    EXPECT_EQ(current(RECEIVER_IP), moved);
    EXPECT_EQ(current(IGMP_ENABLE), "1");
    EXPECT_FALSE(model->isDirty(RECEIVER_IP));
    EXPECT_TRUE(model->connected(2000)) << "the link now reaches the new address";
}

// Both addresses stay silent: the check at the old one, and the reopened link's first status
// and its check at the new one, cost their whole tries.
TEST_F(KTabReceiver, NetworkChangeWithoutAnswerAtEitherAddressCommitsNothing) {
    // The false keeps the simulated receiver at its old address after the network write, so that
    // nobody answers at the new one.
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(K62M20_MODEL, false));
    const std::string nobody = "127.0.0.1";  // no receiver answers there
    model->setParameter(RECEIVER_IP, nobody);
    model->setParameter(SUBNET_MASK, "255.0.0.0");
    model->setParameter(DEFAULT_GATEWAY_IP, "127.0.0.1");
    model->setParameter(UNICAST_STATUS_IP, "0.0.0.0");
    // Only status polls go unanswered. The network write itself is still acknowledged, so the
    // failure comes from not finding the receiver again.
    sim->setFaults(ktabport::STATUS_POLL, SimFaults{true});
    const Outcome apply = applied();
    EXPECT_FALSE(apply.succeeded);
    EXPECT_EQ(apply.tookMs, RECONTACT.ms);
    EXPECT_EQ(sim->received(ktabport::STATUS_POLL).size(), static_cast<size_t>(TRIES)) << "at the old address";
    size_t pollsToNobody = 0;
    // The receiver records only what reaches its own address, so the polls to the other address
    // are counted from everything the network sent.
    for (const ScriptedNetwork::Sent& sent : net.sent()) {
        pollsToNobody += sent.to == nobody && sent.port == ktabport::STATUS_POLL ? 1 : 0;
    }
    EXPECT_EQ(pollsToNobody, static_cast<size_t>(RECONTACT.requests - TRIES)) << "at the new address";
    // The receiver took the write, yet the model keeps its old address as current and the new one
    // as pending, since contact was never confirmed.
    EXPECT_EQ(lastVerdict(ktabport::NETWORK), SimVerdict::ACCEPTED);
    EXPECT_NE(current(RECEIVER_IP), "127.0.0.1");
    EXPECT_TRUE(model->isDirty(RECEIVER_IP));
}

}  // namespace
