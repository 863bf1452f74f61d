// Every KTab model class against a simulated receiver of its model on the scripted network:
// it logs in, reads back its tables, is polled, has its status decoded to the texts
// its family's packet gives, and is configured (the RF group, the reset). One test body runs
// over the table of models.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KTabModelCatalog.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "support/CaseNames.h"
#include "support/OnScriptedNetwork.h"

namespace {

using Bytes = std::vector<uint8_t>;

const SimMac MAC = {0x02, 0x47, 0x19, 0x05, 0x06, 0x07};
// Inside this namespace the name hides the receiver parameter PASSWORD, so below it means this
// text.
const char* const PASSWORD = "secret";
const int LINK_TIMEOUT_MS = 4000;

// The text must match to the last character, trailing zeros included. An empty text stands for a
// parameter that has no value.
struct ExpectedText {
    ReceiverParameter parameter;
    const char* text;
};

// What the status packets below decode to; a model shows only those its table has.
const ExpectedText K62_TEXTS[] = {
    {DATA_SYNC_LOSS, "18"},
    {CARRIER_FREQUENCY, "1234 MHz (+250 kHz)"},
    {DVB_SIGNAL_TYPE, "1"},
    {VITERBI_RATE, "1"},
    {MODCOD, "13"},
    {SIGNAL_STRENGTH_AS_DBM, "-50"},
    {SIGNAL_STRENGTH_AS_PERCENTAGE, "50.000000"},
    {SIGNAL_LOCK, "1"},
    {DATA_LOCK, "1"},
    {LNB_FAULT, "1"},
    {VBER, "1.23e-04"},
    {PER, "1.23e-03"},
    {UNCORRECTABLES, "40000"},
    {CARRIER_TO_NOISE, "12.300000"},
    {FREQUENCY_OFFSET, "250"},
    {SPECTRAL_INVERSION_FLAG, "0"},
    {PILOT_SYMBOL_FLAG, "1"},
    {FRAME_LENGTH, "0"},
    {DVB_ACCEPTED, "16"},
    {TOTAL_DVB_PACKETS_ACCEPTED, "281474976710657"},
    {TOTAL_UNCORRECTABLE_TS_PACKETS, "7"},
    {TOTAL_ETHERNET_PACKETS_OUT, "5"},
    {ETHERNET_TRANSMIT, "11"},
    {ETHERNET_RECEIVE, "13"},
    {ETHERNET_PACKET_DROPPED, "12"},
    {ETHERNET_RECEIVE_ERROR, "14"},
    {CAM_STATUS, "4"},
    {DVB_SCRAMBLED, "15"},
    {DVB_CLEAR, "17"},
    {SUBNET_MASK, "255.255.240.0"},
    {DEFAULT_GATEWAY_IP, "127.0.0.1"},
    {UNICAST_STATUS_IP, "239.1.2.3"},
    {UNICAST_STATUS_PORT, "50000"},
    {BROADCAST_STATUS_PORT, "6516"},
    {IGMP_ENABLE, "1"},
    {LBAND_FREQUENCY, "1234.5"},
    {LO_FREQUENCY, "9750"},
    {CARRIER_OVER_LO, "0"},
    {SYMBOL_RATE, "27500"},
    {LNB_POWER, "1"},
    {POLARITY, "0"},
    {BAND, "1"},
    {HI_VOLTAGE_SWITCH, "0"},
    {LONG_LINE_COMPENSATION_SWITCH, "0"},
    {POLARITY_SWITCHING_VOLTAGE, "1"},
    {BAND_SWITCHING_TONE_FREQUENCY, "0"},
    {DVB_SIGNAL_TYPE_CONTROL, "2"},
    {RSA_FLAG, "1"},
    {CS_FLAG, "0"},
    {DSP_VERSION, "4"},
    {DSP_REVISION, "8"},
    {AGCA, ""},  // a K41Tab register: no K62 model has it
};

// Some fields are converted on the way: the viterbi field 2 reads as "3", the mantissa 1 with
// exponent 4 as "1.00e-04", and the digital gain 0x2B as "43".
const ExpectedText K41TAB_TEXTS[] = {
    {DATA_SYNC_LOSS, "18"},
    {VITERBI_RATE, "3"},
    {SIGNAL_LOCK, "1"},
    {DATA_LOCK, "1"},
    {LNB_FAULT, "1"},
    {VBER, "1.00e-04"},
    {UNCORRECTABLES, "21"},
    {CARRIER_TO_NOISE, "6.500000"},
    {DEMODULATOR_GAIN, "22"},
    {AGCA, "100"},
    {AGCN, "22"},
    {GNYQA, "2"},
    {GFARA, "11"},
    {NEST, "23"},
    {CLOCK_OFFSET, "24"},
    {FREQUENCY_ERROR, "1464"},
    {ADC_MID, "25"},
    {ADC_CLIP, "26"},
    {DIGITAL_GAIN, "43"},
    {AA_CLAMP, "27"},
    {DVB_ACCEPTED, "16"},
    {TOTAL_DVB_PACKETS_ACCEPTED, "1125912791875585"},
    {TOTAL_UNCORRECTABLE_TS_PACKETS, "7"},
    {TOTAL_ETHERNET_PACKETS_OUT, "5"},
    {ETHERNET_TRANSMIT, "11"},
    {ETHERNET_RECEIVE, "13"},
    {ETHERNET_PACKET_DROPPED, "12"},
    {ETHERNET_RECEIVE_ERROR, "14"},
    {CAM_STATUS, "5"},
    {DVB_SCRAMBLED, "15"},
    {DVB_CLEAR, "17"},
    {SUBNET_MASK, "255.255.240.0"},
    {DEFAULT_GATEWAY_IP, "127.0.0.1"},
    {UNICAST_STATUS_IP, "239.1.2.3"},
    {UNICAST_STATUS_PORT, "50000"},
    {BROADCAST_STATUS_PORT, "6516"},
    {IGMP_ENABLE, "1"},
    {LBAND_FREQUENCY, "1234.5"},
    {LO_FREQUENCY, "10600"},
    {CARRIER_OVER_LO, "1"},
    {SYMBOL_RATE, "27500"},
    {LNB_POWER, "1"},
    {POLARITY, "0"},
    {BAND, "1"},
    {HI_VOLTAGE_SWITCH, "0"},
    {LONG_LINE_COMPENSATION_SWITCH, "0"},
    {POLARITY_SWITCHING_VOLTAGE, "1"},
    {BAND_SWITCHING_TONE_FREQUENCY, "0"},
    {CARRIER_FREQUENCY, ""},  // decoded by the family, but in no K41Tab model's table
    {MODCOD, ""},
};

// Sets what both families share, through the base of their state types. The first and last CA
// entries get different values, so a table read one place off shows up.
void setNetwork(KTabState& state) {
    state.network.subnetMask = {255, 255, 240, 0};
    state.network.unicastStatusIp = {239, 1, 2, 3};
    state.network.unicastStatusPort = 50000;
    state.network.igmp = true;
    state.caStatus[0] = 4;
    state.caStatus[15] = 9;
}

void setK62Status(K62State& state) {
    setNetwork(state);
    // The frequency is in tenths of a MHz, so 12345 reads as 1234.5. The sign of the last value is
    // decoded apart from its size: -9750 gives LO_FREQUENCY 9750 with CARRIER_OVER_LO 0, while the
    // positive 10600 of the K41Tab state gives 1.
    state.rf = {27500, 12345, 0xA5, 0, -9750};  // DVB-S2, polarity voltage, band, LNB power
    K62StatusFields& s = state.status;
    // Above 32767, so reading it as a signed 16-bit number would give a negative text.
    s.uncorrectables = 40000;
    // Both flags have a bit above the lowest one set: 3 must decode to 1, and the csFlag of 2 to
    // 0.
    s.rsaFlag = 3;
    s.csFlag = 2;
    s.camVersion = 2;
    s.camRevision = 0x50;
    s.dvbsStatus = 0x0D05;  // code 13; lock, LNB fault / pilot symbols
    s.frequencyOffset = 250;
    s.signalLevel = -50;
    // In tenths: 123 reads as 12.3.
    s.cnRatio = 123;
    // One field feeds two parameters at different scales: 1234 reads as 1.23e-04 for VBER and as
    // 1.23e-03 for PER.
    s.vberOrPer = 1234;
    s.dvbsSignature = 0x5555;
    // From here to syncLoss the counters are all different, so two fields decoded from each
    // other's place give wrong texts.
    s.ethernetTransmit = 11;
    s.ethernetDropped = 12;
    s.ethernetReceive = 13;
    s.ethernetReceiveError = 14;
    s.dvbScrambled = 15;
    s.dvbAccepted = 16;
    s.dvbDescrambled = 17;
    s.syncLoss = 18;
    s.cardStatus = 4;
    // This is 281474976710657, with a bit set at each end of a 49-bit range, so a decoder that
    // loses the upper or the lower part of the counter fails.
    s.totalDvbPacketsAccepted = (1ull << 48) + 1;
    s.totalEthernetPacketsOut = 5;
    s.totalUncorrectableTsPackets = 7;
}

void setK41TabStatus(K41TabState& state) {
    setNetwork(state);
    state.rf = {27500, 12345, 0x25, 0, 10600};  // polarity voltage, band, LNB power
    K41TabStatusFields& s = state.status;
    s.lnbFault = true;
    s.viterbiRate = 2;
    s.demodulatorStatus = 0x11;
    s.signalStrength = 100;
    s.vberMantissa = 1;
    s.vberExponent = 4;
    s.uncorrectables = 21;
    s.demodulatorGain = 22;
    s.nest = 23;
    s.clockOffset = 24;
    s.frequencyError = 1000;
    s.adcMid = 25;
    s.adcClip = 26;
    s.digitalGain = 0x2B;
    s.aaClamp = 27;
    s.ethernetTransmit = 11;
    s.ethernetDropped = 12;
    s.ethernetReceive = 13;
    s.ethernetReceiveError = 14;
    s.dvbScrambled = 15;
    s.dvbAccepted = 16;
    s.dvbDescrambled = 17;
    s.syncLoss = 18;
    s.cardStatus = 5;
    // The four 16-bit words are 4, 3, 2 and 1, so any mix-up in their order changes the decimal
    // text 1125912791875585.
    s.totalDvbPacketsAccepted = 0x0004000300020001ull;
    s.totalEthernetPacketsOut = 5;
    s.totalUncorrectableTsPackets = 7;
}

class Model : public OnScriptedNetwork<::testing::TestWithParam<ModelRow>> {
protected:
    // Brings the model to the state every test starts from: connected, logged in and with its
    // tables read. The requests sent on the way stay in the simulator's record until a test clears
    // it.
    void SetUp() override {
        const ModelRow& row = GetParam();
        KTabSimConfig config;
        config.model = KTabSimModel::byName(row.name);
        config.password = PASSWORD;
        config.mac = MAC;
        if (row.family == Family::K62) {
            auto k62 = std::make_unique<SimulatedK62Receiver>(config);
            // The state is set through the concrete simulator type, before the pointer moves into
            // the shared base type and before any packet is taken from it.
            k62->update(setK62Status);
            sim = std::move(k62);
        } else {
            auto k41 = std::make_unique<SimulatedK41TabReceiver>(config);
            k41->update(setK41TabStatus);
            sim = std::move(k41);
        }
        ASSERT_TRUE(sim->attach(net)) << sim->error();
        Bytes packet = sim->statusPacketNow();
        packet.resize(STATUS_PACKET_SIZE);
        model = row.make(packet.data(), sim->address(), true);
        // Starts as a failure, so the check for success below proves that connect() wrote the
        // result.
        QUELO_ERRORS error = Q_ERROR_FAILED;
        ASSERT_TRUE(receiver().connect(LINK_TIMEOUT_MS, error, false));
        ASSERT_EQ(error, Q_ERROR_SUCCESS);
        ASSERT_TRUE(receiver().login(PASSWORD));
        ASSERT_TRUE(receiver().readCurrentSettings());
    }
    KTabBase& receiver() { return model->receiver(); }
    const ParameterValue& current(ReceiverParameter p) { return receiver().getParameter(p, CURRENT); }
    // Counts since the last clearDatagrams(), or since SetUp() began if the test has not called
    // it.
    size_t requestsOn(uint16_t port) { return sim->received(port).size(); }

