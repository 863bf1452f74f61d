// Every K83M29 exchange against a receiver that answers it badly: silent or short by a byte,
// and where only the exact reply counts (the status poll, the link check and the network
// re-contact, which are status polls) also long by a byte or noise of its length. What the
// exchange's reply carries has changed on the receiver since the read-back, so a bad reply
// taken for a good one would show in the current values. Each case must end within the
// exchange's tries, fail, leave every current value as it was and leave no descriptor open.
// The link keeps its descriptors flat over many reconnects.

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

const Exchange EXCHANGES[] = {
    {"StatusPoll", ktabport::STATUS_POLL, pollStatusAndDecode, true, EXCHANGE_BOUND_MS, changeTuner},
    {"LinkCheck", ktabport::STATUS_POLL, checkLink, true, EXCHANGE_BOUND_MS, changeTuner},
    {"Login", ktabport::PID, [](Receiver& r) { return r.login(LOGIN_PASSWORD); }, false, EXCHANGE_BOUND_MS,
     changePIDTable},
    {"PIDTableRead", ktabport::PID, [](Receiver& r) { return r.readCurrentSettings(); }, false, EXCHANGE_BOUND_MS,
     changePIDTable},
    {"IPRemapRead", ktabport::IP_REMAP, [](Receiver& r) { return r.readCurrentSettings(); }, false, EXCHANGE_BOUND_MS,
     changeRemapRules},
    {"PIDTableWrite", ktabport::PID,
     [](Receiver& r) { return r.setIndexedParameter(PID, 0, "300") && r.apply(ALL_PARAMETERS); }, false,
     EXCHANGE_BOUND_MS, unchanged},
    {"RFWrite", ktabport::RF, applyTunerChange, false, EXCHANGE_BOUND_MS, unchanged},
    {"IPRemapWrite", ktabport::IP_REMAP,
     [](Receiver& r) { return r.setParameter(IP_REMAP_ENABLE, "1") && r.apply(ALL_PARAMETERS); }, false,
     EXCHANGE_BOUND_MS, unchanged},
    {"NetworkWrite", ktabport::NETWORK, applyNetworkChange, false, EXCHANGE_BOUND_MS, unchanged},
    // The network message is acknowledged; the receiver is then not found again.
    {"NetworkRecontact", ktabport::STATUS_POLL, applyNetworkChange, true, RECONTACT_BOUND_MS, changeTuner},
    {"PasswordChange", ktabport::SET_PASSWORD, changeToNewPassword, false, EXCHANGE_BOUND_MS, unchanged},
    {"Reset", ktabport::RESET, resetReceiver, false, EXCHANGE_BOUND_MS, unchanged},
};

// A receiver that answers well, and the object logged into it.
template <class Fixture>
void startLoggedIn(Fixture& fixture) {
    K83M29SimConfig config;
    config.password = LOGIN_PASSWORD;
    config.followAddressChange = false;
    fixture.sim = std::make_unique<SimulatedK83M29Receiver>(config);
    ASSERT_TRUE(fixture.sim->start()) << fixture.sim->error();
    fixture.model = loggedInReceiver(*fixture.sim, LOGIN_PASSWORD);
    ASSERT_NE(fixture.model, nullptr);
}

template <template <class> class CaseOf>
class K83M29Matrix : public ExchangeMatrixNet<Exchange, CaseOf> {
public:
    std::unique_ptr<SimulatedK83M29Receiver> sim;
    using ExchangeMatrixNet<Exchange, CaseOf>::model;
};

using K83M29FaultMatrixNet = K83M29Matrix<ExchangeCase>;
using K83M29FaultKindMatrixNet = K83M29Matrix<KindCase>;

}  // namespace

TEST_P(K83M29FaultMatrixNet, FailsInTimeChangesNothingAndClosesWhatItOpened) {
    const ExchangeCase<Exchange>& c = GetParam();
    startLoggedIn(*this);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> before = currentValues(*model);
    const int descriptors = openDescriptors();
    sim->update(c.exchange->receiverChange);

    sim->setFaults(c.exchange->port, c.fault->faults);
    const Outcome outcome = timed([&] { return c.exchange->run(*model); });

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_LT(outcome.tookMs, c.exchange->boundMs);
    EXPECT_EQ(before, currentValues(*model));
    EXPECT_EQ(descriptors, openDescriptors());
}

INSTANTIATE_TEST_SUITE_P(K83M29, K83M29FaultMatrixNet, ::testing::ValuesIn(casesOf(EXCHANGES)),
                         exchangeCaseName<Exchange>);

TEST_P(K83M29FaultKindMatrixNet, EndsInTimeAndTakesOnlyItsOwnReply) {
    const KindCase<Exchange>& c = GetParam();
    startLoggedIn(*this);
    ASSERT_FALSE(HasFatalFailure());
    runKindCase(*c.exchange, *c.kind, *sim, *model, [&] { sim->update(c.exchange->receiverChange); });
}

INSTANTIATE_TEST_SUITE_P(K83M29, K83M29FaultKindMatrixNet, ::testing::ValuesIn(kindCasesOf(EXCHANGES)),
                         kindCaseName<Exchange>);

TEST(K83M29ReconnectNet, DescriptorsStayFlatOverAThousandReconnects) {
    SecretsEnvironment secrets;
    K83M29SimConfig config;
    config.password = LOGIN_PASSWORD;
    SimulatedK83M29Receiver sim(config);
    ASSERT_TRUE(sim.start()) << sim.error();
    std::unique_ptr<Receiver> model = loggedInReceiver(sim, LOGIN_PASSWORD);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(reconnectsKeepDescriptors(*model, 1000));
}
