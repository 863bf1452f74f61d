// Every K83M29 exchange against a receiver that answers it badly: silent or short by a byte,
// and where only the exact reply counts (the status poll, the link check and the network
// re-contact, which are status polls) also long by a byte or noise of its length. What the
// exchange's reply carries has changed on the receiver since the read-back, so a bad reply
// taken for a good one would show in the current values. Each case must fail at the cost of
// its tries, send exactly those, leave every current value as it was and close what it opened;
// then every exchange against every kind of faultKinds(). Both run on the scripted network; a
// small real set runs on loopback UDP, and the link keeps its descriptors flat over many
// reconnects.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SimulatedK83M29Receiver.h"
#include "support/FaultMatrix.h"

namespace {

using namespace faultmatrix;

const char* const LOGIN_PASSWORD = "secret";

using Exchange = FamilyExchange<K83M29State>;
constexpr auto unchanged = &changeNothing<K83M29State>;

void changeTuner(K83M29State& s) {
    s.krowRf.goldCode = 1234;
    s.status.temperature = 55;
}

void changePIDTable(K83M29State& s) {
    s.pids[0] = 0x0123;
    s.streamingMode = 3;
    s.streamDestination = {{239, 9, 9, 9}, 7000};
}

void changeRemapRules(K83M29State& s) {
    s.ipRemapEnable = 1;
    s.remapRules[0].ttl = 9;
}

bool readBack(Receiver& r) {
    return r.readCurrentSettings();
}

const std::vector<Exchange>& exchanges() {
    static const std::vector<Exchange> all = [] {
        std::vector<Exchange> rows = sharedExchanges(changeTuner);
        rows.insert(rows.end(), {
            {"Login", ktabport::PID, [](Receiver& r) { return r.login(LOGIN_PASSWORD); }, false, CONFIG_EXCHANGE,
             changePIDTable},
            {"PIDTableRead", ktabport::PID, readBack, false, CONFIG_EXCHANGE, changePIDTable},
            {"IPRemapRead", ktabport::IP_REMAP, readBack, false, CONFIG_EXCHANGE, changeRemapRules},
            {"PIDTableWrite", ktabport::PID,
             [](Receiver& r) { return r.setIndexedParameter(PID, 0, "300") && r.apply(ALL_PARAMETERS); }, false,
             CONFIG_EXCHANGE, unchanged},
            {"IPRemapWrite", ktabport::IP_REMAP,
             [](Receiver& r) { return r.setParameter(IP_REMAP_ENABLE, "1") && r.apply(ALL_PARAMETERS); }, false,
             CONFIG_EXCHANGE, unchanged},
        });
        return rows;
    }();
    return all;
}

std::unique_ptr<SimulatedK83M29Receiver> k83m29Receiver() {
    K83M29SimConfig config;
    config.password = LOGIN_PASSWORD;
    config.followAddressChange = false;
    return std::make_unique<SimulatedK83M29Receiver>(config);
}

template <template <class> class CaseOf, bool ON_LOOPBACK = false>
using K83M29Matrix = ExchangeMatrix<SimulatedK83M29Receiver, Exchange, CaseOf, ON_LOOPBACK>;

using K83M29FaultMatrix = K83M29Matrix<ExchangeCase>;
using K83M29FaultKindMatrix = K83M29Matrix<KindCase>;
using K83M29FaultMatrixNet = K83M29Matrix<ExchangeCase, true>;
using K83M29FaultKindMatrixNet = K83M29Matrix<KindCase, true>;

std::unique_ptr<SimulatedK83M29Receiver> receiverFor(const Exchange&) {
    return k83m29Receiver();
}

// The real set: a silent configuration exchange and status poll, and the kinds on the first.
const char* const REAL_CONFIG_EXCHANGE = "RFWrite";
const std::vector<std::string> REAL_SILENT = {REAL_CONFIG_EXCHANGE, "StatusPoll"};

}  // namespace

TEST_P(K83M29FaultMatrix, FailsInBudgetChangesNothingAndClosesWhatItOpened) { faultCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(K83M29, K83M29FaultMatrix, ::testing::ValuesIn(casesOf(exchanges())),
                         exchangeCaseName<Exchange>);

TEST_P(K83M29FaultKindMatrix, EndsInTimeAndTakesOnlyItsOwnReply) { kindCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(K83M29, K83M29FaultKindMatrix, ::testing::ValuesIn(kindCasesOf(exchanges())),
                         kindCaseName<Exchange>);

TEST_P(K83M29FaultMatrixNet, FailsInTimeChangesNothingAndClosesWhatItOpened) { faultCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(K83M29, K83M29FaultMatrixNet, ::testing::ValuesIn(silentCasesOf(exchanges(), REAL_SILENT)),
                         exchangeCaseName<Exchange>);

TEST_P(K83M29FaultKindMatrixNet, EndsInTimeAndTakesOnlyItsOwnReply) { kindCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(K83M29, K83M29FaultKindMatrixNet,
                         ::testing::ValuesIn(kindCasesOf(exchanges(), REAL_CONFIG_EXCHANGE)), kindCaseName<Exchange>);

TEST(K83M29ReconnectNet, DescriptorsStayFlatOverAThousandReconnects) {
    SecretsEnvironment secrets;
    std::unique_ptr<SimulatedK83M29Receiver> sim = k83m29Receiver();
    ASSERT_TRUE(sim->start()) << sim->error();
    std::unique_ptr<Receiver> model = loggedInReceiver(*sim, LOGIN_PASSWORD);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(reconnectsKeepDescriptors(*model, 1000));
}
