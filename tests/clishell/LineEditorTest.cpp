#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "LineEditor.h"
#include "cli_characters.h"
#include "cli_display_width.h"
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

// The cells a character takes on the test's terminal, by a rule of the test's own for the
// characters its cases type: a CJK ideograph (U+4E00..U+9FFF) and an emoji of U+1F300..U+1F64F
// two, a combining diacritical mark (U+0300..U+036F) none, any other one.
size_t cellsOf(const std::string& character)
{
    const unsigned char lead = static_cast<unsigned char>(character[0]);
    const char32_t LEAD_BITS[] = {0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = lead & LEAD_BITS[std::min(character.size(), size_t(4)) - 1];
    for (size_t i = 1; i < character.size(); ++i) {
        c = (c << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
    }
    if (c >= 0x0300 && c <= 0x036F) {
        return 0;
    }
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x1F300 && c <= 0x1F64F) ? 2 : 1;
}

// What a terminal shows on the cursor's line once the bytes are written: a character in its
// cells (a wide one in two, a combining mark in the cell before the cursor, with the character
// there), a backspace a cell back, a carriage return to the first cell, a line end a new line,
// the bell nothing. A character written over a cell of a wide one blanks both of its cells. On a
// UTF-8 terminal the continuation bytes a leading byte asks for make one character with it; a
// character cut short, and a continuation byte that no character asks for, show as U+FFFD.
// Elsewhere each byte is a character of one cell. Blanks at the end do not show.
std::string screenLine(const std::string& printed, bool utf8)
{
    const std::string REPLACEMENT = "\xef\xbf\xbd";
    struct Cell {
        std::string text;
        bool rightHalf;  // the second cell of a wide character
    };
    const Cell BLANK = {" ", false};
    std::vector<Cell> cells;
    size_t column = 0;
    // Blanks the wide character that cell k is a half of.
    auto breakWide = [&](size_t k) {
        if (k < cells.size() && cells[k].rightHalf) {
            cells[k] = cells[k - 1] = BLANK;
        } else if (k + 1 < cells.size() && cells[k + 1].rightHalf) {
            cells[k] = cells[k + 1] = BLANK;
        }
    };
    auto put = [&](const std::string& character, size_t width) {
        if (width == 0) {
            if (column > 0) {
                cells[cells[column - 1].rightHalf ? column - 2 : column - 1].text += character;
            }
            return;
        }
        for (size_t k = column; k < column + width; ++k) {
            breakWide(k);
        }
        cells.resize(std::max(cells.size(), column + width), BLANK);
        cells[column] = {character, false};
        if (width == 2) {
            cells[column + 1] = {"", true};
        }
        column += width;
    };
    std::string pending;  // a character's bytes so far
    size_t awaited = 0;   // continuation bytes it still asks for
    for (char c : printed) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool continuation = utf8 && (byte & 0xC0) == 0x80;
        if (awaited > 0 && continuation) {
            pending += c;
            if (--awaited == 0) {
                put(pending, cellsOf(pending));
            }
            continue;
        }
        if (awaited > 0) {
            put(REPLACEMENT, 1);
            awaited = 0;
        }
        if (c == '\n') {
            cells.clear();
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\b') {
            column -= column > 0 ? 1 : 0;
        } else if (c == '\a') {
        } else if (continuation) {
            put(REPLACEMENT, 1);
        } else if (utf8 && byte >= 0xC0) {
            pending = std::string(1, c);
            awaited = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        } else {
            put(std::string(1, c), 1);
        }
    }
    if (awaited > 0) {
        put(REPLACEMENT, 1);
    }
    std::string shown;
    for (const Cell& cell : cells) {
        shown += cell.text;
    }
    return shown.substr(0, shown.find_last_not_of(' ') + 1);
}

const std::string E_ACUTE = "\xc3\xa9";
const std::string EURO = "\xe2\x82\xac";
const std::string KEY = "\xf0\x9f\x94\x91";  // four bytes
const std::string ERASE = "\x7f";
const char HISTORY_LINE[] = "echo \xe2\x82\xac";

