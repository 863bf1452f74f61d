/*
 * Runs an exchange between a receiver model and a simulated receiver under a chosen fault, and
 * checks its result, time, requests, open sockets and the values the model shows afterwards. One
 * runner takes malformed or missing replies; the other takes late, doubled and foreign ones and
 * may add further rounds to see whether a stale reply is mistaken for a new one. Both take a
 * snapshot of the model before the exchange and compare it afterwards. On a scripted network
 * silence must cost exactly the budget, while real sockets are allowed some slack.
 */
#include "support/FaultMatrix.h"

#include <dirent.h>

#include "ReceiverSecrets.h"
#include "discovery/ReceiverFactory.h"

namespace faultmatrix {

namespace {

// The arranger keeps its own copy of the faults, because it runs long after this call has
// returned. It ignores the length of a try, as these faults do not depend on it, and the kind
// counts as coming from strangers when the list of them is not empty.
FaultKind standingKind(const char* name, const SimFaults& faults, KindExpectation expectation) {
    return {name,
            [faults](SimulatedReceiver& sim, uint16_t port, int, int from) {
                arrangeFrom(sim, port, from, SimFaultWindow::FOREVER, faults);
            },
            expectation, !faults.strangers.empty()};
}

// Only the one reply is late: the requests after it (a walk's next, a re-contact) are answered.
void arrangeLate(SimulatedReceiver& sim, uint16_t port, int tryMs, int from) {
    SimFaults late;
    // Longer than one try by LATE_BY_MS, so the reply arrives when the try that asked for it has
    // already given up.
    late.delayMs = tryMs + LATE_BY_MS;
    arrangeFrom(sim, port, from, 1, late);
}

}  // namespace

Fault fault(const char* name, void (*set)(SimFaults&), bool onlyExact) {
    // Starts from faults that are all at their defaults, so each entry differs only in what its
    // setter changes.
    Fault f{name, SimFaults(), onlyExact};
    set(f.faults);
    return f;
}

const std::vector<Fault>& faults() {
    // Built on the first call and kept for the whole run, so the reference that is returned stays
    // valid.
    static const std::vector<Fault> all = {
        fault("Silent", [](SimFaults& f) { f.silent = true; }),
        fault("Short", [](SimFaults& f) { f.truncateBy = 1; }),
        fault("Long", [](SimFaults& f) { f.extendBy = 1; }, true),
        fault("Garbage", [](SimFaults& f) { f.garbage = true; }, true),
    };
    return all;
}

// The count includes "." and ".." and the descriptor that reads the directory, so it is higher
// than the true number by the same amount each time. Use it only to compare two counts. It is 0
// when the directory cannot be opened.
int openDescriptors() {
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds) != nullptr) {
            ++count;
        }
        closedir(fds);
    }
    return count;
}

