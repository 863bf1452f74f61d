// Every K62 and K41Tab exchange against a receiver that answers it badly: silent or short by a
// byte, and where only the exact reply counts (the status poll, the link check and the network
// re-contact, which are status polls) also long by a byte or noise of its length. The K62M20
// and the K41M12 run every exchange their models have; the key tables neither has run on a
// model that has them. What the exchange's reply carries has changed on the receiver since the
// read-back, so a bad reply taken for a good one would show in the current values. Each case
// must fail at the cost of its tries, send exactly those, leave every current value as it was
// and close what it opened. Then every exchange against every kind of faultKinds()
// (tests/support/FaultMatrix.h): a late first reply, every reply twice, copies of the reply from
// strangers instead of it or before it, and a flood of them; each ends in time and takes no
// reply but its own (a late reply to an earlier try of the same exchange counts, as it answers
// the same bytes; a reply to an earlier exchange never does). A configuration write counts as
// acknowledged by any datagram at least as long as the message, and a read by one at least as
// long as its reply, so a long or noisy answer to those is not a fault. Both run on the scripted
// network; a small real set runs on loopback UDP, and the link keeps its descriptors flat over
// many reconnects.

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

const std::vector<KTabExchange>& ktabExchanges() {
    static const std::vector<KTabExchange> all = [] {
        std::vector<KTabExchange> rows;
        for (const Exchange& shared : sharedExchanges(changeStatus)) {
            rows.push_back({shared, std::string(shared.name) == "Reset" ? FEATURE_RESET : 0u});
        }
        rows.insert(rows.end(), {
            {{"Login", ktabport::PID, [](Receiver& r) { return r.login(LOGIN_PASSWORD); }, false, CONFIG_EXCHANGE,
              changePIDTable},
             0},
            {{"PIDTableRead", ktabport::PID, readBack, false, CONFIG_EXCHANGE, changePIDTable}, 0},
            {{"PATRead", ktabport::PAT, readBack, false, CONFIG_EXCHANGE, changePAT}, FEATURE_DESTINATIONS_AND_PAT},
            {{"CAProgramRead", ktabport::CA_PROGRAM, readBack, false, CONFIG_EXCHANGE, changeCAPrograms}, FEATURE_CAM},
            {{"CAMWatchdogRead", ktabport::CAM_WATCHDOG, readBack, false, CONFIG_EXCHANGE, changeCAMWatchdog},
             FEATURE_CAM},
            {{"IPRemapRead", ktabport::IP_REMAP, readBack, false, CONFIG_EXCHANGE, changeRemapRules}, FEATURE_IP_REMAP},
            {{"FixedKeysRead", ktabport::FIXED_KEYS, readBack, false, CONFIG_EXCHANGE, changeFixedKeys},
             FEATURE_FIXED_KEYS},
            {{"CipherRead", ktabport::CIPHER_SABER, readBack, false, CONFIG_EXCHANGE, changeCipher}, FEATURE_CIPHER_KEY},
            {{"KeyServerRead", ktabport::KEY_SERVER, readBack, false, CONFIG_EXCHANGE, changeKeyServer},
             FEATURE_KEY_SERVER},
            {{"PIDTableWrite", ktabport::PID,
              [](Receiver& r) { return r.setIndexedParameter(PID, 0, "100") && r.apply(ALL_PARAMETERS); }, false,
              CONFIG_EXCHANGE, unchanged},
             0},
            {{"PATWrite", ktabport::PAT,
              [](Receiver& r) { return r.setIndexedParameter(PROGRAM_NUMBER, 0, "9") && r.apply(ALL_PARAMETERS); },
              false, CONFIG_EXCHANGE, unchanged},
             FEATURE_DESTINATIONS_AND_PAT},
            {{"CAProgramWrite", ktabport::CA_PROGRAM,
              [](Receiver& r) {
                  return r.setIndexedParameter(CA_PROGRAM_NUMBER, 0, "1002") && r.apply(ALL_PARAMETERS);
              },
              false, CONFIG_EXCHANGE, unchanged},
             FEATURE_CAM},
            {{"CAMWatchdogWrite", ktabport::CAM_WATCHDOG,
              [](Receiver& r) { return r.setParameter(CAM_WATCHDOG_INTERVAL, "45") && r.apply(ALL_PARAMETERS); },
              false, CONFIG_EXCHANGE, unchanged},
             FEATURE_CAM},
            {{"IPRemapWrite", ktabport::IP_REMAP,
              [](Receiver& r) { return r.setParameter(IP_REMAP_ENABLE, "1") && r.apply(ALL_PARAMETERS); }, false,
              CONFIG_EXCHANGE, unchanged},
             FEATURE_IP_REMAP},
            {{"FixedKeysWrite", ktabport::FIXED_KEYS,
              [](Receiver& r) { return r.setIndexedParameter(FIXED_KEY_PID, 0, "300") && r.apply(ALL_PARAMETERS); },
              false, CONFIG_EXCHANGE, unchanged},
             FEATURE_FIXED_KEYS},
            {{"CipherWrite", ktabport::CIPHER_SABER,
              [](Receiver& r) { return r.setParameter(CIPHER_SABER_ITERATIONS, "9") && r.apply(ALL_PARAMETERS); },
              false, CONFIG_EXCHANGE, unchanged},
             FEATURE_CIPHER_KEY},
            {{"KeyServerWrite", ktabport::KEY_SERVER,
              [](Receiver& r) { return r.setParameter(CS_SERVER_PORT, "7000") && r.apply(ALL_PARAMETERS); }, false,
              CONFIG_EXCHANGE, unchanged},
             FEATURE_KEY_SERVER},
        });
        return rows;
    }();
    return all;
}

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

