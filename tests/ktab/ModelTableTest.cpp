// Every KTab model class against its row: codes, the size of its attribute table, the words
// that tell it from its siblings, and what its constructor takes from a status packet. The
// packets are built by the simulated receivers, written from the receiver's side.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KTabModelCatalog.h"
#include "KTabTestModel.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "support/CaseNames.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The last three bytes have hex letters, so the text also pins lower-case digits and the leading
// zero.
const SimMac MAC = {0x02, 0x47, 0x19, 0x0A, 0x0B, 0x0C};
const char* const MAC_TEXT = "02-47-19-0a-0b-0c";

// One parameter of each feature block, and the word it has where the block is present.
struct BlockMark {
    char block;
    ReceiverParameter parameter;
    uint16_t word;
};
// Blocks marked twice have parameters with different words, such as 0x2213 and 0x0613 in block E,
// so one right word cannot hide a wrong one beside it.
const BlockMark BLOCK_MARKS[] = {
    {'A', RESET_PACKET, 0x1083},        {'B', NETWORK_CODE_DOWNLOAD, 0x1083}, {'C', FPGA_REVISION, 0x1013},
    {'D', RF_FIRMWARE_VERSION, 0x1013}, {'E', CAM_STATUS, 0x2213},            {'E', CA_PROGRAM_STATUS, 0x0613},
    {'F', RAW_FORWARD_FLAG, 0x4617},    {'F', PID_DESTINATION_IP, 0x4417},    {'G', FORWARD_ALL_FLAG, 0x4287},
    {'H', FIXED_KEY, 0x040D},           {'H', FIXED_KEY_SIGN, 0x4687},        {'I', IP_REMAP_ACTION, 0x460F},
    {'I', ORIGINAL_IP, 0x440F},         {'J', CIPHER_SABER_KEY_FILE, 0x400F}, {'K', CIPHER_SABER_VERSION, 0x4287},
    {'L', CS_FLAG, 0x2283},             {'L', CS_SERVER_PORT, 0x4017},
};

// Words of the family blocks, and a few that every model has.
struct FamilyMark {
    ReceiverParameter parameter;
    uint16_t k62Word;
    uint16_t k41TabWord;
};
// A word of 0 means the family does not have the parameter: MODCOD is 0x220B on a K62 and 0 on a
// K41Tab, AGCA the other way round. Rows with equal words on both sides are the shared parameters.
const FamilyMark FAMILY_MARKS[] = {
    {DVB_SIGNAL_TYPE_CONTROL, 0x4217, 0}, {MODCOD, 0x220B, 0},      {CARRIER_FREQUENCY, 0x200B, 0},
    {TWENTY_ONE_VOLT_FIXED, 0x1083, 0},   {AGCA, 0, 0x2013},        {FREQUENCY_ERROR, 0, 0x2013},
    {TWELVE_TWENTY_VOLT_LNB, 0, 0x1083},  {DEVICE_TYPE, 0x1A13, 0x1A13}, {RECEIVER_IP, 0x480F, 0x480F},
    {SYMBOL_RATE, 0x6047, 0x6047},        {PASSWORD, 0x000D, 0x000D},    {VITERBI_RATE, 0x220B, 0x220B},
    {TOTAL_DVB_PACKETS_ACCEPTED, 0x2103, 0x2103},
};

// The status packet a receiver of the row's model sends, padded to the status buffer.
Bytes statusPacketOf(const ModelRow& row, int deviceCode) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName(row.name);
    // The caller's code replaces the one from the simulator's catalog, so a test can hand a model
    // its second device code or a code that belongs to another model.
    config.model.deviceCode = static_cast<uint8_t>(deviceCode);
    config.mac = MAC;
    Bytes packet;
    if (row.family == Family::K62) {
        SimulatedK62Receiver sim(config);
        sim.update([](K62State& state) {
            state.status.camVersion = 2;
            state.status.camRevision = 0x50;
        });
        packet = sim.statusPacketNow();
    } else {
        SimulatedK41TabReceiver sim(config);  // MicroFirmWare 0x0312
        packet = sim.statusPacketNow();
    }
    // The size has to be checked before the padding, which would hide a wrong length. The added
    // bytes are zero.
    EXPECT_EQ(packet.size(), row.packetSize());
    packet.resize(STATUS_PACKET_SIZE);
    return packet;
}

