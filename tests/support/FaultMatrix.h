#ifndef TESTS_SUPPORT_FAULTMATRIX_H
#define TESTS_SUPPORT_FAULTMATRIX_H

// What every family's fault matrix shares: the faults a receiver answers an exchange with, the
// time an exchange may take, and the two things it must leave as they were (every current
// value, and the process's descriptors).
//
// Beyond the faults() that fail an exchange, faultKinds() hold what may reach the asker besides
// its reply; a family runs runKindCase over kindCasesOf(its exchanges):
// - Late: the first reply comes just after its try ended, the second on time. A late reply to
//   an earlier try of the same exchange may acknowledge it, since every try sends the same
//   bytes and the receiver has applied exactly what then becomes current; so the exchange
//   succeeds. The late reply then arrives while the same exchange runs again (round 1) against
//   a silent receiver: a reply to an earlier exchange never answers a later one, so round 1
//   fails and changes nothing.
// - Duplicated: every reply comes twice, the copy a little later; the exchange succeeds, and
//   the copy never answers the silent round 1.
// - ForeignSender: copies of the reply come from another port of the receiver's address and
//   from the asked port on another loopback address, instead of the reply: never taken for it,
//   so the exchange fails and changes nothing.
// - ForeignFirst: both copies come before the reply itself, which the exchange still takes.
// - Flood: strangers send copies of the reply to the asker all through the exchange of a
//   silent receiver, which still fails within its bound and changes nothing.
// An exchange that meets them otherwise says how in its KindShape: one wait without a retry
// (its late reply fails it), faults that start at a later reply (a re-contact after its
// write's acknowledgement), a walk that answers true whatever it was answered (held to the
// values it shows), and what it rebuilds from its answers (a guide, emptied when none came).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "DatagramExchange.h"
#include "NetworkCalls.h"
#include "Receiver.h"
#include "ScriptedNetwork.h"
#include "KTabSimState.h"
#include "SimulatedKTabReceiver.h"
#include "SimulatedReceiver.h"
#include "support/SecretsEnvironment.h"

namespace faultmatrix {

// The library's rule: four tries of one request, a second each for a configuration exchange
// and two for a status poll.
const int TRIES = DatagramExchange::TRIES;
const int POLL_TRY_MS = DatagramExchange::STATUS_POLL_TIMEOUT_MS;
const int CONFIG_TRY_MS = DatagramExchange::TRY_WAIT_MICROS / NetworkCalls::MICROS_PER_MILLI;
// On loopback UDP, room for a loaded machine over an exchange's own waits.
const double REAL_SLACK_MS = 4000;

// What an exchange costs when nothing answers it: the requests its receiver's port gets, and
// the time its waits add up to.
struct Budget {
    int requests;
    double ms;
};

const Budget CONFIG_EXCHANGE = {TRIES, TRIES * CONFIG_TRY_MS};
const Budget STATUS_POLL = {TRIES, TRIES * POLL_TRY_MS};
// An acknowledged network change whose receiver is not found again: three rounds of status
// polls (the check at the old address, the reopened link's first status, the check at the new one).
const Budget RECONTACT = {3 * TRIES, 3 * TRIES * POLL_TRY_MS};

struct Fault {
    const char* name;
    SimFaults faults;
    bool onlyExact;  // refused only where the exact reply is asked for
};

Fault fault(const char* name, void (*set)(SimFaults&), bool onlyExact = false);

// Silent or short by a byte; long by a byte or noise of its length where only the exact reply
// counts (a write is acknowledged, and a read answered, by any datagram long enough).
const std::vector<Fault>& faults();

int openDescriptors();

// Every current value but the clock's and those of skipped, as text, list entries included.
std::vector<std::string> currentValues(Receiver& receiver, const std::vector<ReceiverParameter>& skipped = {});

// One case of a matrix: an exchange of the family's table (with a name and an exactReply
// flag) against one fault.
template <class Exchange>
struct ExchangeCase {
    const Exchange* exchange;
    const Fault* fault;
};

// Every exchange against every fault, but a long or noisy reply only where the exact reply
// is asked for.
template <class Exchanges, class Exchange = std::decay_t<decltype(*std::begin(std::declval<Exchanges&>()))>>
std::vector<ExchangeCase<Exchange>> casesOf(const Exchanges& exchanges) {
    std::vector<ExchangeCase<Exchange>> cases;
    for (const Exchange& exchange : exchanges) {
        for (const Fault& f : faults()) {
            if (!f.onlyExact || exchange.exactReply) {
                cases.push_back({&exchange, &f});
            }
        }
    }
    return cases;
}

// The real set's faults on loopback: the named exchanges (a configuration exchange and a
// status poll) of the table, silent.
template <class Exchanges, class Exchange = std::decay_t<decltype(*std::begin(std::declval<Exchanges&>()))>>
std::vector<ExchangeCase<Exchange>> silentCasesOf(const Exchanges& exchanges, const std::vector<std::string>& names) {
    std::vector<ExchangeCase<Exchange>> cases;
    for (const Exchange& exchange : exchanges) {
        if (std::find(names.begin(), names.end(), exchange.name) != names.end()) {
            cases.push_back({&exchange, &faults().front()});
        }
    }
    return cases;
}

template <class Exchange>
std::string exchangeCaseName(const ::testing::TestParamInfo<ExchangeCase<Exchange>>& info) {
    return std::string(info.param.exchange->name) + "_" + info.param.fault->name;
}

// What an exchange answered and how long it took.
struct Outcome {
    bool succeeded;
    double tookMs;
};

// Timed on the clock the library waits on: the virtual one on a scripted network.
Outcome timed(const std::function<bool()>& exchange);

// Where a case runs: on a scripted network (the cost exact in virtual time, its sockets
// counted) or, with none, on loopback UDP (the cost within the budget and room for a loaded
// machine, the process's descriptors counted).
class CaseNetwork {
public:
    explicit CaseNetwork(const ScriptedNetwork* scripted) : m_scripted(scripted) {}

