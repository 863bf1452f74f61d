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

#include <dirent.h>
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
#include "ReceiverSecrets.h"
#include "ScriptedNetwork.h"
#include "KTabSimState.h"
#include "SimulatedKTabReceiver.h"
#include "SimulatedReceiver.h"
#include "discovery/ReceiverFactory.h"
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

inline Fault fault(const char* name, void (*set)(SimFaults&), bool onlyExact = false) {
    Fault f{name, SimFaults(), onlyExact};
    set(f.faults);
    return f;
}

// Silent or short by a byte; long by a byte or noise of its length where only the exact reply
// counts (a write is acknowledged, and a read answered, by any datagram long enough).
inline const std::vector<Fault>& faults() {
    static const std::vector<Fault> all = {
        fault("Silent", [](SimFaults& f) { f.silent = true; }),
        fault("Short", [](SimFaults& f) { f.truncateBy = 1; }),
        fault("Long", [](SimFaults& f) { f.extendBy = 1; }, true),
        fault("Garbage", [](SimFaults& f) { f.garbage = true; }, true),
    };
    return all;
}

inline int openDescriptors() {
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds) != nullptr) {
            ++count;
        }
        closedir(fds);
    }
    return count;
}

// Every current value but the clock's and those of skipped, as text, list entries included.
inline std::vector<std::string> currentValues(Receiver& receiver, const std::vector<ReceiverParameter>& skipped = {}) {
    std::vector<std::string> values;
    for (int p = ALL_PARAMETERS + 1; p < MAX_RECEIVER_PARAM; ++p) {
        const ReceiverParameter parameter = static_cast<ReceiverParameter>(p);
        if (parameter == STATUS_TIMESTAMP || std::find(skipped.begin(), skipped.end(), parameter) != skipped.end()) {
            continue;
        }
        values.push_back(receiver.getParameter(parameter, CURRENT).getM_value());
        for (int i = 0; i < 64; ++i) {
            values.push_back(receiver.getIndexedParameter(parameter, i, CURRENT).getM_value());
        }
    }
    return values;
}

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
inline Outcome timed(const std::function<bool()>& exchange) {
    const long long start = network().monotonicMicros();
    const bool succeeded = exchange();
    return {succeeded, static_cast<double>(network().monotonicMicros() - start) / 1000.0};
}

// Where a case runs: on a scripted network (the cost exact in virtual time, its sockets
// counted) or, with none, on loopback UDP (the cost within the budget and room for a loaded
// machine, the process's descriptors counted).
class CaseNetwork {
public:
    explicit CaseNetwork(const ScriptedNetwork* scripted) : m_scripted(scripted) {}

    long openCount() const {
        return m_scripted != nullptr ? static_cast<long>(m_scripted->openSockets()) : openDescriptors();
    }
    // Nothing reached the asker that it takes: it waits out every try. A bad reply that it
    // refuses may end a try early.
    void expectUnansweredCost(const Outcome& outcome, const Budget& budget, bool silent,
                              const std::string& where) const {
        if (m_scripted != nullptr && silent) {
            EXPECT_EQ(budget.ms, outcome.tookMs) << where << ": not the budget's time";
        } else if (m_scripted != nullptr) {
            EXPECT_LE(outcome.tookMs, budget.ms) << where;
        } else {
            EXPECT_LT(outcome.tookMs, budget.ms + REAL_SLACK_MS) << where;
        }
    }
    void expectWithinBudget(const Outcome& outcome, const Budget& budget, const std::string& where) const {
        EXPECT_LE(outcome.tookMs, budget.ms + (m_scripted != nullptr ? 0 : REAL_SLACK_MS)) << where;
    }

private:
    const ScriptedNetwork* m_scripted;
};

