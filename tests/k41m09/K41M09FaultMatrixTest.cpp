// Every K41M09 exchange against a receiver that answers it badly: silent or short by a byte,
// and where only the exact reply counts (the status poll, the link check and the network
// re-contact, which are status polls) also long by a byte or noise of its length. What the
// exchange's reply carries has changed on the receiver since the read-back, so a bad reply
// taken for a good one would show in the current values. Each case must fail at the cost of
// its tries, send exactly those, leave every current value as it was and close what it opened.
// Then every exchange against every kind of faultKinds() (tests/support/FaultMatrix.h): a late
// first reply, every reply twice, copies of the reply from strangers instead of it or before
// it, and a flood of them; each ends in time and takes no reply but its own (a late reply to an
// earlier try of the same exchange counts, as it answers the same bytes; a reply to an earlier
// exchange never does). Both run on the scripted network; a small real set runs on loopback
// UDP, and the link keeps its descriptors flat over many reconnects.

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

void changeStatus(K41M09SimState& s) {
    s.rf.symbolRate = 22000;
    s.status.signalStrength = 60;
}

void changePIDTable(K41M09SimState& s) {
    s.pidWords[0] = 0x2123;
}

const std::vector<Exchange>& exchanges() {
    static const std::vector<Exchange> all = [] {
        std::vector<Exchange> rows = sharedExchanges(changeStatus);
        rows.insert(rows.end(), {
            {"Login", ktabport::PID, [](Receiver& r) { return r.login(LOGIN_PASSWORD); }, false, CONFIG_EXCHANGE,
             changePIDTable},
            {"PIDTableRead", ktabport::PID, [](Receiver& r) { return r.readCurrentSettings(); }, false,
             CONFIG_EXCHANGE, changePIDTable},
            {"PIDTableWrite", ktabport::PID,
             [](Receiver& r) { return r.setIndexedParameter(PID, 0, "300") && r.apply(ALL_PARAMETERS); }, false,
             CONFIG_EXCHANGE, changeNothing<K41M09SimState>},
        });
        return rows;
    }();
    return all;
}

std::unique_ptr<SimulatedK41M09Receiver> k41m09Receiver() {
    K41M09SimConfig config;
    config.password = LOGIN_PASSWORD;
    config.followAddressChange = false;
    return std::make_unique<SimulatedK41M09Receiver>(config);
}

template <template <class> class CaseOf, bool ON_LOOPBACK = false>
using K41M09Matrix = ExchangeMatrix<SimulatedK41M09Receiver, Exchange, CaseOf, ON_LOOPBACK>;

using K41M09FaultMatrix = K41M09Matrix<ExchangeCase>;
using K41M09FaultKindMatrix = K41M09Matrix<KindCase>;
using K41M09FaultMatrixNet = K41M09Matrix<ExchangeCase, true>;
using K41M09FaultKindMatrixNet = K41M09Matrix<KindCase, true>;

std::unique_ptr<SimulatedK41M09Receiver> receiverFor(const Exchange&) {
    return k41m09Receiver();
}

// The real set: a silent configuration exchange and status poll, and the kinds on the first.
const char* const REAL_CONFIG_EXCHANGE = "RFWrite";
const std::vector<std::string> REAL_SILENT = {REAL_CONFIG_EXCHANGE, "StatusPoll"};

}  // namespace

TEST_P(K41M09FaultMatrix, FailsInBudgetChangesNothingAndClosesWhatItOpened) { faultCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(K41M09, K41M09FaultMatrix, ::testing::ValuesIn(casesOf(exchanges())),
                         exchangeCaseName<Exchange>);

TEST_P(K41M09FaultKindMatrix, EndsInTimeAndTakesOnlyItsOwnReply) { kindCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(K41M09, K41M09FaultKindMatrix, ::testing::ValuesIn(kindCasesOf(exchanges())),
                         kindCaseName<Exchange>);

TEST_P(K41M09FaultMatrixNet, FailsInTimeChangesNothingAndClosesWhatItOpened) { faultCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(K41M09, K41M09FaultMatrixNet, ::testing::ValuesIn(silentCasesOf(exchanges(), REAL_SILENT)),
                         exchangeCaseName<Exchange>);

TEST_P(K41M09FaultKindMatrixNet, EndsInTimeAndTakesOnlyItsOwnReply) { kindCaseOf(*this, receiverFor, LOGIN_PASSWORD); }
INSTANTIATE_TEST_SUITE_P(K41M09, K41M09FaultKindMatrixNet,
                         ::testing::ValuesIn(kindCasesOf(exchanges(), REAL_CONFIG_EXCHANGE)), kindCaseName<Exchange>);

TEST(K41M09ReconnectNet, DescriptorsStayFlatOverAThousandReconnects) {
    SecretsEnvironment secrets;
    std::unique_ptr<SimulatedK41M09Receiver> sim = k41m09Receiver();
    ASSERT_TRUE(sim->start()) << sim->error();
    std::unique_ptr<Receiver> model = loggedInReceiver(*sim, LOGIN_PASSWORD);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(reconnectsKeepDescriptors(*model, 1000));
}
