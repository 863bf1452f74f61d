// The CAM operations against the simulated receiver on the scripted network. No model of the
// family has the MMI flag, so a test model does: a K83M42 whose attribute table adds the MMI
// parameters.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "K83TestModel.h"
#include "ScriptedNetwork.h"
#include "k83/K83Attributes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the model's CAM calls from both ends: a test plants an object in the simulated receiver's
// state, has the model fetch and decode it, then compares the current parameter values with what
// the object held, or the APDUs the receiver recorded with the expected bytes. The K83Cam fixture
// brings the link up in a fixed order: the simulator joins the network, the model is built from
// its discovery reply, then come connect and login. The receiver's record grows across calls, so a
// test clears it or counts from a known point. The last test builds its own link, because it needs
// a plain family model.
const char* const PASSWORD = "secret";
const ReceiverParameter MMI_PARAMETERS[] = {
    MMI_FLAG,          MMI_MESSAGE_TYPE, MMI_NUMBER_OF_OPTIONS, MMI_MENU_TITLE_TEXT, MMI_MENU_SUBTITLE_TEXT,
    MMI_MENU_BOTTOM_TEXT, MMI_ANSWER_BLIND, MMI_ANSWER_LENGTH, MMI_ENQUIRY_TEXT};

class MMIModel final : public K83Base {
public:
    // Building happens in this body because virtual calls made from here reach MMIModel's
    // overrides, which they would not do from K83Base's own constructor.
    explicit MMIModel(unsigned char* reply, const std::string& ip) : K83Base(reply) {
        buildFromReply(reply);
        setCurrentParameter(RECEIVER_IP, ip, 0);
        setRemote();
    }
    int typeIDCode() override { return 0x0112; }
    int receiverTypeCode() override { return R_K83M42; }
    const ParameterValue& option(int i) const { return MMIOption[i]; }

protected:
    void initAttributes() override {
        writeK83Attributes(parameterMask, K83_CAM | K83_DVBS2 | K83_PROGRAM_LIST | K83_VIDEO_PROGRAMS);
        // The MMI entries join the mask after the family's own and before Receiver::initAttributes
        // runs, so that call finds the mask complete.
        for (ReceiverParameter p : MMI_PARAMETERS) {
            parameterMask[p] = PARAM_PRESENT | PARAM_READABLE;
        }
        Receiver::initAttributes();
    }
};

// Wraps a string as one text object: a three-byte tag, one length byte, the characters. "Main"
// becomes 9F 88 03 04 and four letters. Keep strings under 128 characters, since a length byte
// with its top bit set announces a longer length form.
Bytes text(const std::string& s) {
    Bytes t = {0x9F, 0x88, 0x03, static_cast<uint8_t>(s.size())};
    t.insert(t.end(), s.begin(), s.end());
    return t;
}

class K83Cam : public ::testing::Test {
protected:
    void SetUp() override {
        K83SimConfig config;
        config.model = "K83M42";
        config.password = PASSWORD;
        sim = std::make_unique<SimulatedK83Receiver>(config);
        ASSERT_TRUE(sim->attach(net)) << sim->error();
        reply = sim->discoveryReplyNow();
        // The model gets a bare pointer with no size, so the buffer is brought to a whole status
        // packet first.
        reply.resize(STATUS_PACKET_SIZE);
        model = std::make_unique<MMIModel>(reply.data(), sim->address());
        QUELO_ERRORS error = Q_ERROR_SUCCESS;
        ASSERT_TRUE(model->connect(4000, error, false));
        ASSERT_TRUE(model->login(PASSWORD));
        sim->clearDatagrams();
    }
    void TearDown() override {
        // The model has to be gone before the count, or its own open sockets would be reported as
        // left behind.
        model.reset();
        EXPECT_EQ(net.openSockets(), 0u) << "the model left a socket open";
    }

    std::string current(ReceiverParameter p) { return model->getParameter(p, CURRENT).getM_value(); }
    std::vector<Bytes> apdus() const { return sim->snapshot().cam.sent; }

    // Declared first and so destroyed last, after the simulator and the model that work over it.
    ScriptedNetwork net;
    std::unique_ptr<SimulatedK83Receiver> sim;
    std::vector<unsigned char> reply;
    std::unique_ptr<MMIModel> model;
};