// The object the factory builds from the receiver's first status packet, linked, logged in
// and with its status and settings read, as a login command leaves it; null when a step failed.
inline std::unique_ptr<Receiver> loggedInReceiver(SimulatedReceiver& sim, const char* password) {
    std::vector<uint8_t> packet = sim.statusPacketNow();
    std::unique_ptr<Receiver> model(ReceiverFactory::Create(packet.data(), packet.size(), sim.address(), 0, true));
    if (!model) {
        return nullptr;
    }
    QUELO_ERRORS error = Q_ERROR_FAILED;
    bool ready = model->connect(4000, error, false) && model->login(password) && model->getStatus() &&
                 model->updateStatus() && model->readCurrentSettings();
    if (!ready) {
        model->disconnect();
        return nullptr;
    }
    return model;
}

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
inline bool changeToNewPassword(Receiver& receiver) {
    unsigned char key[16];
    char password[] = "newpass1";
    return ReceiverSecrets::transportKey(key) && receiver.changePassword(password, key);
}

// The linked receiver unlinked and linked again `times` times: the process holds as many
// descriptors at the end as at the start.
inline ::testing::AssertionResult reconnectsKeepDescriptors(Receiver& receiver, int times) {
    receiver.disconnect();
    const int descriptors = openDescriptors();
    for (int i = 0; i < times; ++i) {
        QUELO_ERRORS error = Q_ERROR_FAILED;
        if (!receiver.connect(4000, error, false)) {
            return ::testing::AssertionFailure() << "reconnect " << i << " failed";
        }
        receiver.disconnect();
    }
    const int after = openDescriptors();
    if (after != descriptors) {
        return ::testing::AssertionFailure() << descriptors << " descriptors before, " << after << " after";
    }
    return ::testing::AssertionSuccess();
}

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
inline bool pollStatusAndDecode(Receiver& receiver) {
    return receiver.getStatus() && receiver.updateStatus();
}
// The network re-contact's check.
inline bool checkLink(Receiver& receiver) {
    return receiver.connected(2000);
}
inline bool applyTunerChange(Receiver& receiver) {
    return receiver.setParameter(SYMBOL_RATE, "30000") && receiver.apply(ALL_PARAMETERS);
}
inline bool applyNetworkChange(Receiver& receiver) {
    return receiver.setParameter(UNICAST_STATUS_PORT, "40000") && receiver.apply(ALL_PARAMETERS);
}
inline bool resetReceiver(Receiver& receiver) {
    return receiver.reset();
}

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
inline std::vector<std::string> listHead(Receiver& receiver, const std::vector<ReceiverParameter>& parameters) {
    std::vector<std::string> head;
    for (int i = 0; i < REBUILT_ENTRIES_CHECKED; ++i) {
        for (ReceiverParameter parameter : parameters) {
            head.push_back(receiver.getIndexedParameter(parameter, i, CURRENT).asString());
        }
    }
    return head;
}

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

inline void arrangeFrom(SimulatedReceiver& sim, uint16_t port, int from, int count, const SimFaults& faults) {
    SimFaultWindow window;
    window.port = port;
    window.from = from;
    window.count = count;
    window.faults = faults;
    sim.addFaultWindow(window);
}

inline FaultKind standingKind(const char* name, const SimFaults& faults, KindExpectation expectation) {
    return {name,
            [faults](SimulatedReceiver& sim, uint16_t port, int, int from) {
                arrangeFrom(sim, port, from, SimFaultWindow::FOREVER, faults);
            },
            expectation, !faults.strangers.empty()};
}

// Only the one reply is late: the requests after it (a walk's next, a re-contact) are answered.
inline void arrangeLate(SimulatedReceiver& sim, uint16_t port, int tryMs, int from) {
    SimFaults late;
    late.delayMs = tryMs + LATE_BY_MS;
    arrangeFrom(sim, port, from, 1, late);
}