class ModelTable : public ::testing::TestWithParam<ModelRow> {
protected:
    // The packet is gone once build() returns, so whatever a test reads later must have been taken
    // by the constructor. The address can stay empty because the tests of this fixture do not
    // connect.
    std::unique_ptr<OpenedModel> build(int deviceCode) {
        Bytes packet = statusPacketOf(GetParam(), deviceCode);
        return GetParam().make(packet.data(), "", true);
    }
    // The text is empty for a parameter the model lacks, and the fixed-field test relies on this
    // when it expects "" for a missing block.
    static std::string current(OpenedModel& model, ReceiverParameter p) {
        return model.receiver().getParameter(p, CURRENT).getM_value();
    }
};

TEST_P(ModelTable, CodesAndTheSizeOfTheTable) {
    const ModelRow& row = GetParam();
    std::unique_ptr<OpenedModel> model = build(row.deviceCode);
    KTabBase& receiver = model->receiver();
    EXPECT_EQ(receiver.typeIDCode(), row.deviceCode);
    EXPECT_EQ(receiver.receiverTypeCode(), row.modelCode);
    // The total catches a parameter that was added or lost outside the handful whose words are
    // compared one by one below.
    int present = 0;
    for (int p = ALL_PARAMETERS; p < MAX_RECEIVER_PARAM; ++p) {
        present += receiver.hasParameter(static_cast<ReceiverParameter>(p)) ? 1 : 0;
    }
    EXPECT_EQ(present, row.presentParameters);
    EXPECT_EQ(model->attributeWord(ALL_PARAMETERS), 0);
}

TEST_P(ModelTable, WordsThatTellTheModelFromItsSiblings) {
    const ModelRow& row = GetParam();
    std::unique_ptr<OpenedModel> model = build(row.deviceCode);
    for (const BlockMark& mark : BLOCK_MARKS) {
        // A missing block must give exactly 0, so a model that gains a block by mistake fails here
        // just as one that loses a block does.
        EXPECT_EQ(model->attributeWord(mark.parameter), row.has(mark.block) ? mark.word : 0)
            << "block " << mark.block << ", parameter " << mark.parameter;
    }
    for (const FamilyMark& mark : FAMILY_MARKS) {
        EXPECT_EQ(model->attributeWord(mark.parameter), row.family == Family::K62 ? mark.k62Word : mark.k41TabWord)
            << "parameter " << mark.parameter;
    }
}

TEST_P(ModelTable, ThePacketItIsBuiltFromGivesItsFixedFields) {
    const ModelRow& row = GetParam();
    std::unique_ptr<OpenedModel> model = build(row.deviceCode);
    EXPECT_EQ(current(*model, DEVICE_TYPE), std::to_string(row.modelCode));
    EXPECT_EQ(current(*model, RECEIVER_MAC), MAC_TEXT);
    // K41M10 and K41M12 share a device code; the K41M10 packet carries DSP version 5 where the
    // others carry 4.
    EXPECT_EQ(current(*model, DSP_VERSION), row.name == std::string("K41M10") ? "5" : "4");
    EXPECT_EQ(current(*model, SIZE_PID_LIST), "32");
    EXPECT_EQ(current(*model, MPE), row.has('A') ? "Supported" : "");
    EXPECT_EQ(current(*model, CODE_DOWNLOAD), row.has('A') ? "Supported" : "");
    EXPECT_EQ(current(*model, NETWORK_CODE_DOWNLOAD), row.has('B') ? "Supported" : "");
    EXPECT_EQ(current(*model, SIZE_CA_PROGRAM_LIST), row.has('E') ? "16" : "");
    EXPECT_EQ(current(*model, SIZE_MINI_PAT_LIST), row.has('F') ? "16" : "");
    EXPECT_EQ(current(*model, SIZE_FIXED_KEY_LIST), row.has('H') ? "64" : "");
    EXPECT_EQ(current(*model, SIZE_IP_REMAP_LIST), row.has('I') ? "16" : "");
    // K62: FPGA bytes 4-5 (3, 1), CAM bytes 58-59 (2, 0x50). K41Tab: the word 0x0312 at 58-59.
    bool k62 = row.family == Family::K62;
    EXPECT_EQ(current(*model, FPGA_VERSION), row.has('C') ? "3" : "");
    EXPECT_EQ(current(*model, FPGA_REVISION), row.has('C') ? "1" : "");
    // The revision is the high half of its byte. On a K62, byte 58 gives version 2 and 0x50 gives
    // revision 5; on a K41Tab, 0x0312 splits into version 3 and 0x12, whose high half is 1.
    EXPECT_EQ(current(*model, CAM_VERSION), row.has('E') ? (k62 ? "2" : "3") : "");
    EXPECT_EQ(current(*model, CAM_REVISION), row.has('E') ? (k62 ? "5" : "1") : "");
    // Here the same K41Tab word is read as one number: 0x0312 is 3 * 256 + 18 = 786.
    EXPECT_EQ(current(*model, RF_FIRMWARE_VERSION), row.has('D') ? "786" : "");
}

