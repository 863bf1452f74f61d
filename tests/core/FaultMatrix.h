#ifndef TESTS_CORE_FAULTMATRIX_H
#define TESTS_CORE_FAULTMATRIX_H

// What every family's fault matrix shares: the faults a receiver answers an exchange with, the
// time an exchange may take, and the two things it must leave as they were (every current
// value, and the process's descriptors).

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Receiver.h"
#include "ReceiverSecrets.h"
#include "SimulatedReceiver.h"
#include "core/SecretsEnvironment.h"
#include "discovery/ReceiverFactory.h"

namespace faultmatrix {

// Four tries of a second each, with room for a loaded machine; a re-contact adds its own.
const double EXCHANGE_BOUND_MS = 12000;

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
inline std::vector<std::string> currentValues(Receiver& receiver,
                                              std::initializer_list<ReceiverParameter> skipped = {}) {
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

// An acknowledged network change whose receiver is not found again: the write's tries, then
// three rounds of four 2-second status polls (the check at the old address, the reopened
// link's first status, the check at the new one).
const double RECONTACT_BOUND_MS = EXCHANGE_BOUND_MS + 3 * 4 * 2000;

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

template <class Exchange>
std::string exchangeCaseName(const ::testing::TestParamInfo<ExchangeCase<Exchange>>& info) {
    return std::string(info.param.exchange->name) + "_" + info.param.fault->name;
}

// What an exchange answered and how long it took.
struct Outcome {
    bool succeeded;
    double tookMs;
};

inline Outcome timed(const std::function<bool()>& exchange) {
    const auto start = std::chrono::steady_clock::now();
    const bool succeeded = exchange();
    return {succeeded, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()};
}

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

// A family's matrix: the receiver settings of the test's own environment and the object under
// test, unlinked at the end (its end wipes the credentials it filled).
template <class Exchange>
class ExchangeMatrixNet : public ::testing::TestWithParam<ExchangeCase<Exchange>> {
protected:
    void TearDown() override {
        if (model) {
            model->disconnect();
        }
    }

    SecretsEnvironment secrets;
    std::unique_ptr<Receiver> model;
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
// whether only the exact reply counts, how long it may take, and what has changed on the
// receiver (of state type State) that only its reply would carry.
template <class State>
struct FamilyExchange {
    const char* name;
    uint16_t port;
    std::function<bool(Receiver&)> run;
    bool exactReply;
    double boundMs;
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

}  // namespace faultmatrix

#endif
