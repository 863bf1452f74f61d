// Every K62 and K41Tab exchange against a receiver that answers it badly: silent or short by a
// byte, and where only the exact reply counts (the status poll, the link check and the network
// re-contact, which are status polls) also long by a byte or noise of its length. The K62M20
// and the K41M12 run every exchange their models have; the key tables neither has run on a
// model that has them. What the exchange's reply carries has changed on the receiver since the
// read-back, so a bad reply taken for a good one would show in the current values. Each case
// must end within the exchange's tries, fail, leave every current value as it was and leave no
// descriptor open. Then every exchange against every kind of faultKinds()
// (tests/core/FaultMatrix.h): a late first reply, every reply twice, copies of the reply from
// strangers instead of it or before it, and a flood of them; each ends in time and takes no
// reply but its own (a late reply to an earlier try of the same exchange counts, as it answers
// the same bytes; a reply to an earlier exchange never does). A configuration write counts as
// acknowledged by any datagram at least as long as the message, and a read by one at least as
// long as its reply, so a long or noisy answer to those is not a fault. The link keeps its
// descriptors flat over many reconnects.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KTabSimModel.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "support/FaultMatrix.h"
#include "support/SecretsEnvironment.h"

namespace {

using namespace faultmatrix;

const char* const LOGIN_PASSWORD = "secret";

using Exchange = FamilyExchange<KTabState>;
constexpr auto unchanged = &changeNothing<KTabState>;

bool readBack(Receiver& r) {
    return r.readCurrentSettings();
}

// Fields of the status packet that are no table.
void changeStatus(KTabState& s) {
    s.rf.symbolRate = 22000;
    s.rf.frequency = 11000;
}

void changePIDTable(KTabState& s) {
    s.pidRoutes[0] = {0x0123, 0x0001};
    s.destinations[0] = {{239, 9, 9, 9}, 7000};
}

void changePAT(KTabState& s) {
    s.pat[0] = {77, 0x0177};
}

void changeCAPrograms(KTabState& s) {
    s.caPrograms[0] = 1077;
}

void changeCAMWatchdog(KTabState& s) {
    s.camWatchdogInterval = 77;
}

void changeRemapRules(KTabState& s) {
    s.ipRemapEnable = 1;
    s.remapRules[0].ttl = 9;
}

void changeFixedKeys(KTabState& s) {
    s.fixedKeys[0].pidWord = 0x0177;
    s.fixedKeys[0].key = {1, 2, 3, 4, 5, 6, 7, 8};
}

void changeCipher(KTabState& s) {
    s.cipherIterations = 7;
    s.cipherVersion = 2;
}

void changeKeyServer(KTabState& s) {
    s.keyServerIp = {10, 7, 7, 7};
    s.keyServerPort = 7077;
}

// An exchange of the family's table and the model feature it needs (0: every model has it).
struct KTabExchange {
    Exchange exchange;
    unsigned needs;
};

const KTabExchange EXCHANGES[] = {
    {{"StatusPoll", ktabport::STATUS_POLL, pollStatusAndDecode, true, EXCHANGE_BOUND_MS, changeStatus}, 0},
    {{"LinkCheck", ktabport::STATUS_POLL, checkLink, true, EXCHANGE_BOUND_MS, changeStatus}, 0},
    {{"Login", ktabport::PID, [](Receiver& r) { return r.login(LOGIN_PASSWORD); }, false, EXCHANGE_BOUND_MS,
      changePIDTable},
     0},
    {{"PIDTableRead", ktabport::PID, readBack, false, EXCHANGE_BOUND_MS, changePIDTable}, 0},
    {{"PATRead", ktabport::PAT, readBack, false, EXCHANGE_BOUND_MS, changePAT}, FEATURE_DESTINATIONS_AND_PAT},
    {{"CAProgramRead", ktabport::CA_PROGRAM, readBack, false, EXCHANGE_BOUND_MS, changeCAPrograms}, FEATURE_CAM},
    {{"CAMWatchdogRead", ktabport::CAM_WATCHDOG, readBack, false, EXCHANGE_BOUND_MS, changeCAMWatchdog}, FEATURE_CAM},
    {{"IPRemapRead", ktabport::IP_REMAP, readBack, false, EXCHANGE_BOUND_MS, changeRemapRules}, FEATURE_IP_REMAP},
    {{"FixedKeysRead", ktabport::FIXED_KEYS, readBack, false, EXCHANGE_BOUND_MS, changeFixedKeys},
     FEATURE_FIXED_KEYS},
    {{"CipherRead", ktabport::CIPHER_SABER, readBack, false, EXCHANGE_BOUND_MS, changeCipher}, FEATURE_CIPHER_KEY},
    {{"KeyServerRead", ktabport::KEY_SERVER, readBack, false, EXCHANGE_BOUND_MS, changeKeyServer},
     FEATURE_KEY_SERVER},
    {{"PIDTableWrite", ktabport::PID,
      [](Receiver& r) { return r.setIndexedParameter(PID, 0, "100") && r.apply(ALL_PARAMETERS); }, false,
      EXCHANGE_BOUND_MS, unchanged},
     0},
    {{"PATWrite", ktabport::PAT,
      [](Receiver& r) { return r.setIndexedParameter(PROGRAM_NUMBER, 0, "9") && r.apply(ALL_PARAMETERS); }, false,
      EXCHANGE_BOUND_MS, unchanged},
     FEATURE_DESTINATIONS_AND_PAT},
    {{"CAProgramWrite", ktabport::CA_PROGRAM,
      [](Receiver& r) { return r.setIndexedParameter(CA_PROGRAM_NUMBER, 0, "1002") && r.apply(ALL_PARAMETERS); },
      false, EXCHANGE_BOUND_MS, unchanged},
     FEATURE_CAM},
    {{"CAMWatchdogWrite", ktabport::CAM_WATCHDOG,
      [](Receiver& r) { return r.setParameter(CAM_WATCHDOG_INTERVAL, "45") && r.apply(ALL_PARAMETERS); }, false,
      EXCHANGE_BOUND_MS, unchanged},
     FEATURE_CAM},
    {{"IPRemapWrite", ktabport::IP_REMAP,
      [](Receiver& r) { return r.setParameter(IP_REMAP_ENABLE, "1") && r.apply(ALL_PARAMETERS); }, false,
      EXCHANGE_BOUND_MS, unchanged},
     FEATURE_IP_REMAP},
    {{"FixedKeysWrite", ktabport::FIXED_KEYS,
      [](Receiver& r) { return r.setIndexedParameter(FIXED_KEY_PID, 0, "300") && r.apply(ALL_PARAMETERS); }, false,
      EXCHANGE_BOUND_MS, unchanged},
     FEATURE_FIXED_KEYS},
    {{"CipherWrite", ktabport::CIPHER_SABER,
      [](Receiver& r) { return r.setParameter(CIPHER_SABER_ITERATIONS, "9") && r.apply(ALL_PARAMETERS); }, false,
      EXCHANGE_BOUND_MS, unchanged},
     FEATURE_CIPHER_KEY},
    {{"KeyServerWrite", ktabport::KEY_SERVER,
      [](Receiver& r) { return r.setParameter(CS_SERVER_PORT, "7000") && r.apply(ALL_PARAMETERS); }, false,
      EXCHANGE_BOUND_MS, unchanged},
     FEATURE_KEY_SERVER},
    {{"RFWrite", ktabport::RF, applyTunerChange, false, EXCHANGE_BOUND_MS, unchanged}, 0},
    {{"NetworkWrite", ktabport::NETWORK, applyNetworkChange, false, EXCHANGE_BOUND_MS, unchanged}, 0},
    // The network message is acknowledged; the receiver is then not found again.
    {{"NetworkRecontact", ktabport::STATUS_POLL, applyNetworkChange, true, RECONTACT_BOUND_MS, changeStatus}, 0},
    {{"PasswordChange", ktabport::SET_PASSWORD, changeToNewPassword, false, EXCHANGE_BOUND_MS, unchanged}, 0},
    {{"Reset", ktabport::RESET, resetReceiver, false, EXCHANGE_BOUND_MS, unchanged}, FEATURE_RESET},
};

// The CA list's write is acknowledged by the list's status message, ten bytes longer than the
// write; a reply one byte short of it still acknowledges, so the write's short reply is cut
// under the write's own length.
const Fault& shortReplyTo(const Exchange& exchange, const Fault& f) {
    static const Fault underTheWrite = fault("Short", [](SimFaults& faults) {
        faults.truncateBy = ktabsize::CA_PROGRAM_STATUS - ktabsize::CA_PROGRAM + 1;
    });
    return std::string(exchange.name) == "CAProgramWrite" && f.faults.truncateBy > 0 ? underTheWrite : f;
}

// Each runs every exchange its model has.
const char* const FAMILY_MODELS[] = {"K62M20", "K41M12"};
// Each runs the exchanges that no family model has and it has.
const char* const KEY_MODELS[] = {"K62M25", "K62M22", "K62M23"};

// An exchange of one model.
struct ModelExchange {
    std::string name;
    const char* model;
    const Exchange* exchange;
    bool exactReply;
};

bool modelHas(const char* model, unsigned feature) {
    return feature == 0 || KTabSimModel::byName(model).has(static_cast<KTabFeature>(feature));
}

const std::vector<ModelExchange>& modelExchanges() {
    static const std::vector<ModelExchange> all = [] {
        std::vector<ModelExchange> exchanges;
        auto add = [&](const char* model, const Exchange& e) {
            exchanges.push_back({std::string(model) + "_" + e.name, model, &e, e.exactReply});
        };
        for (const KTabExchange& e : EXCHANGES) {
            bool familyModelHasIt = false;
            for (const char* model : FAMILY_MODELS) {
                if (modelHas(model, e.needs)) {
                    add(model, e.exchange);
                    familyModelHasIt = true;
                }
            }
            for (const char* model : KEY_MODELS) {
                if (!familyModelHasIt && modelHas(model, e.needs)) {
                    add(model, e.exchange);
                }
            }
        }
        return exchanges;
    }();
    return all;
}

std::vector<ExchangeCase<ModelExchange>> faultCases() {
    std::vector<ExchangeCase<ModelExchange>> cases = casesOf(modelExchanges());
    for (ExchangeCase<ModelExchange>& c : cases) {
        c.fault = &shortReplyTo(*c.exchange->exchange, *c.fault);
    }
    return cases;
}

std::unique_ptr<SimulatedKTabReceiver> ktabReceiver(const char* model) {
    KTabSimConfig config;
    config.model = KTabSimModel::byName(model);
    config.password = LOGIN_PASSWORD;
    config.followAddressChange = false;
    if (config.model.family == KTabFamily::K41TAB) {
        return std::make_unique<SimulatedK41TabReceiver>(config);
    }
    return std::make_unique<SimulatedK62Receiver>(config);
}

// A receiver of the case's model that answers well, and the object logged into it.
template <class Fixture>
void startLoggedIn(Fixture& fixture, const char* model) {
    fixture.sim = ktabReceiver(model);
    ASSERT_TRUE(fixture.sim->start()) << fixture.sim->error();
    fixture.model = loggedInReceiver(*fixture.sim, LOGIN_PASSWORD);
    ASSERT_NE(fixture.model, nullptr);
}

template <template <class> class CaseOf>
class KTabMatrix : public ExchangeMatrixNet<ModelExchange, CaseOf> {
public:
    std::unique_ptr<SimulatedKTabReceiver> sim;
    using ExchangeMatrixNet<ModelExchange, CaseOf>::model;
};

using FaultMatrixNet = KTabMatrix<ExchangeCase>;
using FaultKindMatrixNet = KTabMatrix<KindCase>;

}  // namespace

