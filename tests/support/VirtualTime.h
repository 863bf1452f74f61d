#ifndef TESTS_SUPPORT_VIRTUALTIME_H
#define TESTS_SUPPORT_VIRTUALTIME_H

// What a run costs on the scripted network's virtual clock, in microseconds, derived from the
// library's and the program's own waits, so that a test pins the exact time without restating
// a rule.

#include "Cmdline.h"
#include "DatagramExchange.h"
#include "LinkTimeout.h"
#include "LoginCommands.h"
#include "NetworkCalls.h"
#include "codeDownload.h"
#include "discovery/ReceiverSearch.h"
#include "k83/K83Base.h"
#include "support/LocalReceivers.h"

namespace virtualtime {

const long long MILLI = NetworkCalls::MICROS_PER_MILLI;
const long long SECOND = NetworkCalls::MICROS_PER_SECOND;

// One try of an exchange nobody answers.
const long long EXCHANGE_TRY = DatagramExchange::TRY_WAIT_MICROS;
// An exchange nobody answers (a refused KTab login too): every try waits its whole time.
const long long UNANSWERED_EXCHANGE = DatagramExchange::TRIES * EXCHANGE_TRY;
// A status poll nobody answers: every try of the poll's longer wait.
const long long UNANSWERED_POLL = DatagramExchange::TRIES * DatagramExchange::STATUS_POLL_TIMEOUT_MS * MILLI;
// A link check nobody answers: every try of the program's link wait.
const long long UNANSWERED_LINK_CHECK = DatagramExchange::TRIES * LINK_TIMEOUT_MS * MILLI;
// The one-shot login's probe of the KTab status port, which a K83 does not answer.
const long long KTAB_PROBE = loginProbeTimeoutMs(DEFAULT_LOGIN_TIMEOUT_MS) * MILLI;
// A K83 one-shot run whose one exchange goes unanswered: the probe, then the exchange's tries.
const long long K83_PROBE_THEN_EXCHANGE = KTAB_PROBE + UNANSWERED_EXCHANGE;
// A K83 one-shot run whose status poll goes unanswered (a refused login too): the probe, then the poll's tries.
const long long K83_PROBE_THEN_POLL = KTAB_PROBE + UNANSWERED_POLL;

// A download's wait for the reply to its request or to a handshake.
const long long DOWNLOAD_REQUEST_WAIT = REQUEST_TIMEOUT_S * SECOND;
// A download's wait for the reply to a section or to the start.
const long long DOWNLOAD_SECTION_WAIT = SECTION_TIMEOUT_S * SECOND;
// A download whose handshakes nobody answers: every handshake's wait.
const long long UNANSWERED_HANDSHAKES = HANDSHAKE_TRIES * DOWNLOAD_REQUEST_WAIT;
// A download answered at once: its pause before the start is its only wait.
const long long DOWNLOAD_START_PAUSE = START_PAUSE_MICROS;

// A K83 SDT walk given only sections out of turn: asked again a pause apart, it ends at the
// first ask past its budget.
const long long K83_WALK_OUT_OF_TURN =
    (K83Base::WALK_BUDGET_MICROS / K83Base::SECTION_RETRY_PAUSE_MICROS + 1) * K83Base::SECTION_RETRY_PAUSE_MICROS;

// A local search's pass that brings nothing, and the window an addition opens.
const long long SEARCH_PASS = ReceiverSearch::PASS_WAIT_MS * MILLI;
const long long SEARCH_WINDOW = ReceiverSearch::ADDITION_WINDOW_MS * MILLI;
// The first status broadcast at or after micros: each receiver of LocalReceivers broadcasts at
// the run's start and then every interval, and every reply comes at once.
constexpr long long firstBroadcastFrom(long long micros) {
    const long long every = LocalReceivers::STATUS_INTERVAL_MS * MILLI;
    return (micros + every - 1) / every * every;
}
// -list with nobody answering: a pass of nothing in each phase.
const long long LIST_OF_NOBODY = 2 * SEARCH_PASS;
// -list that can open no status port: its discovery phase alone.
const long long LIST_DISCOVERY_PHASE_ONLY = SEARCH_PASS;
// -list that hears a receiver by its status: the first packet after the discovery phase adds
// it, and the first packet a window later ends the search.
const long long LIST_HEARD_BY_STATUS = firstBroadcastFrom(firstBroadcastFrom(SEARCH_PASS) + SEARCH_WINDOW);
// -list without a discovery phase: the packet of the start adds the receiver, and the first a
// window later ends the search.
const long long LIST_STATUS_PHASE_ALONE = firstBroadcastFrom(SEARCH_WINDOW);

}  // namespace virtualtime

#endif
