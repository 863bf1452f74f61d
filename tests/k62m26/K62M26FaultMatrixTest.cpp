// Every K62M26 exchange against a receiver that answers it badly: silent or short by a byte,
// and where only the exact reply counts (the status poll, the link check and the network
// re-contact, which are status polls) also long by a byte or noise of its length; the K62M27
// where it differs (its device code and its credentials record). What the exchange's reply
// carries has changed on the receiver since the read-back, so a bad reply taken for a good one
// would show in the current values. Each case must fail at the cost of its tries, send
// exactly those, leave every current value as it was and close what it opened. The guide's walk over the
// sections is the exception: any datagram answers a section request, and a silent one ends the
// walk, which then holds only what was answered. Then every exchange against every kind of
// faultKinds() (tests/support/FaultMatrix.h): a late first reply, every reply twice, copies of the
// reply from strangers instead of it or before it, and a flood of them; each ends in time and
// takes no reply but its own (a late reply to an earlier try of the same exchange counts, as it
// answers the same bytes; a reply to an earlier exchange never does), the guide's walk held to
// the guide it shows. Both run on the scripted network; a small real set runs on loopback UDP,
// and the link keeps its descriptors flat over many reconnects.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SimulatedK62M26Receiver.h"
#include "support/FaultMatrix.h"
#include "k62m26/SdtSectionBytes.h"

