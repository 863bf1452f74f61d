// Every K62 and K41Tab exchange against a receiver that answers it badly: silent or short by a
// byte, and for the status poll also long by a byte or noise of its length. Each case must end
// within the exchange's tries, fail, leave every current value as it was (nothing
// unacknowledged becomes current) and leave no descriptor open. Then every exchange against
// every kind of faultKinds() (tests/core/FaultMatrix.h): a late first reply, every reply
// twice, copies of the reply from strangers instead of it or before it, and a flood of them;
// each ends in time and takes no reply but its own (a late reply to an earlier try of the same
// exchange counts, as it answers the same bytes; a reply to an earlier exchange never does). A configuration write counts
// as acknowledged by any datagram at least as long as the message, and a read by one at least
// as long as its reply, so a long or noisy answer to those is not a fault. The link keeps its
// descriptors flat over many reconnects.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KTabModelCatalog.h"
#include "MessageRandom.h"
#include "Password.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"
#include "core/FaultMatrix.h"
#include "core/SecretsEnvironment.h"

namespace {

using namespace faultmatrix;

using Bytes = std::vector<uint8_t>;

const char* const LOGIN_PASSWORD = "secret";
const int LINK_TIMEOUT_MS = 4000;

struct Exchange {
    const char* name;
    uint16_t port;
    std::function<bool(KTabBase&)> run;
    bool exactReply;  // only a reply of the exact size and form counts
    double boundMs = EXCHANGE_BOUND_MS;
};

const Exchange EXCHANGES[] = {
    {"StatusPoll", ktabport::STATUS_POLL, [](KTabBase& r) { return r.getStatus(); }, true},
    {"Login", ktabport::PID, [](KTabBase& r) { return r.login(LOGIN_PASSWORD); }, false},
    {"TableReadBack", ktabport::PID, [](KTabBase& r) { return r.readCurrentSettings(); }, false},
    {"RFWrite", ktabport::RF,
     [](KTabBase& r) { return r.setParameter(SYMBOL_RATE, "30000") && r.apply(ALL_PARAMETERS); }, false},
    {"PIDTableWrite", ktabport::PID,
     [](KTabBase& r) { return r.setIndexedParameter(PID, 0, "100") && r.apply(ALL_PARAMETERS); }, false},
    {"NetworkWrite", ktabport::NETWORK,
     [](KTabBase& r) { return r.setParameter(UNICAST_STATUS_PORT, "40000") && r.apply(ALL_PARAMETERS); }, false},
};

struct Case {
    const char* model;
    const Exchange* exchange;
    const Fault* fault;
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const char* model : {"K62M20", "K41M12"}) {
        for (const Exchange& exchange : EXCHANGES) {
            for (const Fault& f : faults()) {
                if (f.onlyExact && !exchange.exactReply) {
                    continue;
                }
                cases.push_back({model, &exchange, &f});
            }
        }
    }
    return cases;
}

class KTabLinkNet {
public:
    explicit KTabLinkNet(const std::string& model) {
        KTabSimConfig config;
        config.model = KTabSimModel::byName(model);
        config.password = LOGIN_PASSWORD;
        config.followAddressChange = false;
        const ModelRow& row = modelRow(model);
        if (row.family == Family::K62) {
            sim = std::make_unique<SimulatedK62Receiver>(config);
        } else {
            sim = std::make_unique<SimulatedK41TabReceiver>(config);
        }
        started = sim->start();
        Bytes packet = sim->statusPacketNow();
        packet.resize(STATUS_PACKET_SIZE);
        opened = row.make(packet.data(), sim->address(), true);
    }
    ~KTabLinkNet() {
        opened->receiver().disconnect();
        wipeCredentials(&m_sec);
        setMessageRandomSequence({});
    }
    bool connect() {
        QUELO_ERRORS error = Q_ERROR_FAILED;
        return opened->receiver().connect(LINK_TIMEOUT_MS, error, false) && error == Q_ERROR_SUCCESS;
    }
    KTabBase& receiver() { return opened->receiver(); }