// Types the keys into a line editor on a fresh line after the prompt "T> " (printed on a line of
// its own), with IUTF8 or without; answers everything printed, and the line it then holds.
std::string typeInEditor(cli_def* cli, bool utf8, const std::string& keys, std::string& line)
{
    ::testing::internal::CaptureStdout();
    {
        LineEditor editor(cli, utf8);
        editor.begin("");
        editor.redraw();
        for (char key : keys) {
            editor.handleKey(static_cast<unsigned char>(key));
        }
        line = editor.line();
    }
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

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
    const std::string printed = typeInEditor(cli, c.utf8, c.keys, line);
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

const std::string WIDE = "\xe4\xb8\xad";       // U+4E2D, two cells
const std::string WIDER = "\xe6\x96\x87";      // U+6587, two cells
const std::string SMILE = "\xf0\x9f\x98\x80";  // U+1F600, two cells
const std::string ACUTE = "\xcc\x81";          // U+0301, a combining mark: no cell of its own
const std::string PROMPT_AGAIN = "\rT> ";       // as Ctrl-A prints it
const std::string NEWEST_LINE = "echo cafe\xcc\x81";                  // in history: 9 cells
const std::string OLDEST_LINE = "show \xe4\xb8\xad\xe6\x96\x87";  // in history: 9 cells

std::string erasedCells(int count)
{
    return times("\b", count) + std::string(size_t(count), ' ') + times("\b", count);
}

// Keys typed on a UTF-8 terminal (IUTF8): every byte the editor echoes after the prompt, what
// the screen then shows after the prompt, and the line the editor holds. A wide character takes
// two cells, a combining mark none, and each backspace, blank and redraw counts them so.
struct WideTyping {
    const char* name;
    std::string keys;
    std::string echoed;
    std::string screen;
    std::string line;
};

void PrintTo(const WideTyping& c, std::ostream* os) {
    *os << c.name;
}

class WideCharacterEditing : public ::testing::TestWithParam<WideTyping> {
protected:
    void SetUp() override
    {
        cli = cli_init();
        cli_set_hostname(cli, "T");
        cli_add_history(cli, OLDEST_LINE.c_str());
        cli_add_history(cli, NEWEST_LINE.c_str());
    }
    void TearDown() override { cli_done(cli); }

    cli_def* cli = nullptr;
};

TEST_P(WideCharacterEditing, EchoesTheCellsExactly)
{
    const WideTyping& c = GetParam();
    std::string line;
    const std::string printed = typeInEditor(cli, true, c.keys, line);
    EXPECT_EQ(printed, "\r\nT> " + c.echoed);
    EXPECT_EQ(screenLine(printed, true), "T> " + c.screen) << ::testing::PrintToString(printed);
    EXPECT_EQ(line, c.line);
}

const WideTyping WIDE_TYPINGS[] = {
    // The erase key at the end of the line.
    {"EraseAtTheEndTakesBothCellsOfAWideCharacter", "show devic" + WIDE + ERASE + "e",
     "show devic" + WIDE + "\b\b  \b\be", "show device", "show device"},
    {"EraseAtTheEndTakesBothCellsOfAnEmoji", "a" + SMILE + ERASE + "b", "a" + SMILE + "\b\b  \b\bb", "ab", "ab"},
    // A combining mark shows in its character's cell: that character is printed again without it.
    {"EraseAtTheEndTakesACombiningMarkOffItsCharacter", "cafe" + ACUTE + ERASE + "s",
     "cafe" + ACUTE + "\bes", "cafes", "cafes"},
    {"EraseOfAMarkAtTheLineStartPrintsThePromptAgain", ACUTE + ERASE + "a", ACUTE + PROMPT_AGAIN + "a", "a", "a"},
    // The erase key inside the line.
    {"EraseInsideTakesBothCellsOfAWideCharacter", "a" + WIDE + "b" + LEFT + ERASE,
     "a" + WIDE + "b\b" "\b\bb  \b\b\b", "ab", "ab"},
    {"EraseInsideTakesACombiningMarkOffItsCharacter", "e" + ACUTE + "z" + LEFT + ERASE + "y",
     "e" + ACUTE + "z\b" "\bez\b" "yz\b", "eyz", "eyz"},
    // Typed inside the line.
    {"AWideCharacterTypedInside", "ab" + LEFT + WIDE, "ab\b" + WIDE + "b\b", "a" + WIDE + "b", "a" + WIDE + "b"},
    {"ACombiningMarkTypedInsideJoinsTheCharacterBefore", "ez" + LEFT + ACUTE, "ez\b" "\be" + ACUTE + "z\b",
     "e" + ACUTE + "z", "e" + ACUTE + "z"},
    // Ctrl-U.
    {"CtrlUErasesEveryCell", "show devic" + WIDE + "\x15" "show device",
     "show devic" + WIDE + erasedCells(12) + "show device", "show device", "show device"},
    {"CtrlUInsideTheLineErasesEveryCell", WIDE + WIDER + LEFT + "\x15" "z",
     WIDE + WIDER + "\b\b" "  " + erasedCells(4) + "z", "z", "z"},
    {"CtrlUClearsAMarkOnThePrompt", ACUTE + "x\x15" "y", ACUTE + "x" + erasedCells(1) + PROMPT_AGAIN + "y", "y", "y"},
    // Ctrl-W.
    {"CtrlWTakesWideCharacters", "show " + WIDE + WIDER + "\x17" "device",
     "show " + WIDE + WIDER + "\b\b  \b\b" "\b\b  \b\b" "device", "show device", "show device"},
    {"CtrlWTakesAMarkAndItsCharacter", "show cafe" + ACUTE + "\x17" "device",
     "show cafe" + ACUTE + "\be" + times(RUB_OUT, 4) + "device", "show device", "show device"},
    // Ctrl-K.
    {"CtrlKBlanksEveryCellAfterTheCursor", "a" + WIDE + "b\x01" + RIGHT + "\x0b" "c",
     "a" + WIDE + "b" + PROMPT_AGAIN + "a   \b\b\b" "c", "ac", "ac"},
    // Left and Right, Ctrl-A and Ctrl-E.
    {"LeftStepsBackOverBothCells", "a" + WIDE + LEFT + "x", "a" + WIDE + "\b\b" "x" + WIDE + "\b\b",
     "ax" + WIDE, "ax" + WIDE},
    {"RightStepsOverBothCells", WIDE + WIDER + "\x01" + RIGHT + "x",
     WIDE + WIDER + PROMPT_AGAIN + WIDE + "x" + WIDER + "\b\b", WIDE + "x" + WIDER, WIDE + "x" + WIDER},
    {"LeftStepsBackOverACharacterWithItsMark", "ae" + ACUTE + LEFT + "x", "ae" + ACUTE + "\b" "xe" + ACUTE + "\b",
     "axe" + ACUTE, "axe" + ACUTE},
    {"RightStepsOverACharacterWithItsMark", "e" + ACUTE + "z\x01" + RIGHT + "y",
     "e" + ACUTE + "z" + PROMPT_AGAIN + "e" + ACUTE + "yz\b", "e" + ACUTE + "yz", "e" + ACUTE + "yz"},
    // Marks at the line's start show in the prompt's last cell: printed again with the prompt.
    {"CtrlAShowsAMarkOnThePromptAgainAndACharacterTypedBeforeItTakesIt", ACUTE + "x\x01" "y",
     ACUTE + "x" + PROMPT_AGAIN + ACUTE + PROMPT_AGAIN + "y" + ACUTE + "x\b", "y" + ACUTE + "x", "y" + ACUTE + "x"},
    {"CtrlAThenCtrlEThenErase", WIDE + WIDER + "\x01\x05" + ERASE + "x",
     WIDE + WIDER + PROMPT_AGAIN + WIDE + WIDER + "\b\b  \b\b" "x", WIDE + "x", WIDE + "x"},
    // Ctrl-L.
    {"CtrlLPutsTheCursorBackByCells", "a" + WIDE + "b" + LEFT + LEFT + "\x0c" "x",
     "a" + WIDE + "b\b\b\b" "\r\nT> a" + WIDE + "b\b\b\b" "x" + WIDE + "b\b\b\b", "ax" + WIDE + "b",
     "ax" + WIDE + "b"},
    {"CtrlLCountsNoCellForAMark", "e" + ACUTE + "z" + LEFT + "\x0c" "y",
     "e" + ACUTE + "z\b" "\r\nT> e" + ACUTE + "z\b" "yz\b", "e" + ACUTE + "yz", "e" + ACUTE + "yz"},
    // History recall.
    {"ARecalledLineWithAMarkIsErasedByCells", UP + ERASE + "s", NEWEST_LINE + "\bes", "echo cafes", "echo cafes"},
    {"ARecalledLineReplacesTheShownOneByCells", UP + UP + ERASE + "x",
     NEWEST_LINE + erasedCells(9) + OLDEST_LINE + "\b\b  \b\bx", "show " + WIDE + "x", "show " + WIDE + "x"},
    {"HistoryForwardErasesAWideLineByCells", UP + UP + DOWN,
     NEWEST_LINE + erasedCells(9) + OLDEST_LINE + erasedCells(9) + NEWEST_LINE, "echo cafe" + ACUTE, NEWEST_LINE},
    // A character cut short is one cell, as before.
    {"ACharacterCutShortIsOneCell", "show devic\xe4\xb8" + ERASE + "e", "show devic\xe4\xb8\b \be",
     "show device", "show device"},
};

INSTANTIATE_TEST_SUITE_P(Keys, WideCharacterEditing, ::testing::ValuesIn(WIDE_TYPINGS), caseNameField);

// The editor's own width table, whatever the locale and the C library.
TEST(DisplayWidth, WideCharactersTakeTwoCellsAndMarksNone)
{
    const struct {
        char32_t c;
        int cells;
    } cases[] = {
        {U'a', 1}, {U'\r', 1}, {0x00E9, 1}, {0x00AD, 1}, {0x20AC, 1}, {0x0600, 1},
        {0x0300, 0}, {0x036F, 0}, {0x0483, 0}, {0x1AB0, 0}, {0x1DC0, 0}, {0x20D0, 0}, {0xFE20, 0},
        {0x200B, 0}, {0x200D, 0}, {0xFE0F, 0}, {0xFEFF, 0}, {0x1160, 0}, {0xE0100, 0},
        {0x1100, 2}, {0x3000, 2}, {0x3042, 2}, {0x4E2D, 2}, {0xAC00, 2}, {0xFF21, 2}, {0x1F600, 2},
        {0x1F511, 2}, {0x1F680, 2}, {0x1F9D0, 2}, {0x20000, 2}, {0x3FFFD, 2},
        {0x3248, 1}, {0x2764, 1}, {0x1F321, 1}, {0x10FFFF, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayWidth(c.c), c.cells) << std::hex << uint32_t(c.c);
    }
}

// A character that is not one well-formed UTF-8 sequence takes one cell, as it did before the
// editor knew of widths; without IUTF8 each byte is a cell.
TEST(CharacterCells, OnlyAWellFormedSequenceTakesItsCharactersCells)
{
    const struct {
        std::string bytes;
        size_t cells;
    } cases[] = {
        {"\xe4\xb8\xad", 2}, {"\xcc\x81", 0}, {"\xe4\xb8", 1}, {"\xe4", 1}, {"\xb8\xad", 1},
        {"\xe4\xb8\xad\xad", 1}, {"\xc0\x80", 1}, {"\xe0\x80\x81", 1}, {"\xed\xa0\x80", 1},
        {"\xf4\x90\x80\x80", 1}, {"\xf8\x88\x80\x80", 1}, {"\xff", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(characterCells(c.bytes.data(), 0, c.bytes.size(), true), c.cells)
            << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(characterCells(c.bytes.data(), 0, c.bytes.size(), false), 1u);
    }
    const std::string line = "a\xe4\xb8\xad" "e\xcc\x81\xf0\x9f\x98\x80";
    EXPECT_EQ(cellCount(line.data(), 0, line.size(), true), 6u);
    EXPECT_EQ(cellCount(line.data(), 2, line.size(), true), 3u);  // the wide character starts before
    EXPECT_EQ(cellCount(line.data(), 0, 3, true), 2u);             // up to inside it: cut short
    EXPECT_EQ(cellCount(line.data(), 0, line.size(), false), line.size());
}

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