TEST_P(ModelTable, APacketOfAnotherModelGivesNothing) {
    const ModelRow& row = GetParam();
    int otherCode = row.deviceCode == 112 ? 113 : 112;
    // The class is chosen by the row and not by the packet, so the two can disagree here. The
    // constructor must then refuse the packet as a whole, leaving even the MAC unset, although
    // that field is well formed.
    std::unique_ptr<OpenedModel> model = build(otherCode);
    EXPECT_FALSE(model->receiver().getParameter(DEVICE_TYPE, CURRENT).isSet());
    EXPECT_FALSE(model->receiver().getParameter(RECEIVER_MAC, CURRENT).isSet());
    EXPECT_EQ(model->receiver().typeIDCode(), row.deviceCode) << "the object keeps its own identity";
}

TEST_P(ModelTable, TheIPRemapTableHasTheFamilysPort) {
    const ModelRow& row = GetParam();
    std::unique_ptr<OpenedModel> model = build(row.deviceCode);
    // On a K41Tab the remap table shares port 39318 with the PSI table; on a K62 it has a port of
    // its own, 39316. The other ports checked here do not depend on the family.
    EXPECT_EQ(model->port(I_IP_REMAP_CONFIG_PORT), row.family == Family::K62 ? 39316 : 39318);
    EXPECT_EQ(model->port(I_PSI_TABLE_PORT), 39318);
    EXPECT_EQ(model->port(I_RESET_PORT), 39321);
    EXPECT_EQ(model->port(I_STATUS_POLL_PORT), 8209);
}

// A value the model has neither shows nor takes; the writeable secrets are never shown.
TEST_P(ModelTable, ParametersOutsideTheTableAreNeitherShownNorStored) {
    std::unique_ptr<OpenedModel> model = build(GetParam().deviceCode);
    KTabBase& receiver = model->receiver();
    EXPECT_FALSE(receiver.setParameter(MODULATION, "1"));
    EXPECT_FALSE(receiver.getParameter(MODULATION, CURRENT).isSet());
    // The set succeeds while the read gives an empty text, so a caller cannot use getParameter()
    // to confirm that a password was stored.
    EXPECT_TRUE(receiver.setParameter(PASSWORD, "secret"));
    EXPECT_EQ(receiver.getParameter(PASSWORD, PENDING).getM_value(), "") << "writeable, not readable";
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ModelTable, ::testing::ValuesIn(modelRows()), caseNameField);