    long openCount() const;
    // Nothing reached the asker that it takes: it waits out every try. A bad reply that it
    // refuses may end a try early.
    void expectUnansweredCost(const Outcome& outcome, const Budget& budget, bool silent,
                              const std::string& where) const;
    void expectWithinBudget(const Outcome& outcome, const Budget& budget, const std::string& where) const;

private:
    const ScriptedNetwork* m_scripted;
};

// The object the factory builds from the receiver's first status packet, linked, logged in
// and with its status and settings read, as a login command leaves it; null when a step failed.
std::unique_ptr<Receiver> loggedInReceiver(SimulatedReceiver& sim, const char* password);

// What every matrix fixture holds: the receiver settings of the test's own environment and
// the scripted network (none ON_LOOPBACK, for the real set), which must have no socket left
// open once the case has unlinked its object (UnlinkCase).
template <class Case, bool ON_LOOPBACK = false>
class MatrixFixture : public ::testing::TestWithParam<Case> {
public:
    void SetUp() override {
        if (!ON_LOOPBACK) {
            net = std::make_unique<ScriptedNetwork>();
        }
    }

    void TearDown() override {
        unlinkCase();
        if (net) {
            EXPECT_EQ(0u, net->openSockets()) << "a scripted socket was left open";
        }
    }

    CaseNetwork where() const { return CaseNetwork(net.get()); }

    SecretsEnvironment secrets;
    std::unique_ptr<ScriptedNetwork> net;

protected:
    virtual void unlinkCase() = 0;
};

// A family's matrix: the simulated receiver on the network and the object under test,
// unlinked at the end (its end wipes the credentials it filled). Its cases are ExchangeCase or
// KindCase.
template <class Sim, class Exchange, template <class> class CaseOf = ExchangeCase, bool ON_LOOPBACK = false>
class ExchangeMatrix : public MatrixFixture<CaseOf<Exchange>, ON_LOOPBACK> {
public:
    // The receiver, answering well, and the object logged into it.
    void startLoggedIn(std::unique_ptr<Sim> receiver, const char* password) {
        sim = std::move(receiver);
        ASSERT_TRUE(this->net ? sim->attach(*this->net) : sim->start()) << sim->error();
        model = loggedInReceiver(*sim, password);
        ASSERT_NE(model, nullptr);
    }