    std::unique_ptr<SimulatedKTabReceiver> sim;
    std::unique_ptr<OpenedModel> opened;
    bool started = false;
};

class FaultMatrixNet : public ::testing::TestWithParam<Case> {
protected:
    SecretsEnvironment secrets;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.model) + "_" + info.param.exchange->name + "_" + info.param.fault->name;
}

// An exchange of one of the two models.
struct ModelExchange {
    std::string name;
    const char* model;
    const Exchange* exchange;
};

const std::vector<ModelExchange>& modelExchanges() {
    static const std::vector<ModelExchange> all = [] {
        std::vector<ModelExchange> exchanges;
        for (const char* model : {"K62M20", "K41M12"}) {
            for (const Exchange& exchange : EXCHANGES) {
                exchanges.push_back({std::string(model) + "_" + exchange.name, model, &exchange});
            }
        }
        return exchanges;
    }();
    return all;
}

class FaultKindMatrixNet : public ::testing::TestWithParam<KindCase<ModelExchange>> {
protected:
    SecretsEnvironment secrets;
};

}  // namespace

TEST_P(FaultMatrixNet, FailsInTimeChangesNothingAndClosesWhatItOpened) {
    const Case& c = GetParam();
    KTabLinkNet link(c.model);
    ASSERT_TRUE(link.started) << link.sim->error();
    ASSERT_TRUE(link.connect());
    ASSERT_TRUE(link.receiver().login(LOGIN_PASSWORD));
    ASSERT_TRUE(link.receiver().readCurrentSettings());
    ASSERT_TRUE(link.receiver().getStatus());
    const std::vector<std::string> before = currentValues(link.receiver());
    const int descriptors = openDescriptors();

    link.sim->setFaults(c.exchange->port, c.fault->faults);
    const auto start = std::chrono::steady_clock::now();
    const bool succeeded = c.exchange->run(link.receiver());
    const double tookMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    EXPECT_FALSE(succeeded);
    EXPECT_LT(tookMs, EXCHANGE_BOUND_MS);
    EXPECT_EQ(before, currentValues(link.receiver()));
    EXPECT_EQ(descriptors, openDescriptors());
}

INSTANTIATE_TEST_SUITE_P(KTab, FaultMatrixNet, ::testing::ValuesIn(allCases()), caseName);

TEST_P(FaultKindMatrixNet, EndsInTimeAndTakesOnlyItsOwnReply) {
    const KindCase<ModelExchange>& c = GetParam();
    KTabLinkNet link(c.exchange->model);
    ASSERT_TRUE(link.started) << link.sim->error();
    ASSERT_TRUE(link.connect());
    ASSERT_TRUE(link.receiver().login(LOGIN_PASSWORD));
    ASSERT_TRUE(link.receiver().readCurrentSettings());
    ASSERT_TRUE(link.receiver().getStatus());
    runKindCase(*c.exchange->exchange, *c.kind, *link.sim, link.receiver());
}

INSTANTIATE_TEST_SUITE_P(KTab, FaultKindMatrixNet, ::testing::ValuesIn(kindCasesOf(modelExchanges())),
                         kindCaseName<ModelExchange>);

TEST(KTabReconnectNet, DescriptorsStayFlatOverAThousandReconnects) {
    SecretsEnvironment secrets;
    for (const char* model : {"K62M20", "K41M12"}) {
        KTabLinkNet link(model);
        ASSERT_TRUE(link.started) << link.sim->error();
        ASSERT_TRUE(link.connect());
        link.receiver().disconnect();
        const int descriptors = openDescriptors();
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(link.connect()) << model << " reconnect " << i;
            link.receiver().disconnect();
        }
        EXPECT_EQ(descriptors, openDescriptors()) << model;
    }
}
