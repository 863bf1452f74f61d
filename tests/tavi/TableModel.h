#ifndef TESTS_TAVI_TABLEMODEL_H
#define TESTS_TAVI_TABLEMODEL_H

// A recording receiver with the PID, destination, PAT and CA lists, for the table commands.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tavi/RecordingReceiverFixture.h"

const uint16_t W_INDEXED_NUMBER = 0x4417;
const uint16_t W_INDEXED_FLAG = 0x4487;
const uint16_t W_INDEXED_TEXT = 0x440F;
const uint16_t W_INDEXED_STATUS = 0x0413;
const uint16_t W_SIZE = 0x1013;
const uint16_t W_TEXT_STATUS = 0x200B;

const char NOT_LOGGED_IN[] = "\nError: Not logged in to any device.  Use LOGIN command.\n";
const char NOT_RESPONDING[] = "\nDevice is not responding.\n";
const char NOT_AVAILABLE[] = "\nCommand not available for this receiver model.\n";

// Four PID entries, two destinations, two PAT and two CA entries: small enough to fill.
inline Words tableModelWords() {
    return {
        {SIZE_PID_LIST, W_SIZE},
        {SIZE_DESTINATION_LIST, W_SIZE},
        {SIZE_MINI_PAT_LIST, W_SIZE},
        {SIZE_CA_PROGRAM_LIST, W_SIZE},
        {PID, W_INDEXED_NUMBER},
        {RAW_FORWARD_FLAG, W_INDEXED_FLAG},
        {DESTINATION_MASK, W_INDEXED_NUMBER},
        {PID_DESTINATION_IP, W_INDEXED_TEXT},
        {PID_DESTINATION_PORT, W_INDEXED_NUMBER},
        {PROGRAM_NUMBER, W_INDEXED_NUMBER},
        {PMT_PID, W_INDEXED_NUMBER},
        {CA_PROGRAM_NUMBER, W_INDEXED_NUMBER},
        {CA_PROGRAM_STATUS, W_INDEXED_STATUS},
        {PID_COUNT, W_SHORT_STATUS},
        {CAM_STATUS, W_TEXT_STATUS},
        {CAM_WATCHDOG_INTERVAL, W_SHORT_SETTING},
    };
}

inline void freeLists(RecordingReceiver& r) {
    r.setCurrent(SIZE_PID_LIST, "4");
    r.setCurrent(SIZE_DESTINATION_LIST, "2");
    r.setCurrent(SIZE_MINI_PAT_LIST, "2");
    r.setCurrent(SIZE_CA_PROGRAM_LIST, "2");
    r.setList(PID, {"8191", "8191", "8191", "8191"});
    r.setList(RAW_FORWARD_FLAG, {"1", "1", "1", "1"});
    r.setList(DESTINATION_MASK, {"0", "0", "0", "0"});
    r.setList(PID_DESTINATION_IP, {"0.0.0.0", "0.0.0.0"});
    r.setList(PID_DESTINATION_PORT, {"0", "0"});
    r.setList(PROGRAM_NUMBER, {"0", "0"});
    r.setList(PMT_PID, {"0", "0"});
    r.setList(CA_PROGRAM_NUMBER, {"0", "0"});
    r.setList(CA_PROGRAM_STATUS, {"", ""});
}

// PID entries as PID, raw flag and mask, padded with free ones.
struct Route {
    const char* pid;
    const char* raw;
    const char* mask;
};

inline void routes(RecordingReceiver& r, const std::vector<Route>& used) {
    std::vector<std::string> pids(4, "8191"), raws(4, "1"), masks(4, "0");
    for (size_t i = 0; i < used.size(); ++i) {
        pids[i] = used[i].pid;
        raws[i] = used[i].raw;
        masks[i] = used[i].mask;
    }
    r.setList(PID, pids);
    r.setList(RAW_FORWARD_FLAG, raws);
    r.setList(DESTINATION_MASK, masks);
}

inline void destinations(RecordingReceiver& r, std::vector<std::string> ips, std::vector<std::string> ports) {
    r.setList(PID_DESTINATION_IP, ips);
    r.setList(PID_DESTINATION_PORT, ports);
}

using Command = std::function<int()>;
using Arrange = std::function<void(RecordingReceiver&)>;
using Applies = std::vector<std::vector<std::string>>;

// A command run on the table model after `arrange` changed its lists.
struct TableCase {
    const char* name;
    Arrange arrange;
    Command command;
    std::string output;
    int result;
    Applies applied;
};

inline void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

class TableCaseTest : public RecordingReceiverTest, public ::testing::WithParamInterface<TableCase> {
protected:
    // The case's texts, result and what its applies were asked to send; a failure leaves
    // nothing dirty for a later apply to send.
    void runCase() {
        const TableCase& c = GetParam();
        RecordingReceiver& r = logIn(tableModelWords());
        freeLists(r);
        if (c.arrange) {
            c.arrange(r);
        }
        int result = 1;
        EXPECT_EQ(printed(c.command, result), c.output);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(r.applied, c.applied);
        EXPECT_TRUE(dirtyParameters().empty());
        EXPECT_FALSE(r.listsDirty());
    }
};

#endif