namespace {

using namespace faultmatrix;

const char* const LOGIN_PASSWORD = "secret";
// The guide is checked on its own: a walk rebuilds it from what was answered.
const std::vector<ReceiverParameter> GUIDE = {PROGRAM_GUIDE_PROGRAM_NUMBER, PROGRAM_GUIDE_PROGRAM_NAME};

using Exchange = FamilyExchange<K62M26SimState>;
constexpr auto unchanged = &changeNothing<K62M26SimState>;

void changeStatus(K62M26SimState& s) {
    s.status.temperature = 55;
    s.status.signalLevel = -30;
    s.status.cnRatio = 99;
}

void changeProgramList(K62M26SimState& s) {
    s.forwardMode = 2;
    s.streamIp = {239, 9, 9, 9};
    s.streamPort = 7000;
    s.programs[0] = {2000, {10, 9, 9, 9}, 6000};
}

void changeProgramInfo(K62M26SimState& s) {
    s.programInfo[0].number = 1000;
    s.programInfo[0].pmtPid = 0x200;
    s.programInfo[0].audio[0] = {0x201, {'f', 'r', 'a'}, 1};
}

const std::vector<Exchange>& familyExchanges() {
    static const std::vector<Exchange> all = [] {
        std::vector<Exchange> rows = sharedExchanges(changeStatus);
        rows.insert(rows.end(), {
            {"Login", ktabport::VIDEO_PROGRAM, [](Receiver& r) { return r.login(LOGIN_PASSWORD); }, false,
             CONFIG_EXCHANGE, changeProgramList},
            {"ProgramListRead", ktabport::VIDEO_PROGRAM, [](Receiver& r) { return r.readCurrentSettings(); }, false,
             CONFIG_EXCHANGE, changeProgramList},
            {"ProgramInfoRead", ktabport::PROGRAM_INFO, [](Receiver& r) { return r.readStreamInfo(); }, false,
             CONFIG_EXCHANGE, changeProgramInfo},
            {"GuideRead", ktabport::PSI_TABLE, [](Receiver& r) { return r.readProgramNames(); }, false,
             CONFIG_EXCHANGE, unchanged},
            {"ProgramListWrite", ktabport::VIDEO_PROGRAM,
             [](Receiver& r) {
                 return r.setIndexedParameter(VPROGRAM_NUMBER, 0, "2000") && r.apply(ALL_PARAMETERS);
             },
             false, CONFIG_EXCHANGE, unchanged},
            {"FactoryReset", ktabport::DEFAULT_CONFIG, [](Receiver& r) { return r.factoryReset(); }, false,
             CONFIG_EXCHANGE, unchanged},
        });
        return rows;
    }();
    return all;
}

// An exchange of one of the two models.
struct ModelExchange {
    std::string name;
    uint8_t deviceCode;
    const Exchange* exchange;
    bool exactReply;
};

// Where the K62M27 differs: its device code and its credentials record.
const char* const K62M27_EXCHANGES[] = {"StatusPoll", "LinkCheck", "Login", "PasswordChange"};

bool k62m27Differs(const Exchange& exchange) {
    for (const char* name : K62M27_EXCHANGES) {
        if (std::string(name) == exchange.name) {
            return true;
        }
    }
    return false;
}

const std::vector<ModelExchange>& modelExchanges() {
    static const std::vector<ModelExchange> all = [] {
        std::vector<ModelExchange> exchanges;
        for (const Exchange& e : familyExchanges()) {
            exchanges.push_back({std::string("K62M26_") + e.name, K62M26SimConfig::K62M26, &e, e.exactReply});
        }
        for (const Exchange& e : familyExchanges()) {
            if (k62m27Differs(e)) {
                exchanges.push_back({std::string("K62M27_") + e.name, K62M26SimConfig::K62M27, &e, e.exactReply});
            }
        }
        return exchanges;
    }();
    return all;
}

bool walksTheGuide(const Exchange& exchange) { return exchange.port == ktabport::PSI_TABLE; }

// The head of the program guide, number and name of each entry.
std::vector<std::string> guideHead(Receiver& receiver) {
    return listHead(receiver, GUIDE);
}

std::vector<std::string> emptyGuideHead() {
    std::vector<std::string> guide;
    for (int i = 0; i < REBUILT_ENTRIES_CHECKED; ++i) {
        guide.insert(guide.end(), {"0", ""});
    }
    return guide;
}

// A receiver whose list holds program 1000 + i to 10.0.0.i:5000 + i, and whose table of
// services names two of them.
std::unique_ptr<SimulatedK62M26Receiver> videoReceiver(uint8_t deviceCode) {
    K62M26SimConfig config;
    config.deviceCode = deviceCode;
    config.password = LOGIN_PASSWORD;
    config.followAddressChange = false;
    auto sim = std::make_unique<SimulatedK62M26Receiver>(config);
    SdtSectionBytes section;
    section.service(1003, false, "BBC", "One").service(1005, true, "Sky", "Movies");
    sim->update([&](K62M26SimState& s) {
        for (int i = 0; i < SIM_VIDEO_PROGRAMS; ++i) {
            s.programs[i] = {
                static_cast<uint16_t>(1000 + i), {10, 0, 0, static_cast<uint8_t>(i)}, static_cast<uint16_t>(5000 + i)};
        }
        s.sdtSections = {section.reply(0, 0)};
    });
    return sim;
}

template <template <class> class CaseOf, bool ON_LOOPBACK = false>
using K62M26Matrix = ExchangeMatrix<SimulatedK62M26Receiver, ModelExchange, CaseOf, ON_LOOPBACK>;

using K62M26FaultMatrix = K62M26Matrix<ExchangeCase>;
using K62M26FaultKindMatrix = K62M26Matrix<KindCase>;
using K62M26FaultMatrixNet = K62M26Matrix<ExchangeCase, true>;
using K62M26FaultKindMatrixNet = K62M26Matrix<KindCase, true>;

// How an exchange meets the kinds and the faults: the guide's walk answers true whatever it was
// answered and is held to the guide it shows.
KindShape kindShapeOf(const Exchange& exchange) {
    KindShape shape;
    if (walksTheGuide(exchange)) {
        shape.reportsFailure = false;
        shape.rebuilt = GUIDE;
        shape.unansweredRebuilt = emptyGuideHead();
    }
    return shape;
}

template <class Fixture>
void faultCase(Fixture& f) {
    const ExchangeCase<ModelExchange>& c = f.GetParam();
    const Exchange& exchange = *c.exchange->exchange;
    f.startLoggedIn(videoReceiver(c.exchange->deviceCode), LOGIN_PASSWORD);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::vector<std::string> guide = guideHead(*f.model);
    ASSERT_EQ(guide[0], "1003");
    KindShape shape = kindShapeOf(exchange);
    shape.rebuilt.clear();
    // The guide is compared on its own: a walk rebuilds it from what was answered.
    runFaultCase(underTest(exchange, *f.model), *c.fault, *f.sim, *f.model, f.where(), [&] { changeOn(*f.sim, exchange.receiverChange); },
                 shape, GUIDE);
    const bool emptied = walksTheGuide(exchange) && c.fault->faults.silent;
    EXPECT_EQ(emptied ? emptyGuideHead() : guide, guideHead(*f.model));
}

template <class Fixture>
void kindCase(Fixture& f) {
    const KindCase<ModelExchange>& c = f.GetParam();
    const Exchange& exchange = *c.exchange->exchange;
    f.startLoggedIn(videoReceiver(c.exchange->deviceCode), LOGIN_PASSWORD);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    runKindCase(underTest(exchange, *f.model), *c.kind, *f.sim, *f.model, f.where(), [&] { changeOn(*f.sim, exchange.receiverChange); },
                GUIDE, kindShapeOf(exchange));
}

// The real set, on the K62M26: a silent configuration exchange and status poll, and the kinds
// on the first.
const char* const REAL_CONFIG_EXCHANGE = "K62M26_RFWrite";
const std::vector<std::string> REAL_SILENT = {REAL_CONFIG_EXCHANGE, "K62M26_StatusPoll"};

}  // namespace