    // Declared before the model and so destroyed after it: the receiver object goes away while its
    // simulator still exists.
    std::unique_ptr<SimulatedKTabReceiver> sim;
    std::unique_ptr<OpenedModel> model;
};

TEST_P(Model, LogsInReadsItsTablesAndDecodesItsStatus) {
    const ModelRow& row = GetParam();
    bool k62 = row.family == Family::K62;
    EXPECT_EQ(requestsOn(ktabport::PID), 2u) << "the login and the read-back";
    // A table the model lacks must not be asked for at all, so the expected count without the
    // block is 0, not a refused request.
    EXPECT_EQ(requestsOn(ktabport::PAT), row.has('F') ? 1u : 0u);
    EXPECT_EQ(requestsOn(ktabport::CA_PROGRAM), row.has('E') ? 1u : 0u);
    EXPECT_EQ(requestsOn(ktabport::CAM_WATCHDOG), row.has('E') ? 1u : 0u);
    EXPECT_EQ(requestsOn(ktabport::FIXED_KEYS), row.has('H') ? 1u : 0u);
    uint16_t remapPort = k62 ? ktabport::IP_REMAP : ktabport::IP_REMAP_K41TAB;
    EXPECT_EQ(requestsOn(remapPort), row.has('I') ? 1u : 0u);

    // Drops the requests made during SetUp(), so the single poll counted below is the one sent by
    // this getStatus().
    sim->clearDatagrams();
    ASSERT_TRUE(receiver().getStatus());
    EXPECT_EQ(requestsOn(ktabport::STATUS_POLL), 1u);
    EXPECT_EQ(model->statusLength(), row.packetSize());
    // getStatus() only fetches and keeps the packet; the parameters change when updateStatus()
    // decodes it, so the order matters.
    receiver().updateStatus();

    const ExpectedText* begin = k62 ? std::begin(K62_TEXTS) : std::begin(K41TAB_TEXTS);
    const ExpectedText* end = k62 ? std::end(K62_TEXTS) : std::end(K41TAB_TEXTS);
    for (const ExpectedText* expected = begin; expected != end; ++expected) {
        // The packet carries fields for the whole family, and a value the model has no parameter
        // for must stay hidden even though it was received.
        std::string want = receiver().hasParameter(expected->parameter) ? expected->text : "";
        EXPECT_EQ(current(expected->parameter).getM_value(), want) << "parameter " << expected->parameter;
    }
    EXPECT_EQ(receiver().hasParameter(RSA_FLAG), row.has('L'));
    EXPECT_FALSE(current(STATUS_TIMESTAMP).getM_value().empty());
    // Signal strength of the K41Tab family: 140 less half the AGC reading 100, which the
    // K41M10 stretches and holds at 100.
    if (!k62) {
        // The plain formula gives 140 - 100 / 2 = 90.
        const char* percentage = row.modelCode == R_K41M10 ? "100.000000" : "90.000000";
        EXPECT_EQ(current(SIGNAL_STRENGTH_AS_PERCENTAGE).getM_value(), percentage);
        EXPECT_EQ(current(DSP_VERSION).getM_value(), row.modelCode == R_K41M10 ? "5" : "4");
    }
    if (row.has('E')) {
        // Entries 0 and 15 are the two ends of the 16-entry list, set to 4 and 9 in setNetwork().
        EXPECT_EQ(receiver().getIndexedParameter(CA_PROGRAM_STATUS, 0, CURRENT).getM_value(), "4");
        EXPECT_EQ(receiver().getIndexedParameter(CA_PROGRAM_STATUS, 15, CURRENT).getM_value(), "9");
    }
}

TEST_P(Model, AnUnrelatedRFChangeKeepsTheFrequencyTenths) {
    ASSERT_TRUE(receiver().getStatus());
    receiver().updateStatus();
    ASSERT_EQ(current(LBAND_FREQUENCY).getM_value(), "1234.5");
    // Only the symbol rate is changed, but the RF message carries the whole group, so the
    // frequency is sent again from its current text. Were that text cut to whole MHz, the receiver
    // would end up at 12340 and not 12345.
    ASSERT_TRUE(receiver().setParameter(SYMBOL_RATE, "30000"));
    ASSERT_TRUE(receiver().apply(ALL_PARAMETERS));
    EXPECT_EQ(sim->tables().rf.frequency, 12345);
}

TEST_P(Model, SendsItsFamilysRFMessageAndResetsWhereItCan) {
    const ModelRow& row = GetParam();
    bool k62 = row.family == Family::K62;
    ASSERT_TRUE(receiver().getStatus());
    receiver().updateStatus();
    sim->clearDatagrams();

    ASSERT_TRUE(receiver().setParameter(SYMBOL_RATE, "30000"));
    ASSERT_TRUE(receiver().setParameter(LBAND_FREQUENCY, "1234.5"));
    // The K41Tab table does not have this parameter, so the set is refused there and the message
    // goes out without it.
    EXPECT_EQ(receiver().setParameter(DVB_SIGNAL_TYPE_CONTROL, "2"), k62);
    ASSERT_TRUE(receiver().apply(ALL_PARAMETERS));

    std::vector<SimDatagram> rf = sim->received(ktabport::RF);
    // Several changed parameters of the RF group travel in a single message, not in one message
    // each.
    ASSERT_EQ(rf.size(), 1u);
    EXPECT_EQ(rf[0].verdict, SimVerdict::ACCEPTED);
    // The switches as the status reported them; the LO below the carrier on the K62 packet.
    Bytes expected = k62 ? Bytes{0x75, 0x30, 0x30, 0x39, 0xA5, 0x00, 0xD9, 0xEA}
                         : Bytes{0x75, 0x30, 0x30, 0x39, 0x25, 0x08, 0x29, 0x68};
    ASSERT_EQ(rf[0].bytes.size(), 30u);
    EXPECT_EQ(Bytes(rf[0].bytes.begin(), rf[0].bytes.begin() + 8), expected);
    EXPECT_EQ(sim->tables().rf.frequency, 12345) << "the tenths travel";
    // No status has been fetched since apply(), so the new values became current through the
    // accepted message itself.
    EXPECT_EQ(current(LBAND_FREQUENCY).getM_value(), "1234.5");
    EXPECT_EQ(current(SYMBOL_RATE).getM_value(), "30000");

    // Without block A reset() returns false and sends nothing, which the counts at the port and in
    // the simulator confirm.
    EXPECT_EQ(receiver().reset(), row.has('A'));
    EXPECT_EQ(requestsOn(ktabport::RESET), row.has('A') ? 1u : 0u);
    EXPECT_EQ(sim->tables().resets, row.has('A') ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, Model, ::testing::ValuesIn(modelRows()), caseNameField);

}  // namespace