inline const std::vector<FaultKind>& faultKinds() {
    static const std::vector<FaultKind> all = [] {
        const std::vector<SimStranger> bothStrangers = {SimStranger::OTHER_PORT, SimStranger::OTHER_ADDRESS};
        SimFaults twice;
        twice.duplicates = 1;
        twice.duplicateAfterMs = LATE_BY_MS;
        SimFaults instead;
        instead.silent = true;
        instead.strangers = bothStrangers;
        SimFaults first;
        first.strangers = bothStrangers;
        return std::vector<FaultKind>{
            {"Late", arrangeLate, KindExpectation::SUCCEEDS_THEN_NEXT_FAILS, false, true},
            standingKind("Duplicated", twice, KindExpectation::SUCCEEDS_THEN_NEXT_FAILS),
            standingKind("ForeignSender", instead, KindExpectation::FAILS),
            standingKind("ForeignFirst", first, KindExpectation::SUCCEEDS),
            {"Flood",
             [instead](SimulatedReceiver& sim, uint16_t port, int tryMs, int from) {
                 SimFaults flood = instead;
                 flood.floodEveryMs = 10;
                 flood.floodForMs = tryMs + LATE_BY_MS;
                 arrangeFrom(sim, port, from, SimFaultWindow::FOREVER, flood);
             },
             KindExpectation::FAILS, true},
        };
    }();
    return all;
}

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

// One fault against one exchange (its port, its run(model) and its unanswered budget) of a
// receiver model that is logged in and read back, and the simulated receiver it talks to,
// which answers well until now: the exchange fails (a walk, which answers true whatever it was
// answered, succeeds), costs its budget, sends the receiver exactly the budget's requests,
// changes no current value and closes what it opened. changeReceiver changes on the receiver
// what only the exchange's reply would carry; shape.faultsFrom says at which reply of the port
// the fault starts; the values of skipped are not compared.
template <class Exchange, class Model>
void runFaultCase(const Exchange& exchange, const Fault& f, SimulatedReceiver& sim, Model& model,
                  const CaseNetwork& where, const std::function<void()>& changeReceiver,
                  const KindShape& shape = KindShape(), const std::vector<ReceiverParameter>& skipped = {}) {
    const std::vector<std::string> before = currentValues(model, skipped);
    const long open = where.openCount();
    changeReceiver();
    const size_t requestsBefore = sim.received(exchange.port).size();
    arrangeFrom(sim, exchange.port, shape.faultsFrom, SimFaultWindow::FOREVER, f.faults);
    const Outcome outcome = timed([&] { return exchange.run(model); });

    EXPECT_EQ(!shape.reportsFailure, outcome.succeeded);
    where.expectUnansweredCost(outcome, exchange.unanswered, f.faults.silent, f.name);
    // A walk takes any datagram for an answer: only silence makes it ask again.
    if (shape.reportsFailure || f.faults.silent) {
        EXPECT_EQ(static_cast<size_t>(exchange.unanswered.requests),
                  sim.received(exchange.port).size() - requestsBefore)
            << "requests to the receiver's port";
    }
    EXPECT_EQ(before, currentValues(model, skipped));
    EXPECT_EQ(open, where.openCount());
}