TEST_P(K62M26FaultMatrix, FailsInBudgetChangesNothingAndClosesWhatItOpened) { faultCase(*this); }
INSTANTIATE_TEST_SUITE_P(K62M26, K62M26FaultMatrix, ::testing::ValuesIn(casesOf(modelExchanges())),
                         exchangeCaseName<ModelExchange>);

TEST_P(K62M26FaultKindMatrix, EndsInTimeAndTakesOnlyItsOwnReply) { kindCase(*this); }
INSTANTIATE_TEST_SUITE_P(K62M26, K62M26FaultKindMatrix, ::testing::ValuesIn(kindCasesOf(modelExchanges())),
                         kindCaseName<ModelExchange>);

TEST_P(K62M26FaultMatrixNet, FailsInTimeChangesNothingAndClosesWhatItOpened) { faultCase(*this); }
INSTANTIATE_TEST_SUITE_P(K62M26, K62M26FaultMatrixNet,
                         ::testing::ValuesIn(silentCasesOf(modelExchanges(), REAL_SILENT)),
                         exchangeCaseName<ModelExchange>);

TEST_P(K62M26FaultKindMatrixNet, EndsInTimeAndTakesOnlyItsOwnReply) { kindCase(*this); }
INSTANTIATE_TEST_SUITE_P(K62M26, K62M26FaultKindMatrixNet,
                         ::testing::ValuesIn(kindCasesOf(modelExchanges(), REAL_CONFIG_EXCHANGE)),
                         kindCaseName<ModelExchange>);

TEST(K62M26ReconnectNet, DescriptorsStayFlatOverAThousandReconnects) {
    SecretsEnvironment secrets;
    for (uint8_t deviceCode : {K62M26SimConfig::K62M26, K62M26SimConfig::K62M27}) {
        std::unique_ptr<SimulatedK62M26Receiver> sim = videoReceiver(deviceCode);
        ASSERT_TRUE(sim->start()) << sim->error();
        std::unique_ptr<Receiver> model = loggedInReceiver(*sim, LOGIN_PASSWORD);
        ASSERT_NE(model, nullptr) << int(deviceCode);
        EXPECT_TRUE(reconnectsKeepDescriptors(*model, 1000)) << int(deviceCode);
    }
}
