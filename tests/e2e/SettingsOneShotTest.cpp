/*
 * Runs tavi's receiver settings switches against a simulated receiver and checks three things
 * together: the printed text, the exit status and the bytes the receiver was sent. The fixture
 * seeds the simulator's RF table before tavi first hears from it, so the expected message of a
 * test is those seeded values with one field changed. Helpers cut each recorded datagram down to
 * its plain fields and build the byte string to compare it with. The later cases cover refused
 * values, settings a model lacks, an unacknowledged change and failed status reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "E2ESupport.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "support/OneShotFailures.h"
#include "support/OneShotTransport.h"
#include "support/TaviRun.h"
#include "support/VirtualTime.h"

namespace {

const char* const PASSWORD = "secret";

// The unsigned fields before the signature tail, and whether the receiver took the signature.
struct SignedMessage {
    std::vector<uint8_t> fields;
    // Length of the whole datagram, signature tail included, so it stays larger than fields.size()
    // for a complete message.
    size_t size = 0;
    SimVerdict verdict = SimVerdict::UNSUPPORTED;
};

// Keeps arrival order and includes datagrams the receiver did not answer, so retries show up as
// separate entries. fieldBytes is the length of the message's plain part: 8 for RF, 24 for the
// network message.
std::vector<SignedMessage> messages(const SimulatedReceiver& sim, uint16_t port, size_t fieldBytes) {
    std::vector<SignedMessage> found;
    for (const SimDatagram& d : sim.received(port)) {
        SignedMessage m;
        m.size = d.bytes.size();
        m.verdict = d.verdict;
        // The min keeps a datagram shorter than fieldBytes from being read past its end; its
        // fields then come out short and fail the comparison in the test.
        m.fields.assign(d.bytes.begin(), d.bytes.begin() + std::min(fieldBytes, d.bytes.size()));
        found.push_back(m);
    }
    return found;
}

// The eight field bytes of an RF message.
std::vector<uint8_t> rfFields(uint16_t symbolRate, uint16_t frequencyTenths, uint8_t lnb, uint8_t viterbi,
                              int16_t localOscillator) {
    // Conversion to unsigned wraps modulo 65536, which gives the two's complement bytes: -9750
    // becomes 55786, or 0xD9EA, and is sent as D9 EA. Positive values pass unchanged.
    uint16_t lo = static_cast<uint16_t>(localOscillator);
    return {static_cast<uint8_t>(symbolRate >> 8),      static_cast<uint8_t>(symbolRate),
            static_cast<uint8_t>(frequencyTenths >> 8), static_cast<uint8_t>(frequencyTenths),
            lnb,                                        viterbi,
            static_cast<uint8_t>(lo >> 8),              static_cast<uint8_t>(lo)};
}

std::vector<uint8_t> addressBytes(const std::string& dotted) {
    unsigned a, b, c, d;
    EXPECT_EQ(sscanf(dotted.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d), 4);
    return {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c), static_cast<uint8_t>(d)};
}

// Each test gets a fresh simulator and transport, so tables, faults and recorded datagrams never
// carry over from one test to the next.
class SettingsOneShot : public ::testing::Test {
protected:
    void SetUp() override {
        KTabSimConfig config;
        config.model = KTabSimModel::byName("K62M20");
        config.password = PASSWORD;
        sim.reset(new SimulatedK62Receiver(config));
        // Seeded before the start, because an RF message carries the whole group: a switch that
        // changes one value sends the others as the receiver reported them. These four numbers
        // therefore reappear in the expected fields of the tests below.
        sim->updateTables([](KTabState& s) {
            s.rf.symbolRate = 20000;
            s.rf.frequency = 12000;
            s.rf.lnbConfig = 0x01;
            s.rf.localOscillator = 9750;
        });
        ASSERT_TRUE(transport.start(*sim)) << sim->error();
        ASSERT_TRUE(factoryBuilds(*sim));
    }

    // One complete tavi run, login included. The address and password come first, then the
    // switches exactly as given.
    TaviResult run(std::vector<std::string> switches) {
        std::vector<std::string> arguments = {"-ip", sim->address(), "-pw", PASSWORD};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return transport.run(arguments);
    }

    std::vector<SignedMessage> rfMessages() const { return messages(*sim, ktabport::RF, 8); }

    OneShotTransport transport;
    std::unique_ptr<SimulatedK62Receiver> sim;
};

using SettingsOneShotNet = SettingsOneShot;
// The cases that only wait out a receiver's unanswered tries.
using SettingsOneShotInProcess = InProcess<SettingsOneShot>;

TEST_F(SettingsOneShotNet, SymbolRateSendsOneSignedRFMessage) {
    TaviResult result = run({"-sym", "27.5"});
    EXPECT_EQ(result.out, "\nSymbol rate set.\n" + END_OF_RUN);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    std::vector<SignedMessage> sent = rfMessages();
    ASSERT_EQ(sent.size(), 1u);
    // 8 field bytes plus a 22-byte signature tail; the network message has the same tail after its
    // 24 field bytes, making 46.
    EXPECT_EQ(sent[0].size, 30u);
    EXPECT_EQ(sent[0].verdict, SimVerdict::ACCEPTED);
    EXPECT_EQ(sent[0].fields, rfFields(27500, 12000, 0x01, 0, 9750));
    // The message could be well formed and still not be applied, so the receiver's own table is
    // checked too.
    EXPECT_EQ(sim->tables().rf.symbolRate, 27500);
}

TEST_F(SettingsOneShotNet, FrequencyIsSentInTenthsOfMegahertz) {
    TaviResult result = run({"-rfreq", "1550"});
    EXPECT_EQ(result.out, "\nReceive frequency set.\n" + END_OF_RUN);
    EXPECT_EQ(result.status, 0);
    std::vector<SignedMessage> sent = rfMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].verdict, SimVerdict::ACCEPTED);
    // 1550 MHz is 15500 tenths, which is 0x3C8C; the symbol rate and the rest keep their seeded
    // values.
    EXPECT_EQ(sent[0].fields, rfFields(20000, 0x3C8C, 0x01, 0, 9750));
}

TEST_F(SettingsOneShotNet, LnbSwitchesEachSendTheWholeRFGroupInSwitchOrder) {
    TaviResult result = run({"-lnbpol", "left", "-lnbt", "on", "-lnbtf", "44khz", "-recm", "dvb-s2", "-lnbv", "21v"});
    // The switches run in the program's own order, not that of the command line: -lnbv is given
    // last but reports first.
    EXPECT_EQ(result.out,
              "\nLNB voltage range changed to 21v.\n"
              "LNB polarization changed successfully.\n"
              "\nLNB tone turned on.\n"
              "\nLNB tone frequency changed to 44khz\n"
              "Receiver mode changed successfully.\n" +
                  END_OF_RUN);
    EXPECT_EQ(result.status, 0);
    std::vector<SignedMessage> sent = rfMessages();
    ASSERT_EQ(sent.size(), 5u);
    // Bits from 7 down: DVB-S2, tone frequency, switching voltage, long line, 21 V, band, polarity, power.
    const uint8_t lnb[] = {0x09, 0x0B, 0x0F, 0x4F, 0xCF};
    // Each message builds on the one before, starting from the seeded 0x01: 21 V adds 0x08, left
    // polarity 0x02, tone on 0x04, 44 kHz 0x40 and DVB-S2 0x80, ending at 0xCF.
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].verdict, SimVerdict::ACCEPTED) << i;
        EXPECT_EQ(sent[i].fields, rfFields(20000, 12000, lnb[i], 0, 9750)) << i;
    }
}

TEST_F(SettingsOneShotNet, UnicastStatusAddressIsSentInCanonicalForm) {
    TaviResult result = run({"-usa", "127.000.000.009"});
    EXPECT_EQ(result.out, "\nUnicast IP address set.\a \n" + END_OF_RUN);
    EXPECT_EQ(result.status, 0);
    std::vector<SignedMessage> sent = messages(*sim, ktabport::NETWORK, 24);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size, 46u);
    EXPECT_EQ(sent[0].verdict, SimVerdict::ACCEPTED);
    std::vector<uint8_t> expected = addressBytes(sim->address());
    for (uint8_t b : {255, 0, 0, 0, 127, 0, 0, 1, 127, 0, 0, 9, 0, 0, 0x19, 0x74, 0, 0, 0, 0}) {
        expected.push_back(b);
    }
    EXPECT_EQ(sent[0].fields, expected);
}

TEST_F(SettingsOneShotNet, RejectedValuesSendNothing) {
    // Each value lies just outside its range or well over it: 50 against a top of 45.0, 949.9
    // against a bottom of 950, and an octet of 256 against 255.
    TaviResult result = run({"-sym", "50", "-rfreq", "949.9", "-gway", "10.0.0.256"});
    EXPECT_EQ(result.out,
              "Invalid gateway IP address specified.\n"
              "\nInvalid symbol rate specified.  Valid range is 0.128 to 45.0 MSPS.\n"
              "\nInvalid frequency specified.  Valid range is 950 to 2150 MHz.\n" +
                  END_OF_RUN);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(sim->received(ktabport::RF).empty());
    EXPECT_TRUE(sim->received(ktabport::NETWORK).empty());
}

TEST_F(SettingsOneShotNet, SettingTheModelLacksIsRefused) {
    TaviResult result = run({"-modcod", "3/4", "QPSK", "-goldcode", "7"});
    // These two switches run after the run's empty line.
    EXPECT_EQ(result.out, END_OF_RUN +
                              "\nCommand not available for this receiver model.\n"
                              "\nCommand not available for this receiver model.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(sim->received(ktabport::RF).empty());
}

// A change the receiver never acknowledged is not carried along by the next one.
TEST_F(SettingsOneShotInProcess, UnacknowledgedRateIsNotSentByTheNextSetting) {
    SimFaults fourLost;
    // Four drops use up all the tries of the rate message, so the next RF message, from -lnbpwr,
    // is the first to be answered.
    fourLost.dropFirst = 4;
    sim->setFaults(ktabport::RF, fourLost);
    TaviResult result = run({"-sym", "27.5", "-lnbpwr", "off"});
    EXPECT_EQ(result.out, "\nSymbol rate configuration failed.\n\nLNB powered off.\n" + END_OF_RUN);
    EXPECT_EQ(result.status, 1);
    std::vector<SignedMessage> sent = rfMessages();
    // Dropped tries are recorded as well: four of the rate, then one for the LNB power.
    ASSERT_EQ(sent.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].fields, rfFields(27500, 12000, 0x01, 0, 9750)) << i;
    }
    // The rate is back at the acknowledged 20000 rather than the failed 27500, and power off
    // clears bit 0, turning 0x01 into 0x00.
    EXPECT_EQ(sent[4].fields, rfFields(20000, 12000, 0x00, 0, 9750));
    EXPECT_EQ(sim->tables().rf.symbolRate, 20000);
    EXPECT_EQ(transport.lastRunMicros(), virtualtime::UNANSWERED_EXCHANGE)
        << "four one-second tries of the rate, the LNB power answered at once";
}

TEST_F(SettingsOneShotNet, ForwardAllWritesThePIDTable) {
    TaviResult result = run({"-fwdall", "on", "127.0.0.9", "5000", "fwdnulls"});
    EXPECT_EQ(result.out, "\nForward All Command Successful.\n" + END_OF_RUN);
    EXPECT_EQ(result.status, 0);
    std::vector<SimDatagram> pidMessages = sim->received(ktabport::PID);
    ASSERT_FALSE(pidMessages.empty());
    // The login also sends on the PID port, so only the last message there can belong to the
    // switch.
    EXPECT_EQ(pidMessages.back().verdict, SimVerdict::ACCEPTED);
}

// Uses its own simulator and starts it directly, since the fixture holds a K62 receiver. The
// negative local oscillator also checks that the sign survives the trip into the message.
TEST(SettingsK41TabOneShotNet, VoltageRangeSendsTheK41TabRFMessage) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName("K41M12");
    config.password = PASSWORD;
    SimulatedK41TabReceiver sim(config);
    sim.updateTables([](KTabState& s) {
        s.rf.symbolRate = 20000;
        s.rf.frequency = 12000;
        s.rf.lnbConfig = 0x01;
        s.rf.localOscillator = -9750;
    });
    ASSERT_TRUE(sim.start()) << sim.error();
    ASSERT_TRUE(factoryBuilds(sim));
    TaviResult result = runTavi({"-ip", sim.address(), "-pw", PASSWORD, "-lnbv", "11-15V", "-recm", "dvbs"});
    EXPECT_EQ(result.out,
              "\nLNB voltage range changed to 11-15V.\n"
              "\nCommand not available for this receiver model.\n" +
                  END_OF_RUN);
    EXPECT_EQ(result.status, 1);
    std::vector<SignedMessage> sent = messages(sim, ktabport::RF, 8);
    // Only the voltage switch sends; the refused -recm adds no message but still makes the exit
    // status 1.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].verdict, SimVerdict::ACCEPTED);
    // 0x21 is the seeded power bit 0x01 with the switching voltage bit 0x20 added.
    EXPECT_EQ(sent[0].fields, rfFields(20000, 12000, 0x21, 8, -9750));
}

}  // namespace

// A login whose status reads after the probe all failed has found the receiver not responding:
// the LNB switch then says so and sends nothing, neither symbol rate 0, LNB off and LO 0 nor the
// probe's values as if they had been read. The probe is answered; every read after it gets noise.
TEST_F(SettingsOneShotNet, RFSwitchAfterFailedStatusReadsSendsNothing) {
    SimFaultWindow unreadable;
    unreadable.port = ktabport::STATUS_POLL;
    // Counting starts at 1, so the first poll, the probe, is answered, and polls 2 to 9 get
    // garbage.
    unreadable.from = 2;
    unreadable.count = 8;  // the link's read and the login's, four tries each
    unreadable.faults.garbage = true;
    sim->addFaultWindow(unreadable);
    TaviResult result = run({"-lnbpwr", "on"});
    EXPECT_EQ(result.out, "\nDevice is not responding.\n" + END_OF_RUN);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(sim->received(ktabport::RF).empty());
}