// A snapshot to compare position by position: each parameter adds its plain value and then 64
// indexed ones, 65 strings in all. Two snapshots match up only if they were taken with the same
// skipped list.
std::vector<std::string> currentValues(Receiver& receiver, const std::vector<ReceiverParameter>& skipped) {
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

// Reads the clock of the network in use, so on a scripted network this is virtual time.
// Microseconds become fractional milliseconds: 1250500 gives 1250.5.
Outcome timed(const std::function<bool()>& exchange) {
    const long long start = network().monotonicMicros();
    const bool succeeded = exchange();
    return {succeeded, static_cast<double>(network().monotonicMicros() - start) / 1000.0};
}

// Scripted sockets are counted by their network and real ones by the process. The two numbers do
// not mix, so compare only counts from the same CaseNetwork.
long CaseNetwork::openCount() const {
    return m_scripted != nullptr ? static_cast<long>(m_scripted->openSockets()) : openDescriptors();
}
void CaseNetwork::expectUnansweredCost(const Outcome& outcome, const Budget& budget, bool silent,
                                   const std::string& where) const {
    if (m_scripted != nullptr && silent) {
        // With virtual time and no answer nothing can shorten or stretch the waits, so coming in
        // under the budget is a failure too.
        EXPECT_EQ(budget.ms, outcome.tookMs) << where << ": not the budget's time";
    } else if (m_scripted != nullptr) {
        // A malformed answer may end a wait early, so here the budget is only an upper limit.
        EXPECT_LE(outcome.tookMs, budget.ms) << where;
    } else {
        EXPECT_LT(outcome.tookMs, budget.ms + REAL_SLACK_MS) << where;
    }
}
void CaseNetwork::expectWithinBudget(const Outcome& outcome, const Budget& budget, const std::string& where) const {
    EXPECT_LE(outcome.tookMs, budget.ms + (m_scripted != nullptr ? 0 : REAL_SLACK_MS)) << where;
}

// Gives nullptr when the factory makes no model of the packet or when any step of the login fails,
// so callers must check before use.
std::unique_ptr<Receiver> loggedInReceiver(SimulatedReceiver& sim, const char* password) {
    std::vector<uint8_t> packet = sim.statusPacketNow();
    std::unique_ptr<Receiver> model(ReceiverFactory::Create(packet.data(), packet.size(), sim.address(), 0, true));
    if (!model) {
        return nullptr;
    }
    QUELO_ERRORS error = Q_ERROR_FAILED;
    // The steps run in this order and stop at the first that fails. The status is fetched before
    // it is decoded, and the settings are read last, once the model is logged in.
    bool ready = model->connect(4000, error, false) && model->login(password) && model->getStatus() &&
                 model->updateStatus() && model->readCurrentSettings();
    if (!ready) {
        model->disconnect();
        return nullptr;
    }
    return model;
}

bool changeToNewPassword(Receiver& receiver) {
    unsigned char key[16];
    char password[] = "newpass1";
    // Without a transport key the change is never tried and the result is false.
    return ReceiverSecrets::transportKey(key) && receiver.changePassword(password, key);
}

::testing::AssertionResult reconnectsKeepDescriptors(Receiver& receiver, int times) {
    // Both counts are taken while disconnected, so the connection's own socket is in neither. The
    // receiver is left disconnected.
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
    // A single descriptor lost on each reconnect adds up: five reconnects would turn 20 into 25.
    if (after != descriptors) {
        return ::testing::AssertionFailure() << descriptors << " descriptors before, " << after << " after";
    }
    return ::testing::AssertionSuccess();
}

bool pollStatusAndDecode(Receiver& receiver) {
    // The fetch comes first, since decoding works on the last packet received. If it fails,
    // nothing is decoded.
    return receiver.getStatus() && receiver.updateStatus();
}
// The network re-contact's check.
bool checkLink(Receiver& receiver) {
    return receiver.connected(2000);
}
bool applyTunerChange(Receiver& receiver) {
    // A refused value ends it here, so apply() runs only when there is a change to send.
    return receiver.setParameter(SYMBOL_RATE, "30000") && receiver.apply(ALL_PARAMETERS);
}
bool applyNetworkChange(Receiver& receiver) {
    return receiver.setParameter(UNICAST_STATUS_PORT, "40000") && receiver.apply(ALL_PARAMETERS);
}
bool resetReceiver(Receiver& receiver) {
    return receiver.reset();
}

// Goes entry by entry, not parameter by parameter: for A and B the order is A0, B0, A1, B1.
// Expected lists must be written the same way. No parameters give an empty list.
std::vector<std::string> listHead(Receiver& receiver, const std::vector<ReceiverParameter>& parameters) {
    std::vector<std::string> head;
    for (int i = 0; i < REBUILT_ENTRIES_CHECKED; ++i) {
        for (ReceiverParameter parameter : parameters) {
            head.push_back(receiver.getIndexedParameter(parameter, i, CURRENT).asString());
        }
    }
    return head;
}

// Adds a window and removes none. A caller that wants these faults alone clears the earlier ones
// first, as runKindCase does between its rounds.
void arrangeFrom(SimulatedReceiver& sim, uint16_t port, int from, int count, const SimFaults& faults) {
    SimFaultWindow window;
    window.port = port;
    window.from = from;
    window.count = count;
    window.faults = faults;
    sim.addFaultWindow(window);
}

const std::vector<FaultKind>& faultKinds() {
    static const std::vector<FaultKind> all = [] {
        const std::vector<SimStranger> bothStrangers = {SimStranger::OTHER_PORT, SimStranger::OTHER_ADDRESS};
        SimFaults twice;
        // One copy, LATE_BY_MS after the true reply, when the exchange may already be over.
        twice.duplicates = 1;
        twice.duplicateAfterMs = LATE_BY_MS;
        SimFaults instead;
        // Only foreign copies arrive, so the exchange has nothing it may accept.
        instead.silent = true;
        instead.strangers = bothStrangers;
        // The true reply is not silenced and still follows the foreign copies, so the exchange
        // succeeds if it passes over them.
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
                 // The flood outlasts the try, so foreign datagrams are still coming when its wait
                 // should end. An exchange that starts its wait afresh for each of them would
                 // overrun its budget.
                 flood.floodForMs = tryMs + LATE_BY_MS;
                 arrangeFrom(sim, port, from, SimFaultWindow::FOREVER, flood);
             },
             KindExpectation::FAILS, true},
        };
    }();
    return all;
}

void changeOn(SimulatedKTabReceiver& sim, void (*change)(KTabState&)) {
    sim.updateTables(change);
}