TEST_P(FaultMatrixNet, FailsInTimeChangesNothingAndClosesWhatItOpened) {
    const ExchangeCase<ModelExchange>& c = GetParam();
    const Exchange& exchange = *c.exchange->exchange;
    startLoggedIn(*this, c.exchange->model);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> before = currentValues(*model);
    const int descriptors = openDescriptors();
    sim->updateTables(exchange.receiverChange);

    sim->setFaults(exchange.port, c.fault->faults);
    const Outcome outcome = timed([&] { return exchange.run(*model); });

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_LT(outcome.tookMs, exchange.boundMs);
    EXPECT_EQ(before, currentValues(*model));
    EXPECT_EQ(descriptors, openDescriptors());
}

INSTANTIATE_TEST_SUITE_P(KTab, FaultMatrixNet, ::testing::ValuesIn(faultCases()),
                         exchangeCaseName<ModelExchange>);

TEST_P(FaultKindMatrixNet, EndsInTimeAndTakesOnlyItsOwnReply) {
    const KindCase<ModelExchange>& c = GetParam();
    const Exchange& exchange = *c.exchange->exchange;
    startLoggedIn(*this, c.exchange->model);
    ASSERT_FALSE(HasFatalFailure());
    runKindCase(exchange, *c.kind, *sim, *model, [&] { sim->updateTables(exchange.receiverChange); });
}

INSTANTIATE_TEST_SUITE_P(KTab, FaultKindMatrixNet, ::testing::ValuesIn(kindCasesOf(modelExchanges())),
                         kindCaseName<ModelExchange>);

TEST(KTabReconnectNet, DescriptorsStayFlatOverAThousandReconnects) {
    SecretsEnvironment secrets;
    for (const char* model : FAMILY_MODELS) {
        std::unique_ptr<SimulatedKTabReceiver> sim = ktabReceiver(model);
        ASSERT_TRUE(sim->start()) << sim->error();
        std::unique_ptr<Receiver> receiver = loggedInReceiver(*sim, LOGIN_PASSWORD);
        ASSERT_NE(receiver, nullptr) << model;
        EXPECT_TRUE(reconnectsKeepDescriptors(*receiver, 1000)) << model;
    }
}
