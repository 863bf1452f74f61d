// The thirteen K83Base models against what each is, written out here apart from the library:
// codes, the size of the attribute table, the words of its feature groups, and what the
// factory makes of a discovery reply.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "K83TestModel.h"
#include "discovery/ReceiverFactory.h"
#include "support/CaseNames.h"

namespace {

// One row of expectations per model. The flags choose which parameters must have an attribute
// word, and the test requires a word of zero for the groups a model lacks, so a wrong flag fails
// in either direction.
struct ModelFacts {
    const char* name;
    // Carried in bytes 2 and 3 of the discovery reply, high byte first, where the factory finds
    // it.
    uint16_t deviceCode;
    // The number stored as DEVICE_TYPE, whose display text is the model's name.
    int modelCode;
    // How many parameters have an attribute word other than zero. It covers the whole table, so it
    // also catches a parameter added or lost outside the marks checked by name.
    int parameters;
    bool dvbs2;
    bool cam;
    bool videoPrograms;
    // Excludes the programme parameters: a model with a PID list has no VPROGRAM_NUMBER,
    // PROGRAM_NAME or programme guide.
    bool pidList;
    bool dhcp;
    bool remap;          // 16-byte rules with multicast source remapping
    bool extendedRemap;  // 26-byte rules
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModelFacts; without it a failing case would be printed as raw bytes.
void PrintTo(const ModelFacts& c, std::ostream* os) {
    *os << c.name;
}

// The counts follow from the groups. DVB-S2 adds 11 parameters, the CAM 7 and the video programs
// 16, so K83M42 has 87 + 11 + 7 + 16 = 121. A change to a shared group has to be carried into each
// row that has it.
const ModelFacts MODELS[] = {
    {"K83", 0x0001, 30, 87, false, false, false, false, true, true, false},
    {"K83M32", 0x0002, 32, 98, true, false, false, false, true, true, false},
    {"K83M39", 0x0011, 39, 103, false, false, true, false, true, true, false},
    {"K83M41", 0x0012, 41, 114, true, false, true, false, true, true, false},
    {"K83M31", 0x0101, 31, 94, false, true, false, false, true, true, false},
    {"K83M38", 0x0102, 38, 105, true, true, false, false, true, true, false},
    {"K83M40", 0x0111, 40, 110, false, true, true, false, true, true, false},
    {"K83M42", 0x0112, 42, 121, true, true, true, false, true, true, false},
    {"K83M33", 0x0202, 33, 77, true, false, false, true, false, true, false},
    {"K83M34", 0x0402, 34, 77, true, false, false, true, false, true, false},
    {"K83M35", 0x0602, 35, 69, true, false, false, true, false, false, false},
    {"K83M36", 0x0812, 36, 117, true, false, true, false, false, false, true},
    {"K83M37", 0x0912, 37, 124, true, true, true, false, false, false, true},
};

class K83ModelTable : public ::testing::TestWithParam<ModelFacts> {
protected:
    // The reply is taken by value, so each call works on its own copy. The length is separate from
    // the vector's size, which lets a test announce fewer bytes than the buffer holds. The
    // returned pointer may be null and is owned by the caller.
    std::unique_ptr<Receiver> create(std::vector<unsigned char> reply, size_t length) {
        return std::unique_ptr<Receiver>(ReceiverFactory::Create(reply.data(), length, "127.0.0.9", 0, false));
    }
};

TEST_P(K83ModelTable, FactoryBuildsTheModelFromItsDiscoveryReply) {
    const ModelFacts& facts = GetParam();
    std::unique_ptr<Receiver> made = create(discoveryReplyOf(facts.name), 40);
    ASSERT_NE(made, nullptr);
    // getM_value gives the stored code and asString the text shown for it, so the two lines check
    // the number and its translation separately.
    EXPECT_EQ(made->getParameter(DEVICE_TYPE, CURRENT).getM_value(), std::to_string(facts.modelCode));
    EXPECT_EQ(made->getParameter(DEVICE_TYPE, CURRENT).asString(), facts.name);
    EXPECT_EQ(made->getParameter(RECEIVER_IP, CURRENT).asString(), "127.0.0.9");
    EXPECT_EQ(made->getParameter(RECEIVER_MAC, CURRENT).asString(), "02-47-19-0a-0b-0c");
    EXPECT_EQ(made->getParameter(COMMAND_PORT, CURRENT).asString(), "40000");
    // The buffer still holds the complete reply, so the announced length alone causes the refusal.
    EXPECT_EQ(create(discoveryReplyOf(facts.name), 39), nullptr) << "a reply under 40 bytes makes nothing";
}

TEST_P(K83ModelTable, AttributeTableHasTheModelsGroups) {
    const ModelFacts& facts = GetParam();
    std::vector<unsigned char> reply = discoveryReplyOf(facts.name);
    std::unique_ptr<OpenK83> model = openK83(facts.name, reply.data());
    ASSERT_NE(model, nullptr);
    K83Base& receiver = model->receiver();
    EXPECT_EQ(receiver.typeIDCode(), facts.deviceCode);
    EXPECT_EQ(receiver.receiverTypeCode(), facts.modelCode);
    int present = 0;
    // Walks each parameter number below MAX_RECEIVER_PARAM, including those the model does not
    // have, whose word is zero.
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
        present += model->attributeWord(static_cast<ReceiverParameter>(p)) != 0;
    }
    EXPECT_EQ(present, facts.parameters);
    // One or more parameters stand for each feature group, next to some that belong to all the
    // models and four that belong to none. The word is compared exactly, so a changed attribute
    // bit fails even when the count still fits.
    const struct {
        ReceiverParameter parameter;
        bool has;
        uint16_t word;
    } marks[] = {
        {DVB_SIGNAL_TYPE_CONTROL, facts.dvbs2, 0x4217}, {GOLD_CODE, facts.dvbs2, 0x4027},
        {LDPC_BER, facts.dvbs2, 0x2043},               {CAM_STATUS, facts.cam, 0x2213},
        {CAM_VERSION, facts.cam, 0x1013},              {VPROGRAM_DESTINATION_IP, facts.videoPrograms, 0x4417},
        {AUDIO_PID_LANGUAGE, facts.videoPrograms, 0x0423}, {PID, facts.pidList, 0x4417},
        {MPE, facts.pidList, 0x1083},                  {VPROGRAM_NUMBER, !facts.pidList, 0x4417},
        {PROGRAM_NAME, !facts.pidList, 0x440B},        {DHCP_ENABLE, facts.dhcp, 0x4287},
        {MCAST_SOURCE_REMAP, facts.remap, 0x4287},     {REMAP_GATEWAY, facts.extendedRemap, 0x440F},
        {IP_REMAP_ENABLE, facts.remap || facts.extendedRemap, 0x0087},
        {IP_REMAP_ACTION, facts.remap || facts.extendedRemap, 0x460F},
        {DEVICE_TYPE, true, 0x1A13},                   {SYMBOL_RATE, true, 0x6047},
        {PASSWORD, true, 0x000D},                      {FREQUENCY_OFFSET, true, 0x2013},
        {COMMAND_PORT, true, 0x4017},                  {RECEIVER_IP, true, 0x480F},
        {ALL_PARAMETERS, false, 0},                    {BROADCAST_STATUS_PORT, false, 0},
        {MMI_FLAG, false, 0},                          {NETWORK_CODE_DOWNLOAD, false, 0},
    };
    for (const auto& mark : marks) {
        EXPECT_EQ(model->attributeWord(mark.parameter), mark.has ? mark.word : 0) << mark.parameter;
    }
    EXPECT_EQ(receiver.getParameter(PASSWORD, CURRENT).asString(), "") << "written, never read";
    // A list size is a fixed number where the model has the group and an empty text where it does
    // not, so callers must not expect "0" for a missing list.
    const char* const videoPidLists = facts.videoPrograms ? "8" : "";
    EXPECT_EQ(receiver.getParameter(SIZE_VPROGRAM_PID_LIST, CURRENT).asString(), videoPidLists);
    EXPECT_EQ(receiver.getParameter(SIZE_PID_LIST, CURRENT).asString(), facts.pidList ? "16" : "");
    EXPECT_EQ(receiver.getParameter(SIZE_PROGRAM_GUIDE, CURRENT).asString(), facts.pidList ? "" : "300");
    EXPECT_EQ(model->port(CURRENT), 40000);
}

// GoogleTest needs the name suffixes to be unique and made of letters, digits and underscores,
// which a new row's name has to respect.
INSTANTIATE_TEST_SUITE_P(EveryModel, K83ModelTable, ::testing::ValuesIn(MODELS), caseNameField);

TEST(K83Factory, DeviceCodesOutsideTheTableMakeNothing) {
    std::vector<unsigned char> reply = discoveryReplyOf("K83M37");
    // The unchanged reply is accepted first, which shows that the refusal further down comes from
    // the two code bytes alone.
    EXPECT_NE(std::unique_ptr<Receiver>(ReceiverFactory::Create(reply.data(), 40, "", 0, false)), nullptr);
    // The device code changes from 0x0912 to 0x0003, which no row of the table has.
    reply[2] = 0x00;
    reply[3] = 0x03;
    EXPECT_EQ(std::unique_ptr<Receiver>(ReceiverFactory::Create(reply.data(), 40, "", 0, false)), nullptr);
}

// The code table serves both kinds of packet: a status packet whose byte 32 is 17 makes a
// K83M39, which takes no identity from it.
TEST(K83Factory, StatusPacketCodesPickFamilyModelsToo) {
    std::vector<unsigned char> packet(94, 0);
    // 17 is 0x11, the device code of K83M39 in the table above.
    packet[32] = 17;
    std::unique_ptr<Receiver> made(ReceiverFactory::Create(packet.data(), packet.size(), "127.0.0.9", 6516, true));
    ASSERT_NE(made, nullptr);
    // With no discovery reply there is no identity to store: the type is unset, and the port
    // passed to the factory does not appear as COMMAND_PORT.
    EXPECT_FALSE(made->getParameter(DEVICE_TYPE, CURRENT).isSet());
    EXPECT_EQ(made->getParameter(COMMAND_PORT, CURRENT).asString(), "");
}

TEST(K83Models, TwinsDifferOnlyInTheirCodes) {
    // Both replies are declared ahead of the models, so the buffers outlive the models opened on
    // them.
    std::vector<unsigned char> r33 = discoveryReplyOf("K83M33");
    std::vector<unsigned char> r34 = discoveryReplyOf("K83M34");
    std::unique_ptr<OpenK83> m33 = openK83("K83M33", r33.data());
    std::unique_ptr<OpenK83> m34 = openK83("K83M34", r34.data());
    // Compares the tables word by word, since the equal counts in the table above would not show
    // two differing parameters that cancel out.
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
        EXPECT_EQ(m33->attributeWord(static_cast<ReceiverParameter>(p)),
                  m34->attributeWord(static_cast<ReceiverParameter>(p)));
    }
    EXPECT_NE(m33->receiver().typeIDCode(), m34->receiver().typeIDCode());
}

}  // namespace
