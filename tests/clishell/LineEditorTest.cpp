#include <gtest/gtest.h>

#include <ostream>

#include "ShellProcess.h"
#include "TestTree.h"
#include "support/CaseNames.h"

namespace {

const std::string P = PROMPT;
const std::string UP = "\x1b[A";
const std::string DOWN = "\x1b[B";
const std::string RIGHT = "\x1b[C";
const std::string LEFT = "\x1b[D";
const std::string RUB_OUT = "\b \b";
// What runShell adds for the test tree's report of a line refused as too long.
const std::string OVERLONG = "\n[standard error: overlong(4095)\n]";

std::string times(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i) {
        all += text;
    }
    return all;
}

// Keys typed at the prompt and everything the shell printed until the end of input.
struct Typing {
    const char* name;
    std::string keys;
    std::string printed;
};

void PrintTo(const Typing& c, std::ostream* os) {
    *os << c.name;
}

class LineEditing : public ::testing::TestWithParam<Typing> {};

TEST_P(LineEditing, EchoesExactly)
{
    EXPECT_EQ(runShell(registerTestTree, GetParam().keys), GetParam().printed);
}

const Typing TYPINGS[] = {
    {"EnterRunsTheLine", "echo a b\n", P + "echo a b\r\necho(a,b)\r\n" + P},
    {"EmptyLineRunsNothing", "\n", P + "\r\n" + P},
    {"InsertInsideRedrawsTheRest", "sho" + LEFT + LEFT + RIGHT + "x\n",
     P + "sho\b\bhxo\b\r\nInvalid command \"shxo\"\r\n" + P},
    {"BellOnBackspaceAtStartTabAtEndAndCtrlC", "\x08\t\x03" "xy" + LEFT + "\t\x7f\n",
     P + "\a\a\axy\b\by \b\b\r\nInvalid command \"y\"\r\n" + P},
    {"BackspaceAtTheEnd", "echo ab\x7f\n", P + "echo ab" + RUB_OUT + "\r\necho(a)\r\n" + P},
    {"BackspaceInside", "echo abc" + LEFT + "\x08\n",
     P + "echo abc\b\bc \b\b\r\necho(ac)\r\n" + P},
    {"CtrlWDeletesBlanksThenAWord", "echo foo  \x17" "bar\n",
     P + "echo foo  " + times(RUB_OUT, 5) + "bar\r\necho(bar)\r\n" + P},
    {"CtrlUErasesTheLine", "abc" + LEFT + "\x15" "echo z\n",
     P + "abc\b \b\b\b   \b\b\becho z\r\necho(z)\r\n" + P},
    {"CtrlKCutsAtTheCursor", "echo abcd" + LEFT + LEFT + "\x0b\n",
     P + "echo abcd\b\b  \b\b\r\necho(ab)\r\n" + P},
    {"CtrlAAndCtrlE", "cho a\x01" "e\x05" " b\n",
     P + "cho a\rT> echo a\b\b\b\b\bcho a b\r\necho(a,b)\r\n" + P},
    {"CtrlBAndCtrlF", "echo ac\x02" "b\x06" "\n", P + "echo ac\bbc\bc\r\necho(abc)\r\n" + P},
    {"CursorStopsAtBothEnds", "ab" + RIGHT + LEFT + LEFT + LEFT + "\x02" "x\n",
     P + "ab\b\bxab\b\b\r\nInvalid command \"xab\"\r\n" + P},
    {"CtrlLRedraws", "echo ab" + LEFT + "\x0c\n",
     P + "echo ab\b" + P + "echo ab\b\r\necho(ab)\r\n" + P},
    {"CtrlDIgnoredOnALine", "echo a\x04\n", P + "echo a\r\necho(a)\r\n" + P},
    {"CtrlDOnAnEmptyLineQuits", "\x04" "echo never\n", P + "quit\r\n"},
    {"QuitInAnyCaseEnds", "QUIT\necho never\n", P + "QUIT\r\n"},
    {"CommandAskingToQuitEnds", "bye\necho never\n", P + "bye\r\n"},
    {"UnfinishedLineAtEndOfInputIsNotRun", "echo x", P + "echo x"},
    {"EscapeDropsUnknownSequences", "\x1bxecho\x1b[Z a\n", P + "echo a\r\necho(a)\r\n" + P},
    {"CarriageReturnIsInserted", "echo a\rb\n", P + "echo a\rb\r\necho(a,b)\r\n" + P},
    {"NulIsIgnored", std::string("ec\0ho\n", 6), P + "echo\r\necho()\r\n" + P},
    {"HighBytesAreInserted", "echo \xc3\xa9\n", P + "echo \xc3\xa9\r\necho(\xc3\xa9)\r\n" + P},
    {"QuestionMarkRunsHelpAndOffersTheLineAgain", "echo a ?b\n",
     P + "echo a ?\r\necho(a,?)\r\n" + P + "echo a b\r\necho(a,b)\r\n" + P},
    {"QuestionMarkInsideIsJustACharacter", "echo ab" + LEFT + "?\n",
     P + "echo ab\b?b\b\r\necho(a?b)\r\n" + P},
    // A line that lost a character is not run; from a pipe (a script) nothing after it is.
    {"FullLineRefusesAtTheEndAndIsNotRun", "echo " + std::string(4090, 'a') + "b\necho next\n",
     P + "echo " + std::string(4090, 'a') + "\a\r\n" + P + OVERLONG},
    {"FullLineRefusesInsideAndIsNotRun", "echo " + std::string(4090, 'a') + LEFT + "b\necho next\n",
     P + "echo " + std::string(4090, 'a') + "\b\a\r\n" + P + OVERLONG},
    {"ALineThatLostCharactersIsRefusedAlsoWhenShortenedAfter",
     "echo " + std::string(4090, 'a') + "bc" + times("\x7f", 4000) + "\n",
     P + "echo " + std::string(4090, 'a') + "\a\a" + times(RUB_OUT, 4000) + "\r\n" + P + OVERLONG},
    {"ALineEmptiedAfterALossIsTypedAfresh", "echo " + std::string(4090, 'a') + "b\x15" "echo z\n",
     P + "echo " + std::string(4090, 'a') + "\a" + times("\b", 4095) + std::string(4095, ' ') +
         times("\b", 4095) + "echo z\r\necho(z)\r\n" + P},
    // One place left: the insert takes it and drops nothing.
    {"InsertIntoANearlyFullLineKeepsEverything", "echo " + std::string(4089, 'a') + LEFT + "b\n",
     P + "echo " + std::string(4089, 'a') + "\bba\b\r\necho(" + std::string(4088, 'a') +
         "ba)\r\n" + P},
    // A command's question: its answer is edited and echoed as a line is, after its own prompt.
    {"AnAnswerIsEditedAsALine", "readanswer\nab\x7f" "c" + LEFT + "\x0c\n",
     P + "readanswer\r\nAnswer: ab" + RUB_OUT + "c\b\r\nAnswer: ac\b\r\nanswer(entered:ac)\r\n" + P},
    {"CtrlAShowsTheAnswersPrompt", "readanswer\nbc\x01" "a\n",
     P + "readanswer\r\nAnswer: bc\rAnswer: abc\b\b\r\nanswer(entered:abc)\r\n" + P},
    {"AQuestionMarkIsPartOfTheAnswer", "readanswer\n1?\n",
     P + "readanswer\r\nAnswer: 1?\r\nanswer(entered:1?)\r\n" + P},
    {"CtrlDOnAnEmptyAnswerEndsTheInput", "readanswer\n\x04" "echo never\n",
     P + "readanswer\r\nAnswer: \r\nanswer(ended:)\r\n" + P},
    {"CtrlDInsideAnAnswerIsIgnored", "readanswer\na\x04\n",
     P + "readanswer\r\nAnswer: a\r\nanswer(entered:a)\r\n" + P},
    {"AnAnswerWithoutALineEndIsNotTaken", "readanswer\n12", P + "readanswer\r\nAnswer: 12answer(ended:)\r\n" + P},
    {"AnAnswerLongerThanALineIsRefused", "readanswer\n" + std::string(4096, '1') + "\necho next\n",
     P + "readanswer\r\nAnswer: " + std::string(4095, '1') + "\a\r\nanswer(refused:)\r\n" + P + OVERLONG},
    {"TheIdleAlarmIsArmedWhileALineRuns", "timer\n", P + "timer\r\ntimer(600)\r\n" + P},
};

