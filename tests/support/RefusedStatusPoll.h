#ifndef TESTS_SUPPORT_REFUSEDSTATUSPOLL_H
#define TESTS_SUPPORT_REFUSEDSTATUSPOLL_H

// A status poll on the KTab status port whose every reply is refused (of another length or
// receiver), on the scripted network: each try ends at the one datagram it takes, so the poll
// fails after its four requests and no wait.

#include <gtest/gtest.h>

#include "Receiver.h"
#include "SimulatedKTabReceiver.h"
#include "support/FaultMatrix.h"

inline ::testing::AssertionResult pollRefusedAtOnce(Receiver& receiver, SimulatedReceiver& sim) {
    sim.clearDatagrams();
    const faultmatrix::Outcome poll = faultmatrix::timed([&] { return receiver.getStatus(); });
    const size_t polls = sim.received(ktabport::STATUS_POLL).size();
    if (poll.succeeded || poll.tookMs != 0 || polls != static_cast<size_t>(faultmatrix::TRIES)) {
        return ::testing::AssertionFailure() << (poll.succeeded ? "taken" : "refused") << " after " << poll.tookMs
                                             << " ms and " << polls << " polls";
    }
    return ::testing::AssertionSuccess();
}

#endif