TEST(ModelTableCatalog, HoldsEveryKTabModelOnce) {
    std::vector<std::string> names;
    for (const ModelRow& row : modelRows()) {
        names.push_back(row.name);
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // std::unique drops only neighbouring duplicates, hence the sort first; it returns the end
    // when no name occurs twice.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(names.size(), 18u);
    EXPECT_EQ(names.size(), KTabSimModel::all().size());
}

// Built from a packet with the second device code of the model, as the factory builds one.
TEST(ModelTableSecondCode, K41M13TakesPacketsWithCode118) {
    const ModelRow& row = modelRow("K41M13");
    Bytes packet = statusPacketOf(row, 118);
    std::unique_ptr<OpenedModel> model = row.make(packet.data(), "127.0.0.9", true);
    // DEVICE_TYPE shows the model code 13 and not the device code, so it reads the same whether
    // the packet came with the first code or with 118.
    EXPECT_EQ(model->receiver().getParameter(DEVICE_TYPE, CURRENT).getM_value(), "13");
    EXPECT_EQ(model->receiver().getParameter(RECEIVER_MAC, CURRENT).getM_value(), MAC_TEXT);
    // The buffer is padded, so the length passed is that of the packet itself; the size of the
    // whole buffer would be refused.
    EXPECT_TRUE(model->receiver().acceptStatus("127.0.0.9", packet.data(), row.packetSize()));
    // Byte 32 is the device code. 119 is not a code of this model, so the packet is refused
    // although its sender and length are still right.
    packet[32] = 119;
    EXPECT_FALSE(model->receiver().acceptStatus("127.0.0.9", packet.data(), row.packetSize()));
}

// The stand-in model of the table-message tests is the real class in all but its type.
TEST(ModelTableTestModel, MatchesTheRealClass) {
    for (const K62ModelInfo* info : {&K62_MODEL, &K62M20_MODEL, &K62M21_MODEL, &K62M25_MODEL}) {
        const ModelRow& row = modelRow(info->name);
        std::vector<unsigned char> packet = testStatusPacket(row.deviceCode);
        KTabTestModel stand(*info, packet.data());
        // Both objects are built from the same packet, so a difference in their words can come
        // only from the blocks listed in K62ModelInfo. Change those together with the real class.
        std::unique_ptr<OpenedModel> real = row.make(packet.data(), "", true);
        EXPECT_EQ(stand.typeIDCode(), row.deviceCode) << info->name;
        EXPECT_EQ(stand.receiverTypeCode(), row.modelCode) << info->name;
        for (int p = ALL_PARAMETERS; p < MAX_RECEIVER_PARAM; ++p) {
            ReceiverParameter parameter = static_cast<ReceiverParameter>(p);
            EXPECT_EQ(stand.attributeWord(parameter), real->attributeWord(parameter)) << info->name << " " << p;
        }
    }
}

// The RF message's frequency field is in tenths of a MHz: a fraction the user gave travels.
TEST(ModelTableRFFrequency, TravelsInTenthsOfAMegahertz) {
    // The value is rounded to the nearest tenth: 1234.54 gives 12345.4 and so 12345, while 1234.56
    // gives 12345.6 and so 12346. Text that is no number, and a number too large for the two-byte
    // field, travel as 0.
    const struct {
        const char* megahertz;
        unsigned wire;
    } cases[] = {
        {"1550", 15500}, {"1234.5", 12345}, {"1234.54", 12345}, {"1234.56", 12346}, {"1234.500000", 12345},
        {"950.1", 9501}, {"junk", 0},       {"nan", 0},         {"1e30", 0},
    };
    std::vector<unsigned char> packet = testStatusPacket(K62M20_MODEL.deviceCode);
    KTabTestModel model(K62M20_MODEL, packet.data());
    for (const auto& c : cases) {
        // Even "junk" is accepted by setParameter(); it is the message builder that turns it into
        // 0.
        ASSERT_TRUE(model.setParameter(LBAND_FREQUENCY, c.megahertz));
        K62RFConfigMSG msg;
        buildRFMessage(model.store(), msg, 0);
        // The field is sent high byte first: 12345 is 0x3039, so the bytes are 0x30 and 0x39.
        EXPECT_EQ(msg.Frequency[0] << 8 | msg.Frequency[1], c.wire) << c.megahertz;
    }
}

}  // namespace