const Exchange& rowOf(const ModelExchange& e) {
    return *e.exchange;
}

bool modelHas(const char* model, unsigned feature) {
    return feature == 0 || KTabSimModel::byName(model).has(static_cast<KTabFeature>(feature));
}

const std::vector<ModelExchange>& modelExchanges() {
    static const std::vector<ModelExchange> all = [] {
        std::vector<ModelExchange> exchanges;
        auto add = [&](const char* model, const Exchange& e) {
            exchanges.push_back({std::string(model) + "_" + e.name, model, &e, e.exactReply});
        };
        for (const KTabExchange& e : ktabExchanges()) {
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

template <template <class> class CaseOf, bool ON_LOOPBACK = false>
using KTabMatrix = ExchangeMatrix<SimulatedKTabReceiver, ModelExchange, CaseOf, ON_LOOPBACK>;

using FaultMatrix = KTabMatrix<ExchangeCase>;
using FaultKindMatrix = KTabMatrix<KindCase>;
using FaultMatrixNet = KTabMatrix<ExchangeCase, true>;
using FaultKindMatrixNet = KTabMatrix<KindCase, true>;

std::unique_ptr<SimulatedKTabReceiver> receiverFor(const ModelExchange& e) {
    return ktabReceiver(e.model);
}

// The real set, on the first family model: a silent configuration exchange and status poll,
// and the kinds on the first.
const std::string REAL_CONFIG_EXCHANGE = std::string(FAMILY_MODELS[0]) + "_RFWrite";
const std::vector<std::string> REAL_SILENT = {REAL_CONFIG_EXCHANGE, std::string(FAMILY_MODELS[0]) + "_StatusPoll"};

}  // namespace

TEST_P(FaultMatrix, FailsInBudgetChangesNothingAndClosesWhatItOpened) { faultCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(KTab, FaultMatrix, ::testing::ValuesIn(faultCases()), exchangeCaseName<ModelExchange>);

TEST_P(FaultKindMatrix, EndsInTimeAndTakesOnlyItsOwnReply) { kindCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(KTab, FaultKindMatrix, ::testing::ValuesIn(kindCasesOf(modelExchanges())),
                         kindCaseName<ModelExchange>);

TEST_P(FaultMatrixNet, FailsInTimeChangesNothingAndClosesWhatItOpened) { faultCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(KTab, FaultMatrixNet, ::testing::ValuesIn(silentCasesOf(modelExchanges(), REAL_SILENT)),
                         exchangeCaseName<ModelExchange>);

TEST_P(FaultKindMatrixNet, EndsInTimeAndTakesOnlyItsOwnReply) { kindCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(KTab, FaultKindMatrixNet,
                         ::testing::ValuesIn(kindCasesOf(modelExchanges(), REAL_CONFIG_EXCHANGE)),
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
