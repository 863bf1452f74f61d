// The fixed tries and waits that receivers and users count on, each held to its one value.
// The budgets of the other tests are derived from these constants and so move with them; this
// table does not, so a changed constant fails here, under its own name.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "Cmdline.h"
#include "DatagramExchange.h"
#include "LinkTimeout.h"
#include "LoginCommands.h"
#include "NetworkCalls.h"
#include "Receiver.h"
#include "cli_idle_timer.h"
#include "codeDownload.h"
#include "discovery/ReceiverSearch.h"
#include "k83/K83Base.h"
#include "k83/K83BusyGuard.h"
#include "sockets.h"
#include "support/CaseNames.h"

namespace {

// Counts as counts; times in microseconds, the clock's unit.
const long long MS = NetworkCalls::MICROS_PER_MILLI;
const long long S = NetworkCalls::MICROS_PER_SECOND;

struct Fixed {
    const char* name;
    long long value;  // the constant, in the table's unit
    long long fixed;  // what it must be
};

void PrintTo(const Fixed& f, std::ostream* os) {
    *os << f.name;
}

const std::vector<Fixed> TRIES_AND_WAITS = {
    {"ExchangeTries", DatagramExchange::TRIES, 4},
    {"ExchangeTryWait", DatagramExchange::TRY_WAIT_MICROS, 1 * S},
    {"StatusPollAndRecontactWait", DatagramExchange::STATUS_POLL_TIMEOUT_MS * MS, 2000 * MS},
    {"BroadcastStatusWaitSeconds", BROADCAST_STATUS_WAIT_SECONDS, 1},
    {"LinkWait", LINK_TIMEOUT_MS * MS, 4000 * MS},
    {"OneShotLoginDefaultTimeout", DEFAULT_LOGIN_TIMEOUT_MS * MS, 1000 * MS},
    {"OneShotLoginProbeWait", loginProbeTimeoutMs(DEFAULT_LOGIN_TIMEOUT_MS) * MS, 500 * MS},
    {"ShellLoginTimeout", SHELL_LOGIN_TIMEOUT_MS * MS, 4000 * MS},
    {"ShellLoginProbeWait", loginProbeTimeoutMs(SHELL_LOGIN_TIMEOUT_MS) * MS, 2000 * MS},
    {"SearchPassWait", ReceiverSearch::PASS_WAIT_MS * MS, 5000 * MS},
    {"SearchAdditionWindow", ReceiverSearch::ADDITION_WINDOW_MS * MS, 3000 * MS},
    {"DownloadHandshakeTries", HANDSHAKE_TRIES, 6},
    {"DownloadRequestWait", REQUEST_TIMEOUT_S * S, 1 * S},
    {"DownloadSectionWait", SECTION_TIMEOUT_S * S, 10 * S},
    {"DownloadStartPause", START_PAUSE_MICROS, 10 * S},
    {"DownloadRestartStatusTries", RESTART_STATUS_TRIES, 6},
    {"DownloadForeignDatagramsSkipped", FOREIGN_DATAGRAM_LIMIT, 100},
    {"K83BusyGuardPause", K83BusyGuard::PAUSE_MICROS, 10 * S},
    {"K83GuideWalkBudget", K83Base::WALK_BUDGET_MICROS, 5 * S},
    {"K83LinkCheckTries", K83Base::LINK_CHECK_TRIES, 1},
    {"ShellIdleAlarm", IDLE_SECONDS * S, 600 * S},
};

class FixedTriesAndWaits : public ::testing::TestWithParam<Fixed> {};

TEST_P(FixedTriesAndWaits, HoldTheirValue) {
    EXPECT_EQ(GetParam().value, GetParam().fixed);
}

INSTANTIATE_TEST_SUITE_P(Table, FixedTriesAndWaits, ::testing::ValuesIn(TRIES_AND_WAITS), caseNameField);

}  // namespace