void runFaultCase(const ExchangeUnderTest& exchange, const Fault& f, SimulatedReceiver& sim, Receiver& model,
                  const CaseNetwork& where, const std::function<void()>& changeReceiver, const KindShape& shape,
                  const std::vector<ReceiverParameter>& skipped) {
    // Taken before the receiver changes. The model must still show these old values afterwards, so
    // a new value that got in through a faulty answer is caught.
    const std::vector<std::string> before = currentValues(model, skipped);
    const long open = where.openCount();
    changeReceiver();
    // The record of requests keeps growing, so only the difference belongs to this exchange.
    const size_t requestsBefore = sim.received(exchange.port).size();
    arrangeFrom(sim, exchange.port, shape.faultsFrom, SimFaultWindow::FOREVER, f.faults);
    const Outcome outcome = timed(exchange.run);

    // Some exchanges, the walks, return true even when nothing usable came. Their shape has
    // reportsFailure false, and true is then the expected result.
    EXPECT_EQ(!shape.reportsFailure, outcome.succeeded);
    where.expectUnansweredCost(outcome, exchange.unanswered, f.faults.silent, f.name);
    // A walk takes any datagram for an answer: only silence makes it ask again.
    if (shape.reportsFailure || f.faults.silent) {
        EXPECT_EQ(static_cast<size_t>(exchange.unanswered.requests),
                  sim.received(exchange.port).size() - requestsBefore)
            << "requests to the receiver's port";
    }
    EXPECT_EQ(before, currentValues(model, skipped));
    // The failed exchange must have closed whatever sockets it opened.
    EXPECT_EQ(open, where.openCount());
}

void runKindCase(const ExchangeUnderTest& exchange, const FaultKind& kind, SimulatedReceiver& sim, Receiver& model,
                 const CaseNetwork& where, const std::function<void()>& changeReceiver,
                 std::vector<ReceiverParameter> skipped, const KindShape& shape) {
    // Rebuilt lists do not keep their old values when an answer is missing, so they are left out
    // of the snapshot and compared through listHead() instead.
    skipped.insert(skipped.end(), shape.rebuilt.begin(), shape.rebuilt.end());
    // The shape's own length goes first if it has one; otherwise the kind of reply decides. Late
    // and Flood are timed from it, so a value shorter than the real try would let the late reply
    // arrive in time.
    const int tryMs = shape.tryMs > 0 ? shape.tryMs : exchange.exactReply ? POLL_TRY_MS : CONFIG_TRY_MS;
    kind.arrange(sim, exchange.port, tryMs, shape.faultsFrom);
    const std::vector<std::string> before = currentValues(model, skipped);
    const long open = where.openCount();
    if (changeReceiver) {
        changeReceiver();
    }
    // One run of the exchange with its checks. The number only labels messages, while answered
    // says whether a true reply is expected, and so which limits apply: within the budget, or its
    // full cost and its exact number of requests.
    auto round = [&](int number, bool answered) {
        const std::string name = "round " + std::to_string(number);
        const size_t requestsBefore = sim.received(exchange.port).size();
        const Outcome outcome = timed(exchange.run);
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
        // The rebuilt lists must show what the shape expects without an answer, whatever they held
        // before.
        EXPECT_EQ(shape.unansweredRebuilt, listHead(model, shape.rebuilt)) << "round " << number;
    };

    // A late reply can help only an exchange that waits again after its first try. Late with
    // singleWait therefore counts as unanswered, while Late with several waits and Duplicated
    // count as answered.
    const bool answered = kind.expectation != KindExpectation::FAILS && !(kind.late && shape.singleWait);
    round(0, answered);
    if (!answered) {
        leftAsBefore(before, 0);
    }
    // Does not depend on round 0 having succeeded. After a single wait that failed, the late reply
    // is still on its way, and the next round could take it for its own.
    const bool nextRound = kind.expectation == KindExpectation::SUCCEEDS_THEN_NEXT_FAILS;
    // A walk, and what is rebuilt from answers, are held to the values they show.
    const bool heldToValues = answered && (!shape.reportsFailure || !shape.rebuilt.empty());
    std::vector<std::string> acknowledged;
    std::vector<std::string> acknowledgedRebuilt;
    if (nextRound || heldToValues) {
        // As the last status packet decodes: a re-contact that finds no status decodes it again,
        // and it may be older than what round 0 acknowledged.
        model.updateStatus();
        // Taken after round 0, so the silent round is held to what that round left behind and not
        // to the values from before the change.
        acknowledged = currentValues(model, skipped);
        acknowledgedRebuilt = listHead(model, shape.rebuilt);
    }
    if (nextRound) {
        SimFaults silent;
        silent.silent = true;
        // Windows add up, so the old faults go first; otherwise the receiver might still send
        // delayed or doubled replies in a round meant to be silent.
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
        // Asks again with no faults at all. If a foreign or stale datagram had shaped round 0's
        // values, this true answer would differ from them.
        round(2, true);
        EXPECT_EQ(acknowledged, currentValues(model, skipped)) << "round 0 showed what was not its answer";
        EXPECT_EQ(acknowledgedRebuilt, listHead(model, shape.rebuilt)) << "round 0 showed what was not its answer";
    }
    if (kind.fromStrangers) {
        // Without this check the case would also pass when no foreign datagram was ever sent. The
        // receiver's error is printed to tell why.
        EXPECT_FALSE(sim.strangersSent().empty()) << sim.error();
    }
    // Covers all the rounds together, so a socket left open by any one of them shows here.
    EXPECT_EQ(open, where.openCount());
}

}  // namespace faultmatrix