INSTANTIATE_TEST_SUITE_P(Keys, LineEditing, ::testing::ValuesIn(TYPINGS), caseNameField);

void registerWithBanner(cli_def* cli)
{
    registerTestTree(cli);
    cli_set_banner(cli, "Test Utility");
}

TEST(ShellLoop, PrintsTheBannerOnceFirst)
{
    EXPECT_EQ(runShell(registerWithBanner, "echo\n"),
              "Test Utility\r\n" + P + "echo\r\necho()\r\n" + P);
}

TEST(ShellLoop, ProgramOutputGoesThroughTheFilters)
{
    const struct {
        const char* line;
        std::string printed;
    } cases[] = {
        {"printf hi | count", "1\r\n"},
        {"printf hi | include hi", "said hi\n"},
        {"printf hi | exclude hi", ""},
        {"printf hi", "said hi\n"},
        // The engine's own filtered print meets the filters once.
        {"lines | include eta | count", "2\r\n"},
        // 60000 lines fill a pipe many times over; the unfinished last one is filtered too.
        {"flood 60000 | include row 5999", "row 5999\nrow 59990\nrow 59991\nrow 59992\nrow 59993\nrow 59994\n"
                                          "row 59995\nrow 59996\nrow 59997\nrow 59998\nrow 59999\n"},
        {"flood 60000 | count", "60001\r\n"},
        {"flood 3 | begin row 3", "row 3\nend"},
        {"flood 2", "row 1\nrow 2\nend"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runShell(registerFloodTree, std::string(c.line) + "\n"),
                  P + c.line + "\r\n" + c.printed + P)
            << c.line;
    }
}

TEST(ShellLoop, HelpPausesAfterEighteenEntriesUntilAKey)
{
    // The key read by the pause ("X") is not typed into the next line.
    const std::string expected = P + "help\r\n\r\nCommands available:\r\n" + TEST_TREE_LISTING +
                                 "  zmore                     More.\r\n"
                                 "-- More --\r\n"
                                 "  zlast                     Last.\r\n" +
                                 TEST_TREE_NOTES_SHOWN + P + "echo z\r\necho(z)\r\n" + P;
    EXPECT_EQ(runShell(registerPagedTree, "help\nXecho z\n"), expected);
}

}  // namespace
