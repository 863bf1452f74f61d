#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "LineEditor.h"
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
    // The carriage return of a CR LF line end is no part of the line; one that is not is refused.
    {"FullLineEndedByCrLfIsRun", "echo " + std::string(4090, 'a') + "\r\necho next\n",
     P + "echo " + std::string(4090, 'a') + "\r\necho(" + std::string(4090, 'a') + ")\r\n" + P +
         "echo next\r\necho(next)\r\n" + P},
    {"CarriageReturnPastAFullLineIsRefusedUnlessTheLineEnds",
     "echo " + std::string(4090, 'a') + "\rb\necho next\n",
     P + "echo " + std::string(4090, 'a') + "\a\a\r\n" + P + OVERLONG},
    // The limit is in bytes: the last of a 3-byte character is one too many.
    {"FullLineCountsBytes", "echo " + std::string(4088, 'a') + "\xe2\x82\xac\necho next\n",
     P + "echo " + std::string(4088, 'a') + "\xe2\x82\a\r\n" + P + OVERLONG},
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

// What a terminal shows on the cursor's line once the bytes are written: a cell per character, a
// backspace a cell back, a carriage return to the first cell, a line end a new line, the bell
// nothing. On a UTF-8 terminal the continuation bytes a leading byte asks for join its cell; a
// character cut short, and a continuation byte that no character asks for, show as U+FFFD.
// Blanks at the end do not show.
std::string screenLine(const std::string& printed, bool utf8)
{
    const std::string REPLACEMENT = "\xef\xbf\xbd";
    std::vector<std::string> cells;
    size_t column = 0;
    size_t awaited = 0;  // continuation bytes the cell before the cursor still asks for
    for (char c : printed) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool continuation = utf8 && (byte & 0xC0) == 0x80;
        if (awaited > 0 && continuation) {
            cells[column - 1] += c;
            --awaited;
            continue;
        }
        if (awaited > 0) {
            cells[column - 1] = REPLACEMENT;
            awaited = 0;
        }
        if (c == '\n') {
            cells.clear();
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\b') {
            column -= column > 0 ? 1 : 0;
        } else if (c != '\a') {
            cells.resize(std::max(cells.size(), column + 1), " ");
            cells[column++] = continuation ? REPLACEMENT : std::string(1, c);
            awaited = !utf8 || byte < 0xC0 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        }
    }
    if (awaited > 0) {
        cells[column - 1] = REPLACEMENT;
    }
    std::string shown;
    for (const std::string& cell : cells) {
        shown += cell;
    }
    return shown.substr(0, shown.find_last_not_of(' ') + 1);
}

const std::string E_ACUTE = "\xc3\xa9";
const std::string EURO = "\xe2\x82\xac";
const std::string KEY = "\xf0\x9f\x94\x91";  // four bytes
const std::string ERASE = "\x7f";
const char HISTORY_LINE[] = "echo \xe2\x82\xac";

// Keys typed on a terminal, with IUTF8 or without, what its screen then shows after the
// prompt and the line the editor holds: what runs is what the screen shows.
struct EditedLine {
    const char* name;
    bool utf8;
    std::string keys;
    std::string screen;
    std::string line;
};

void PrintTo(const EditedLine& c, std::ostream* os) {
    *os << c.name;
}

class LineEditorScreen : public ::testing::TestWithParam<EditedLine> {
protected:
    void SetUp() override
    {
        cli = cli_init();
        cli_set_hostname(cli, "T");
        cli_add_history(cli, HISTORY_LINE);
    }
    void TearDown() override { cli_done(cli); }

    cli_def* cli = nullptr;
};

TEST_P(LineEditorScreen, ShowsTheLineItHolds)
{
    const EditedLine& c = GetParam();
    std::string line;
    ::testing::internal::CaptureStdout();
    {
        LineEditor editor(cli, c.utf8);
        editor.begin("");
        editor.redraw();
        for (char key : c.keys) {
            editor.handleKey(static_cast<unsigned char>(key));
        }
        line = editor.line();
    }
    fflush(stdout);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(screenLine(printed, c.utf8), "T> " + c.screen) << ::testing::PrintToString(printed);
    EXPECT_EQ(line, c.line);
}

const EditedLine EDITED_LINES[] = {
    {"EraseTakesTheWholeCharacter", true, "show devic" + E_ACUTE + ERASE + "e", "show device", "show device"},
    {"ThreeErasesTakeThreeCharacters", true, "show dev" + EURO + ERASE + ERASE + ERASE + "ice", "show dice",
     "show dice"},
    {"EraseTakesAFourByteCharacter", true, "a" + KEY + ERASE + "b", "ab", "ab"},
    {"EraseInsideTheLine", true, "x" + E_ACUTE + "yz" + LEFT + LEFT + ERASE, "xyz", "xyz"},
    {"WordEraseTakesWholeCharacters", true, "ab " + E_ACUTE + E_ACUTE + "\x17" "c", "ab c", "ab c"},
    {"KillErasesEveryCell", true, EURO + EURO + LEFT + "\x15" "z", "z", "z"},
    {"CutAtTheCursorLeavesWholeCharacters", true, E_ACUTE + "a" + E_ACUTE + "\x01" + RIGHT + "\x0b" "b",
     E_ACUTE + "b", E_ACUTE + "b"},
    {"LeftStepsOverACharacter", true, "a" + E_ACUTE + LEFT + "x", "ax" + E_ACUTE, "ax" + E_ACUTE},
    {"RightStepsOverACharacter", true, E_ACUTE + EURO + "\x01" + RIGHT + "y", E_ACUTE + "y" + EURO,
     E_ACUTE + "y" + EURO},
    {"ACharacterTypedInsideTheLine", true, "ab" + LEFT + E_ACUTE, "a" + E_ACUTE + "b", "a" + E_ACUTE + "b"},
    {"AFourByteCharacterTypedBeforeAnother", true, E_ACUTE + "\x01" + KEY, KEY + E_ACUTE, KEY + E_ACUTE},
    {"RedrawPutsTheCursorBackACharacterAtATime", true, "x" + E_ACUTE + LEFT + "\x0c" "z", "xz" + E_ACUTE,
     "xz" + E_ACUTE},
    {"EndAfterHomeThenErase", true, E_ACUTE + "b\x01\x05" + ERASE + ERASE + "c", "c", "c"},
    {"AHistoryLineIsErasedACharacterAtATime", true, UP + ERASE + "x", "echo x", "echo x"},
    // A terminal without IUTF8 shows each byte in a cell of its own, and erases a byte.
    {"WithoutUtf8EraseTakesAByte", false, "show devic" + E_ACUTE + ERASE + "e", "show devic\xc3" "e",
     "show devic\xc3" "e"},
    {"WithoutUtf8LeftStepsOverAByte", false, "a" + E_ACUTE + LEFT + "x", "a\xc3x\xa9", "a\xc3x\xa9"},
};

INSTANTIATE_TEST_SUITE_P(Keys, LineEditorScreen, ::testing::ValuesIn(EDITED_LINES), caseNameField);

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
