// Every K41M09 exchange against a receiver that answers it badly: silent or short by a byte,
// and where only the exact reply counts (the status poll, the link check and the network
// re-contact, which are status polls) also long by a byte or noise of its length. What the
// exchange's reply carries has changed on the receiver since the read-back, so a bad reply
// taken for a good one would show in the current values. Each case must end within the
// exchange's tries, fail, leave every current value as it was and leave no descriptor open.
// Then every exchange against every kind of faultKinds() (tests/core/FaultMatrix.h): a late
// first reply, every reply twice, copies of the reply from strangers instead of it or before
// it, and a flood of them; each ends in time and takes no reply but its own (a late reply to an
// earlier try of the same exchange counts, as it answers the same bytes; a reply to an earlier
// exchange never does). The link keeps its descriptors flat over many reconnects.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SimulatedK41M09Receiver.h"
#include "support/FaultMatrix.h"
#include "support/SecretsEnvironment.h"

namespace {

using namespace faultmatrix;

const char* const LOGIN_PASSWORD = "secret";

using Exchange = FamilyExchange<K41M09SimState>;
constexpr auto unchanged = &changeNothing<K41M09SimState>;

void changeStatus(K41M09SimState& s) {
    s.rf.symbolRate = 22000;
    s.status.signalStrength = 60;
}

void changePIDTable(K41M09SimState& s) {
    s.pidWords[0] = 0x2123;
}

const Exchange EXCHANGES[] = {
    {"StatusPoll", ktabport::STATUS_POLL, pollStatusAndDecode, true, EXCHANGE_BOUND_MS, changeStatus},
    {"LinkCheck", ktabport::STATUS_POLL, checkLink, true, EXCHANGE_BOUND_MS, changeStatus},
    {"Login", ktabport::PID, [](Receiver& r) { return r.login(LOGIN_PASSWORD); }, false, EXCHANGE_BOUND_MS,
     changePIDTable},
    {"PIDTableRead", ktabport::PID, [](Receiver& r) { return r.readCurrentSettings(); }, false, EXCHANGE_BOUND_MS,
     changePIDTable},
    {"PIDTableWrite", ktabport::PID,
     [](Receiver& r) { return r.setIndexedParameter(PID, 0, "300") && r.apply(ALL_PARAMETERS); }, false,
     EXCHANGE_BOUND_MS, unchanged},
    {"RFWrite", ktabport::RF, applyTunerChange, false, EXCHANGE_BOUND_MS, unchanged},
    {"NetworkWrite", ktabport::NETWORK, applyNetworkChange, false, EXCHANGE_BOUND_MS, unchanged},
    // The network message is acknowledged; the receiver is then not found again.
    {"NetworkRecontact", ktabport::STATUS_POLL, applyNetworkChange, true, RECONTACT_BOUND_MS, changeStatus},
    {"PasswordChange", ktabport::SET_PASSWORD, changeToNewPassword, false, EXCHANGE_BOUND_MS, unchanged},
    {"Reset", ktabport::RESET, resetReceiver, false, EXCHANGE_BOUND_MS, unchanged},
};

std::unique_ptr<SimulatedK41M09Receiver> k41m09Receiver() {
    K41M09SimConfig config;
    config.password = LOGIN_PASSWORD;
    config.followAddressChange = false;
    return std::make_unique<SimulatedK41M09Receiver>(config);
}

// A receiver that answers well, and the object logged into it.
template <class Fixture>
void startLoggedIn(Fixture& fixture) {
    fixture.sim = k41m09Receiver();
    ASSERT_TRUE(fixture.sim->start()) << fixture.sim->error();
    fixture.model = loggedInReceiver(*fixture.sim, LOGIN_PASSWORD);
    ASSERT_NE(fixture.model, nullptr);
}

template <template <class> class CaseOf>
class K41M09Matrix : public ExchangeMatrixNet<Exchange, CaseOf> {
public:
    std::unique_ptr<SimulatedK41M09Receiver> sim;
    using ExchangeMatrixNet<Exchange, CaseOf>::model;
};

using K41M09FaultMatrixNet = K41M09Matrix<ExchangeCase>;
using K41M09FaultKindMatrixNet = K41M09Matrix<KindCase>;

}  // namespace

TEST_P(K41M09FaultMatrixNet, FailsInTimeChangesNothingAndClosesWhatItOpened) {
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

INSTANTIATE_TEST_SUITE_P(K41M09, K41M09FaultMatrixNet, ::testing::ValuesIn(casesOf(EXCHANGES)),
                         exchangeCaseName<Exchange>);

TEST_P(K41M09FaultKindMatrixNet, EndsInTimeAndTakesOnlyItsOwnReply) {
    const KindCase<Exchange>& c = GetParam();
    startLoggedIn(*this);
    ASSERT_FALSE(HasFatalFailure());
    runKindCase(*c.exchange, *c.kind, *sim, *model, [&] { sim->update(c.exchange->receiverChange); });
}

INSTANTIATE_TEST_SUITE_P(K41M09, K41M09FaultKindMatrixNet, ::testing::ValuesIn(kindCasesOf(EXCHANGES)),
                         kindCaseName<Exchange>);

TEST(K41M09ReconnectNet, DescriptorsStayFlatOverAThousandReconnects) {
    SecretsEnvironment secrets;
    std::unique_ptr<SimulatedK41M09Receiver> sim = k41m09Receiver();
    ASSERT_TRUE(sim->start()) << sim->error();
    std::unique_ptr<Receiver> model = loggedInReceiver(*sim, LOGIN_PASSWORD);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(reconnectsKeepDescriptors(*model, 1000));
}
