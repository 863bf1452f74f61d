// Every K41M09 exchange against a receiver that answers it badly: silent or short by a byte,
// and for the status poll also long by a byte or noise of its length. Each case must end within
// the exchange's tries, fail, leave every current value as it was (nothing unacknowledged
// becomes current) and leave no descriptor open. Then every exchange against every kind of
// faultKinds() (tests/core/FaultMatrix.h): a late first reply, every reply twice, copies of the
// reply from strangers instead of it or before it, and a flood of them; each ends in time and
// takes no reply but its own (a late reply to an earlier try of the same exchange counts, as it
// answers the same bytes; a reply to an earlier exchange never does).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MessageRandom.h"
#include "Password.h"
#include "ReceiverSecrets.h"
#include "SimulatedK41M09Receiver.h"
#include "core/FaultMatrix.h"
#include "core/SecretsEnvironment.h"
#include "discovery/ReceiverFactory.h"

namespace {

using namespace faultmatrix;

const char* const LOGIN_PASSWORD = "secret";
const int LINK_TIMEOUT_MS = 4000;

bool changePassword(Receiver& r) {
    unsigned char key[16];
    char password[] = "newpass1";
    return ReceiverSecrets::transportKey(key) && r.changePassword(password, key);
}

struct Exchange {
    const char* name;
    uint16_t port;
    std::function<bool(Receiver&)> run;
    bool exactReply;  // only a reply of the exact size and form counts
    double boundMs = EXCHANGE_BOUND_MS;
};

const Exchange EXCHANGES[] = {
    {"StatusPoll", ktabport::STATUS_POLL, [](Receiver& r) { return r.getStatus(); }, true},
    {"Login", ktabport::PID, [](Receiver& r) { return r.login(LOGIN_PASSWORD); }, false},
    {"TableReadBack", ktabport::PID, [](Receiver& r) { return r.readCurrentSettings(); }, false},
    {"PIDTableWrite", ktabport::PID,
     [](Receiver& r) { return r.setIndexedParameter(PID, 0, "300") && r.apply(ALL_PARAMETERS); }, false},
    {"RFWrite", ktabport::RF,
     [](Receiver& r) { return r.setParameter(SYMBOL_RATE, "30000") && r.apply(ALL_PARAMETERS); }, false},
    {"NetworkWrite", ktabport::NETWORK,
     [](Receiver& r) { return r.setParameter(UNICAST_STATUS_PORT, "40000") && r.apply(ALL_PARAMETERS); }, false},
    {"PasswordChange", ktabport::SET_PASSWORD, changePassword, false},
    {"Reset", ktabport::RESET, [](Receiver& r) { return r.reset(); }, false},
};

struct Case {
    const Exchange* exchange;
    const Fault* fault;
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const Exchange& exchange : EXCHANGES) {
        for (const Fault& f : faults()) {
            if (!f.onlyExact || exchange.exactReply) {
                cases.push_back({&exchange, &f});
            }
        }
    }
    return cases;
}

class K41M09FaultKindMatrixNet : public ExchangeMatrixNet<Exchange, KindCase> {
protected:
    std::unique_ptr<SimulatedK41M09Receiver> sim;
};

class K41M09FaultMatrixNet : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override {
        if (model) {
            model->disconnect();
        }
        wipeCredentials(&m_sec);
        setMessageRandomSequence({});
    }

    SecretsEnvironment secrets;
    std::unique_ptr<SimulatedK41M09Receiver> sim;
    std::unique_ptr<Receiver> model;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.exchange->name) + "_" + info.param.fault->name;
}

}  // namespace

TEST_P(K41M09FaultMatrixNet, FailsInTimeChangesNothingAndClosesWhatItOpened) {
    const Case& c = GetParam();
    K41M09SimConfig config;
    config.password = LOGIN_PASSWORD;
    config.followAddressChange = false;
    sim = std::make_unique<SimulatedK41M09Receiver>(config);
    ASSERT_TRUE(sim->start()) << sim->error();
    std::vector<uint8_t> packet = sim->statusPacketNow();
    model.reset(ReceiverFactory::Create(packet.data(), packet.size(), sim->address(), 0, true));
    ASSERT_NE(model, nullptr);
    QUELO_ERRORS error = Q_ERROR_FAILED;
    ASSERT_TRUE(model->connect(LINK_TIMEOUT_MS, error, false));
    ASSERT_TRUE(model->login(LOGIN_PASSWORD));
    ASSERT_TRUE(model->getStatus());
    model->updateStatus();
    ASSERT_TRUE(model->readCurrentSettings());
    const std::vector<std::string> before = currentValues(*model);
    const int descriptors = openDescriptors();

    sim->setFaults(c.exchange->port, c.fault->faults);
    const auto start = std::chrono::steady_clock::now();
    const bool succeeded = c.exchange->run(*model);
    const double tookMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    EXPECT_FALSE(succeeded);
    EXPECT_LT(tookMs, EXCHANGE_BOUND_MS);
    EXPECT_EQ(before, currentValues(*model));
    EXPECT_EQ(descriptors, openDescriptors());
}

INSTANTIATE_TEST_SUITE_P(K41M09, K41M09FaultMatrixNet, ::testing::ValuesIn(allCases()), caseName);

TEST_P(K41M09FaultKindMatrixNet, EndsInTimeAndTakesOnlyItsOwnReply) {
    K41M09SimConfig config;
    config.password = LOGIN_PASSWORD;
    config.followAddressChange = false;
    sim = std::make_unique<SimulatedK41M09Receiver>(config);
    ASSERT_TRUE(sim->start()) << sim->error();
    model = loggedInReceiver(*sim, LOGIN_PASSWORD);
    ASSERT_NE(model, nullptr);
    runKindCase(*GetParam().exchange, *GetParam().kind, *sim, *model);
}

INSTANTIATE_TEST_SUITE_P(K41M09, K41M09FaultKindMatrixNet, ::testing::ValuesIn(kindCasesOf(EXCHANGES)),
                         kindCaseName<Exchange>);