TEST_F(K83Cam, MenuDialogue) {
    ASSERT_TRUE(model->getMMIMenu());
    // Opening the menu sends two empty APDUs in this order: the close of any earlier dialogue,
    // then the request to enter the menu.
    EXPECT_EQ(apdus(), (std::vector<Bytes>{{0x9F, 0x88, 0x00, 0x00}, {0x9F, 0x80, 0x22, 0x00}}));
    // 0x81 says that one length byte follows; it stays 0 until the texts are in. The 3 is the
    // number of options.
    Bytes object = {0x9F, 0x88, 0x09, 0x81, 0, 3};
    // Order matters: title, subtitle and bottom line come first, then the options from index 0.
    for (const char* t : {"Main", "Sub", "Press OK", "Info", "PIN", "Language"}) {
        Bytes b = text(t);
        object.insert(object.end(), b.begin(), b.end());
    }
    // The length counts what follows the first five bytes: 54 bytes of texts and the option count
    // make 60 - 5 = 55.
    object[4] = static_cast<uint8_t>(object.size() - 5);
    sim->update([&](K83SimState& s) { s.cam.object = object; });
    ASSERT_TRUE(model->getMMIMessage());
    EXPECT_EQ(current(MMI_MESSAGE_TYPE), "1");
    EXPECT_EQ(current(MMI_NUMBER_OF_OPTIONS), "3");
    EXPECT_EQ(current(MMI_MENU_TITLE_TEXT), "Main");
    EXPECT_EQ(current(MMI_MENU_BOTTOM_TEXT), "Press OK");
    EXPECT_EQ(model->option(2).getM_value(), "Language");
    EXPECT_EQ(model->getIndexedParameter(MMI_MENU_OPTION, 0, CURRENT).getM_value(), "Info");
    // A subtitle that is no text: nothing stored.
    Bytes broken = {0x9F, 0x88, 0x0C, 0x0A, 1, 0x9F, 0x88, 0x03, 0x01, 'L', 0x9F, 0x88, 0x01, 0x00};
    sim->update([&](K83SimState& s) { s.cam.object = broken; });
    EXPECT_FALSE(model->getMMIMessage());
    // Still the type of the menu taken before, as the refused object left it alone.
    EXPECT_EQ(current(MMI_MESSAGE_TYPE), "1");
    sim->update([](K83SimState& s) { s.cam.sent.clear(); });
    // The choice travels in one byte, so 300 goes out as 300 - 256 = 44. A cancel is the same APDU
    // with choice 0.
    ASSERT_TRUE(model->sendMMIMenuOption(300));
    ASSERT_TRUE(model->sendMMICancel());
    EXPECT_EQ(apdus(), (std::vector<Bytes>{{0x9F, 0x88, 0x0B, 0x01, 44}, {0x9F, 0x88, 0x0B, 0x01, 0}}));
}

TEST_F(K83Cam, EnquiryAndAnswer) {
    std::string question = "Enter PIN...";
    // Length 14 is the blind flag, the expected answer length and the 12 characters of the
    // question.
    Bytes object = {0x9F, 0x88, 0x07, 14, 0x01, 4};
    for (char c : question) {
        object.push_back(static_cast<uint8_t>(c));
    }
    sim->update([&](K83SimState& s) { s.cam.object = object; });
    ASSERT_TRUE(model->getMMIMessage());
    EXPECT_EQ(current(MMI_MESSAGE_TYPE), "3");
    EXPECT_EQ(current(MMI_ANSWER_BLIND), "1");
    EXPECT_EQ(current(MMI_ANSWER_LENGTH), "4");
    EXPECT_EQ(current(MMI_ENQUIRY_TEXT), question);
    ASSERT_TRUE(model->sendMMIAnswer("123"));
    // Length 4 covers the leading 0x01 and three digits. The same sum makes 126 characters the
    // longest answer, since 126 + 1 = 127 is the most a single length byte can state.
    EXPECT_EQ(apdus().back(), (Bytes{0x9F, 0x88, 0x08, 4, 0x01, '1', '2', '3'}));
    // Its one length byte could not count a longer answer: nothing is sent.
    EXPECT_TRUE(model->sendMMIAnswer(std::string(126, 'a')));
    size_t sent = apdus().size();
    EXPECT_FALSE(model->sendMMIAnswer(std::string(127, 'a')));
    EXPECT_EQ(apdus().size(), sent);
}

TEST_F(K83Cam, ProductNames) {
    sim->update([](K83SimState& s) {
        s.cam.manufacturer = "Conax Maker";
        s.cam.product = "Conax PCMCIA Module";
    });
    ASSERT_TRUE(model->getCAMProductInfo());
    EXPECT_EQ(current(CAM_MANUFACTURER), "Conax Maker");
    EXPECT_EQ(current(CAM_PRODUCT_NAME), "Conax PCMCIA Module");
    // An emptied name must replace the one stored by the first call, not leave it standing.
    sim->update([](K83SimState& s) { s.cam.product.clear(); });
    ASSERT_TRUE(model->getCAMProductInfo());
    EXPECT_EQ(current(CAM_PRODUCT_NAME), "");
    EXPECT_EQ(apdus().size(), 2u) << "each after a close";
}

// A family model has no MMI flag: no fetch, and the product info only closes the dialogue.
TEST(K83CamOfAFamilyModel, SendsOnlyTheClose) {
    K83SimConfig config;
    config.model = "K83M42";
    config.password = PASSWORD;
    ScriptedNetwork net;
    SimulatedK83Receiver sim(config);
    ASSERT_TRUE(sim.attach(net)) << sim.error();
    std::vector<unsigned char> reply = sim.discoveryReplyNow();
    reply.resize(STATUS_PACKET_SIZE);
    std::unique_ptr<OpenK83> model = openK83("K83M42", reply.data(), sim.address());
    QUELO_ERRORS error = Q_ERROR_SUCCESS;
    ASSERT_TRUE(model->receiver().connect(4000, error, false));
    ASSERT_TRUE(model->receiver().login(PASSWORD));
    // Without this the connect and login datagrams would be counted below.
    sim.clearDatagrams();
    EXPECT_FALSE(model->receiver().getMMIMessage());
    EXPECT_FALSE(model->receiver().getCAMProductInfo());
    std::vector<SimDatagram> got = sim.received(sim.commandPort());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes.size(), 1050u);
    ASSERT_GE(got[0].bytes.size(), 2u);
    EXPECT_EQ(got[0].bytes[1], 0x06);
}

}  // namespace
