#ifndef TABLECHANGELOCK_H
#define TABLECHANGELOCK_H

// A table change reads the receiver's whole table, changes its copy and writes all of it back,
// and the receivers keep no lock: of two runs changing one receiver at once, the later write
// would undo the earlier. This lock serialises the changes of one user's runs on one host: an
// advisory flock on a file per receiver address and network namespace (the same address in
// another namespace is another host), in a folder only the user can reach, held for one
// command from its first exchange to its last. The kernel drops it with a run that ends,
// however it ends; nothing of it goes on the wire.
//
// The folder is $XDG_RUNTIME_DIR when that is the user's own folder open to nobody else, and
// otherwise ${TMPDIR:-/tmp}/tavi-<uid>, made private and refused unless it is the user's own
// folder (not a link) open to nobody else.

#include <string>

#include "DatagramExchange.h"
#include "LinkTimeout.h"
#include "NetworkCalls.h"

class TableChangeLock {
public:
    // The most exchanges of one change: a whole read-back and a whole apply of the family with
    // the most steps (the KTab tables: seven and nine).
    static constexpr int MOST_EXCHANGES_OF_A_CHANGE = 16;
    // How long a change waits for another run's: the longest that change takes against a
    // receiver that answers each exchange only at its last try, or not at all: a link check and
    // the link opened again, a status poll, and every exchange of the change.
    static constexpr long long WAIT_MICROS =
        DatagramExchange::TRIES * (2 * LINK_TIMEOUT_MS + DatagramExchange::STATUS_POLL_TIMEOUT_MS) *
            NetworkCalls::MICROS_PER_MILLI +
        MOST_EXCHANGES_OF_A_CHANGE * DatagramExchange::TRIES * DatagramExchange::TRY_WAIT_MICROS;
    // Between two tries of a held lock, on the clock seam.
    static constexpr long long RETRY_PAUSE_MICROS = 100 * NetworkCalls::MICROS_PER_MILLI;

    TableChangeLock() = default;
    ~TableChangeLock();
    TableChangeLock(const TableChangeLock&) = delete;
    TableChangeLock& operator=(const TableChangeLock&) = delete;

    // The lock of the receiver logged in to; false when none is (the preamble's line printed)
    // or when takeFor fails.
    bool take();
    // The lock of the receiver at a dotted address, waiting up to WAIT_MICROS while another
    // run holds it. False, with a "tavi: ..." line on standard error, when the folder is not
    // safe, the file cannot be opened or the wait ends first: the change must then send nothing.
    bool takeFor(const std::string& address);

    // The lock file's name within the folder.
    static std::string fileName(const std::string& address);

private:
    int m_fd = -1;
};

#endif
