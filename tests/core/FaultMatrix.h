#ifndef TESTS_CORE_FAULTMATRIX_H
#define TESTS_CORE_FAULTMATRIX_H

// What every family's fault matrix shares: the faults a receiver answers an exchange with, the
// time an exchange may take, and the two things it must leave as they were (every current
// value, and the process's descriptors).

#include <dirent.h>

#include <string>
#include <vector>

#include "Receiver.h"
#include "SimulatedReceiver.h"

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

// Every current value but the clock's, as text, list entries included.
inline std::vector<std::string> currentValues(Receiver& receiver) {
    std::vector<std::string> values;
    for (int p = ALL_PARAMETERS + 1; p < MAX_RECEIVER_PARAM; ++p) {
        const ReceiverParameter parameter = static_cast<ReceiverParameter>(p);
        if (parameter == STATUS_TIMESTAMP) {
            continue;
        }
        values.push_back(receiver.getParameter(parameter, CURRENT).getM_value());
        for (int i = 0; i < 64; ++i) {
            values.push_back(receiver.getIndexedParameter(parameter, i, CURRENT).getM_value());
        }
    }
    return values;
}

}  // namespace faultmatrix

#endif