// One kind against one exchange (its port, its run(model), exactReply and unanswered budget)
// of a receiver model that is logged in and read back, and the simulated receiver it talks to,
// which answers well until now. changeReceiver (when given) changes on the receiver what only
// the exchange's reply would carry; the values of skipped are not compared. shape says where
// the exchange meets the kinds otherwise than as tries of one request. A round that fails
// costs the budget and sends exactly its requests; one that succeeds costs no more.
template <class Exchange, class Model>
void runKindCase(const Exchange& exchange, const FaultKind& kind, SimulatedReceiver& sim, Model& model,
                 const CaseNetwork& where, const std::function<void()>& changeReceiver = nullptr,
                 std::vector<ReceiverParameter> skipped = {}, const KindShape& shape = KindShape()) {
    skipped.insert(skipped.end(), shape.rebuilt.begin(), shape.rebuilt.end());
    const int tryMs = shape.tryMs > 0 ? shape.tryMs : exchange.exactReply ? POLL_TRY_MS : CONFIG_TRY_MS;
    kind.arrange(sim, exchange.port, tryMs, shape.faultsFrom);
    const std::vector<std::string> before = currentValues(model, skipped);
    const long open = where.openCount();
    if (changeReceiver) {
        changeReceiver();
    }
    auto round = [&](int number, bool answered) {
        const std::string name = "round " + std::to_string(number);
        const size_t requestsBefore = sim.received(exchange.port).size();
        const Outcome outcome = timed([&] { return exchange.run(model); });
        if (shape.reportsFailure) {
            EXPECT_EQ(answered, outcome.succeeded) << name << (answered ? "" : " took a reply not its own");
        } else {
            EXPECT_TRUE(outcome.succeeded) << name << ": a walk answers true";
        }
        if (answered) {
            where.expectWithinBudget(outcome, exchange.unanswered, name);
        } else {
            // The kinds send the asker nothing it may take.
            where.expectUnansweredCost(outcome, exchange.unanswered, true, name);
            EXPECT_EQ(static_cast<size_t>(exchange.unanswered.requests),
                      sim.received(exchange.port).size() - requestsBefore)
                << name << ": requests to the receiver's port";
        }
    };
    auto leftAsBefore = [&](const std::vector<std::string>& values, int number) {
        EXPECT_EQ(values, currentValues(model, skipped)) << "round " << number;
        EXPECT_EQ(shape.unansweredRebuilt, listHead(model, shape.rebuilt)) << "round " << number;
    };

    const bool answered = kind.expectation != KindExpectation::FAILS && !(kind.late && shape.singleWait);
    round(0, answered);
    if (!answered) {
        leftAsBefore(before, 0);
    }
    const bool nextRound = kind.expectation == KindExpectation::SUCCEEDS_THEN_NEXT_FAILS;
    // A walk, and what is rebuilt from answers, are held to the values they show.
    const bool heldToValues = answered && (!shape.reportsFailure || !shape.rebuilt.empty());
    std::vector<std::string> acknowledged;
    std::vector<std::string> acknowledgedRebuilt;
    if (nextRound || heldToValues) {
        // As the last status packet decodes: a re-contact that finds no status decodes it again,
        // and it may be older than what round 0 acknowledged.
        model.updateStatus();
        acknowledged = currentValues(model, skipped);
        acknowledgedRebuilt = listHead(model, shape.rebuilt);
    }
    if (nextRound) {
        SimFaults silent;
        silent.silent = true;
        sim.clearFaults();
        arrangeFrom(sim, exchange.port, shape.faultsFrom, SimFaultWindow::FOREVER, silent);
        // The same values again, silent where round 0's faults were: only a reply taken from
        // round 0 could answer it.
        round(1, false);
        leftAsBefore(acknowledged, 1);
        // The late reply or the copy did reach the asker meanwhile.
        EXPECT_GE(sim.sent(exchange.port).size(), 2u);
    }
    if (heldToValues) {
        // What round 0 showed is the receiver's own, as it answers when nothing goes wrong.
        sim.clearFaults();
        round(2, true);
        EXPECT_EQ(acknowledged, currentValues(model, skipped)) << "round 0 showed what was not its answer";
        EXPECT_EQ(acknowledgedRebuilt, listHead(model, shape.rebuilt)) << "round 0 showed what was not its answer";
    }
    if (kind.fromStrangers) {
        EXPECT_FALSE(sim.strangersSent().empty()) << sim.error();
    }
    EXPECT_EQ(open, where.openCount());
}

// Changes on the receiver what only an exchange's reply would carry.
template <class Sim, class State>
void changeOn(Sim& sim, void (*change)(State&)) {
    sim.update(change);
}
inline void changeOn(SimulatedKTabReceiver& sim, void (*change)(KTabState&)) {
    sim.updateTables(change);
}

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
    runFaultCase(row, *c.fault, *f.sim, *f.model, f.where(), [&] { changeOn(*f.sim, row.receiverChange); });
}

template <class Fixture, class ReceiverFor>
void kindCaseOf(Fixture& f, ReceiverFor receiverFor, const char* password) {
    const auto& c = f.GetParam();
    const auto& row = rowOf(*c.exchange);
    f.startLoggedIn(receiverFor(*c.exchange), password);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    runKindCase(row, *c.kind, *f.sim, *f.model, f.where(), [&] { changeOn(*f.sim, row.receiverChange); });
}

}  // namespace faultmatrix

#endif