    std::unique_ptr<Sim> sim;
    std::unique_ptr<Receiver> model;

protected:
    void unlinkCase() override {
        if (model) {
            model->disconnect();
        }
    }
};

// The password command's change, under the transport key of the receiver settings.
bool changeToNewPassword(Receiver& receiver);

// The linked receiver unlinked and linked again `times` times: the process holds as many
// descriptors at the end as at the start.
::testing::AssertionResult reconnectsKeepDescriptors(Receiver& receiver, int times);

// One exchange of a family's matrix: the receiver's port it goes to, the call that runs it,
// whether only the exact reply counts, what it costs unanswered, and what has changed on the
// receiver (of state type State) that only its reply would carry.
template <class State>
struct FamilyExchange {
    const char* name;
    uint16_t port;
    std::function<bool(Receiver&)> run;
    bool exactReply;
    Budget unanswered;
    void (*receiverChange)(State&);
};

template <class State>
void changeNothing(State&) {}

// The exchanges every family has, as the commands run them.
bool pollStatusAndDecode(Receiver& receiver);
// The network re-contact's check.
bool checkLink(Receiver& receiver);
bool applyTunerChange(Receiver& receiver);
bool applyNetworkChange(Receiver& receiver);
bool resetReceiver(Receiver& receiver);

// The rows of every family on the KTab ports, with the change on the receiver that only a
// status reply would carry. A family's own rows follow them.
template <class State>
std::vector<FamilyExchange<State>> sharedExchanges(void (*statusChange)(State&)) {
    const auto unchanged = &changeNothing<State>;
    return {
        {"StatusPoll", ktabport::STATUS_POLL, pollStatusAndDecode, true, STATUS_POLL, statusChange},
        {"LinkCheck", ktabport::STATUS_POLL, checkLink, true, STATUS_POLL, statusChange},
        {"RFWrite", ktabport::RF, applyTunerChange, false, CONFIG_EXCHANGE, unchanged},
        {"NetworkWrite", ktabport::NETWORK, applyNetworkChange, false, CONFIG_EXCHANGE, unchanged},
        // The network message is acknowledged; the receiver is then not found again.
        {"NetworkRecontact", ktabport::STATUS_POLL, applyNetworkChange, true, RECONTACT, statusChange},
        {"PasswordChange", ktabport::SET_PASSWORD, changeToNewPassword, false, CONFIG_EXCHANGE, unchanged},
        {"Reset", ktabport::RESET, resetReceiver, false, CONFIG_EXCHANGE, unchanged},
    };
}
// How long a late reply comes after its try ended, and a copy after the reply: long enough for
// the exchange to have moved on, well inside the next try.
const int LATE_BY_MS = 300;

// How many entries of a rebuilt list (a guide) are compared: its head, where any entry taken
// from a reply shows.
const int REBUILT_ENTRIES_CHECKED = 8;

// The head of the lists of parameters, entry by entry.
std::vector<std::string> listHead(Receiver& receiver, const std::vector<ReceiverParameter>& parameters);

// Where an exchange meets the kinds otherwise than as tries of one request that report failure.
struct KindShape {
    int tryMs = 0;               // one try's wait; 0: that of a poll or a configuration exchange
    bool singleWait = false;     // one wait and no retry: a late reply leaves it unanswered
    int faultsFrom = 1;          // the reply of the port the faults start at, the late one included
    bool reportsFailure = true;  // false for a walk that answers true whatever it was answered
    // What the exchange rebuilds from its answers alone (a guide), compared apart from the other
    // values, and its head (listHead) when nothing answered.
    std::vector<ReceiverParameter> rebuilt;
    std::vector<std::string> unansweredRebuilt;
};

// What a kind expects of the exchange.
enum class KindExpectation {
    FAILS,                     // fails and changes nothing
    SUCCEEDS,                  // succeeds: the reply came, whatever came with it
    SUCCEEDS_THEN_NEXT_FAILS,  // succeeds; round 1 against a silent receiver fails and changes nothing
};

struct FaultKind {
    const char* name;
    // Sets the faults on the receiver for an exchange on port whose tries wait tryMs each, from
    // its reply number from on.
    std::function<void(SimulatedReceiver&, uint16_t port, int tryMs, int from)> arrange;
    KindExpectation expectation;
    bool fromStrangers;  // strangers send, and the case checks that they did
    bool late = false;   // the reply comes only after its try ended
};

void arrangeFrom(SimulatedReceiver& sim, uint16_t port, int from, int count, const SimFaults& faults);

const std::vector<FaultKind>& faultKinds();

template <class Exchange>
struct KindCase {
    const Exchange* exchange;
    const FaultKind* kind;
};

// Every exchange (or only the one named, for the real set) against every kind.
template <class Exchanges, class Exchange = std::decay_t<decltype(*std::begin(std::declval<Exchanges&>()))>>
std::vector<KindCase<Exchange>> kindCasesOf(const Exchanges& exchanges, const std::string& onlyNamed = "") {
    std::vector<KindCase<Exchange>> cases;
    for (const Exchange& exchange : exchanges) {
        for (const FaultKind& kind : faultKinds()) {
            if (onlyNamed.empty() || onlyNamed == exchange.name) {
                cases.push_back({&exchange, &kind});
            }
        }
    }
    return cases;
}

template <class Exchange>
std::string kindCaseName(const ::testing::TestParamInfo<KindCase<Exchange>>& info) {
    return std::string(info.param.exchange->name) + "_" + info.param.kind->name;
}

// How gtest shows a case's parameter.
template <class Exchange>
void PrintTo(const KindCase<Exchange>& c, std::ostream* out) {
    *out << c.exchange->name << " " << c.kind->name;
}

template <class Exchange>
void PrintTo(const ExchangeCase<Exchange>& c, std::ostream* out) {
    *out << c.exchange->name << " " << c.fault->name;
}

// What a case needs of one exchange, whatever else its family's row holds: the receiver's port
// it goes to, the call that runs it on the case's model, whether only the exact reply counts,
// and what it costs unanswered.
struct ExchangeUnderTest {
    uint16_t port;
    std::function<bool()> run;
    bool exactReply;
    Budget unanswered;
};

template <class Exchange, class Model>
ExchangeUnderTest underTest(const Exchange& exchange, Model& model) {
    return {exchange.port, [&exchange, &model] { return exchange.run(model); }, exchange.exactReply,
            exchange.unanswered};
}

// One fault against one exchange of a receiver model that is logged in and read back, and the
// simulated receiver it talks to, which answers well until now: the exchange fails (a walk,
// which answers true whatever it was answered, succeeds), costs its budget, sends the receiver
// exactly the budget's requests, changes no current value and closes what it opened.
// changeReceiver changes on the receiver what only the exchange's reply would carry;
// shape.faultsFrom says at which reply of the port the fault starts; the values of skipped are
// not compared.
void runFaultCase(const ExchangeUnderTest& exchange, const Fault& f, SimulatedReceiver& sim, Receiver& model,
                  const CaseNetwork& where, const std::function<void()>& changeReceiver,
                  const KindShape& shape = KindShape(), const std::vector<ReceiverParameter>& skipped = {});

// One kind against one exchange of a receiver model that is logged in and read back, and the
// simulated receiver it talks to, which answers well until now. changeReceiver (when given)
// changes on the receiver what only the exchange's reply would carry; the values of skipped are
// not compared. shape says where the exchange meets the kinds otherwise than as tries of one
// request. A round that fails costs the budget and sends exactly its requests; one that
// succeeds costs no more.
void runKindCase(const ExchangeUnderTest& exchange, const FaultKind& kind, SimulatedReceiver& sim, Receiver& model,
                 const CaseNetwork& where, const std::function<void()>& changeReceiver = nullptr,
                 std::vector<ReceiverParameter> skipped = {}, const KindShape& shape = KindShape());

// Changes on the receiver what only an exchange's reply would carry.
template <class Sim, class State>
void changeOn(Sim& sim, void (*change)(State&)) {
    sim.update(change);
}
void changeOn(SimulatedKTabReceiver& sim, void (*change)(KTabState&));

// The row of a family's table that a case's exchange is (a family whose cases name a model as
// well gives its own rowOf).
template <class State>
const FamilyExchange<State>& rowOf(const FamilyExchange<State>& exchange) {
    return exchange;
}

// A family's two case bodies: the receiver receiverFor(the case's exchange) logged in, then
// the case.
template <class Fixture, class ReceiverFor>
void faultCaseOf(Fixture& f, ReceiverFor receiverFor, const char* password) {
    const auto& c = f.GetParam();
    const auto& row = rowOf(*c.exchange);
    f.startLoggedIn(receiverFor(*c.exchange), password);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    runFaultCase(underTest(row, *f.model), *c.fault, *f.sim, *f.model, f.where(),
                 [&] { changeOn(*f.sim, row.receiverChange); });
}

template <class Fixture, class ReceiverFor>
void kindCaseOf(Fixture& f, ReceiverFor receiverFor, const char* password) {
    const auto& c = f.GetParam();
    const auto& row = rowOf(*c.exchange);
    f.startLoggedIn(receiverFor(*c.exchange), password);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    runKindCase(underTest(row, *f.model), *c.kind, *f.sim, *f.model, f.where(),
                [&] { changeOn(*f.sim, row.receiverChange); });
}

}  // namespace faultmatrix

#endif
