/*
 * Tests the shell's command history from two sides: which lines are kept, and what the up and down
 * keys put on the prompt line. One test fills the store directly through the in-process fixture.
 * The others type keys into a whole shell and compare the bytes it prints, building the expected
 * text from the helpers at the top. A mirror of the store, oldest line first, supplies the
 * expected listing.
 */
#include <gtest/gtest.h>

#include <deque>
#include <ostream>

#include "InProcessShell.h"
#include "ShellProcess.h"
#include "support/CaseNames.h"

namespace {

const std::string P = PROMPT;
const std::string UP = "\x1b[A";
const std::string DOWN = "\x1b[B";

// What erasing a displayed line of n characters (cursor at its end) prints.
std::string erased(size_t n)
{
    // The blanks move the cursor n columns on again, so a second run of backspaces must bring it
    // back.
    return std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b');
}

std::string times(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i) {
        all += text;
    }
    return all;
}

std::string typed(const std::string& line, const std::string& printed)
{
    return line + "\r\n" + printed + "\r\n" + P;
}

std::string listing(const std::deque<std::string>& lines)
{
    std::string text = "\r\nCommand history:\r\n";
    char number[32];
    for (size_t slot = 0; slot < lines.size(); ++slot) {
        // Slots count from 0 in a field of three, so the oldest line "echo 1" is listed as "  0.
        // echo 1".
        snprintf(number, sizeof number, "%3zu. ", slot);
        text += number + lines[slot] + "\r\n";
    }
    return text;
}

using HistoryStore = InProcessShell;

TEST_F(HistoryStore, KeepsTheNewest256LinesOldestFirst)
{
    std::deque<std::string> expected;
    for (int i = 1; i <= 257; ++i) {
        const std::string line = "echo " + std::to_string(i % 200);
        cli_add_history(cli, line.c_str());
        expected.push_back(line);
    }
    expected.pop_front();
    ASSERT_EQ(cli->history.size(), 256u);
    EXPECT_EQ(cli->history, expected);
    EXPECT_EQ(run("history"), listing(expected));
}

TEST(HistoryLines, StoredUnlessHistoryHelpOrSecret)
{
    // The literal is split after \x15 because the "ec" of "echo" would otherwise be read as more
    // hex digits. Ctrl-U is needed there to clear the "echo " that help offers again.
    const std::string keys =
        "echo 1\nHISTORY\necho ?\x15" "echo 2\nset password secret\nset password\nhistory\n";
    const std::string out = runShell(registerTestTree, keys);
    const std::string tail = "history\r\n" +
                             listing({"echo 1", "echo 2", "set password"}) + P;
    // A shorter output would make the subtraction below wrap around and substr throw.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

struct Browsing {
    const char* name;
    std::string keys;     // typed after "echo 1", "echo 2" and "echo 3" have run
    std::string printed;  // what follows their output
};

void PrintTo(const Browsing& c, std::ostream* os) {
    *os << c.name;
}

class HistoryBrowsing : public ::testing::TestWithParam<Browsing> {};

TEST_P(HistoryBrowsing, ShowsTheExpectedLine)
{
    const std::string before = "echo 1\necho 2\necho 3\n";
    const std::string beforePrinted = P + typed("echo 1", "echo(1)") + typed("echo 2", "echo(2)") +
                                      typed("echo 3", "echo(3)");
    EXPECT_EQ(runShell(registerTestTree, before + GetParam().keys),
              beforePrinted + GetParam().printed);
}

// The three lines run before sit in slots 0 to 2, and a fresh line browses as if from slot 0: Up
// wraps to slot 2, "echo 3", while Down goes to slot 1, "echo 2". \x0e and \x10 act as Down and
// Up.
const Browsing BROWSINGS[] = {
    {"UpShowsTheNewestThenOlder", UP + UP + "\n",
     "echo 3" + erased(6) + "echo 2" + "\r\necho(2)\r\n" + P},
    {"DownOnAFreshLineShowsTheSecond", DOWN + "\n", "echo 2\r\necho(2)\r\n" + P},
    {"DownPastTheNewestWrapsToTheOldest", UP + DOWN + "\x0e\n",
     "echo 3" + erased(6) + "echo 1" + erased(6) + "echo 2\r\necho(2)\r\n" + P},
    {"UpPastTheOldestWrapsToTheNewest", UP + UP + UP + "\x10\n",
     "echo 3" + erased(6) + "echo 2" + erased(6) + "echo 1" + erased(6) +
         "echo 3\r\necho(3)\r\n" + P},
    {"EachLineStartsAfresh", UP + UP + "\n" + UP + "\n",
     "echo 3" + erased(6) + "echo 2\r\necho(2)\r\n" + P + "echo 2\r\necho(2)\r\n" + P},
    {"BrowsingReplacesWhatWasTyped", "ech" + DOWN + "\n",
     "ech" + erased(3) + "echo 2\r\necho(2)\r\n" + P},
};

INSTANTIATE_TEST_SUITE_P(Keys, HistoryBrowsing, ::testing::ValuesIn(BROWSINGS), caseNameField);

TEST(HistoryBounds, EmptyHistoryIgnoresUpAndDownInAnyOrder)
{
    const std::string keys = UP + UP + UP + DOWN + DOWN + DOWN + DOWN + UP + "echo x\n";
    EXPECT_EQ(runShell(registerTestTree, keys), P + "echo x\r\necho(x)\r\n" + P);
}

TEST(HistoryBounds, BrowsingBeyond256LinesStaysInsideTheSlots)
{
    std::string keys;
    std::deque<std::string> stored;
    for (int i = 1; i <= 300; ++i) {
        keys += "echo " + std::to_string(i) + "\n";
        stored.push_back("echo " + std::to_string(i));
    }
    // Leaves "echo 45" in slot 0 and "echo 300" in slot 255.
    stored.erase(stored.begin(), stored.end() - MAX_HISTORY);
    // 257 times back wraps once to the newest; 300 times forward passes the newest and
    // comes round to slot 300 - 256 = 44. Each line run is stored again.
    keys += times(UP, 257) + "\n" + times(DOWN, 300) + "\n" + "history\n";
    const std::string newest = stored.back();
    stored.pop_front();
    stored.push_back(newest);
    // Read before the next pop, since browsing happens before the line found is stored. Slot 0 now
    // holds "echo 46", so slot 44 holds "echo 90".
    const std::string slot44 = stored[44];
    stored.pop_front();
    stored.push_back(slot44);

    const std::string out = runShell(registerTestTree, keys);
    const std::string list = "history\r\n" + listing(stored) + P;
    ASSERT_GE(out.size(), list.size());
    EXPECT_EQ(out.substr(out.size() - list.size()), list);
}

}  // namespace
