/*
 * Checks the filters that may follow a command after a pipe: what they let through, which mistakes
 * they report, and what "?" says about them. The test command "lines" prints eight fixed lines,
 * and each case compares the complete output, so a line too many or too few shows up. The sample
 * lines differ in letter case, blanks and a leading dash so that each filter rule changes the
 * result visibly.
 */
#include <gtest/gtest.h>

#include "InProcessShell.h"

namespace {

// The sample lines printed by "lines", each as the engine ends it.
const char* const ALPHA = "alpha one\r\n";
const char* const BETA = "beta two\r\n";
// This line and the next hold no visible text. "count" leaves both out, which is why the eight
// sample lines count as 6.
const char* const EMPTY = "\r\n";
const char* const BLANKS = "   \r\n";
const char* const GAMMA = "gamma three\r\n";
// Differs from "beta" at the start only in case, so it shows whether a pattern such as ^beta was
// matched with -i.
const char* const BETA_UPPER = "Beta four\r\n";
// Contains "-i" as text, to tell a pattern that looks like an option from the option itself.
const char* const OPTION = "opt -i here\r\n";
// Does not contain "eta", as an "l" stands between; "include eta" must therefore leave it out.
const char* const DELTA = "delta five\r\n";

// Joins the expected lines in order; an empty list gives an empty string, meaning that nothing is
// printed.
std::string lines(std::initializer_list<const char*> parts)
{
    std::string text;
    for (const char* part : parts) {
        text += part;
    }
    return text;
}

using Filters = InProcessShell;

// Several words after a filter's name form one pattern joined by blanks, so "include a two" finds
// only "beta two". "between" includes both end lines, and one line can be both, as in "bet alpha
// alpha". Chained filters work from left to right: "exclude eta" leaves "opt -i here", which
// "include a" then drops.
TEST_F(Filters, PassTheLinesTheySelect)
{
    const struct {
        const char* line;
        // A std::string and not a pointer, because lines() answers a temporary that would be gone
        // before the loop reads it.
        std::string printed;
    } cases[] = {
        {"lines", lines({ALPHA, BETA, EMPTY, BLANKS, GAMMA, BETA_UPPER, OPTION, DELTA})},
        {"lines | include eta", lines({BETA, BETA_UPPER})},
        {"lines | inc eta", lines({BETA, BETA_UPPER})},
        {"lines | include a two", lines({BETA})},
        {"lines | exclude eta", lines({ALPHA, EMPTY, BLANKS, GAMMA, OPTION, DELTA})},
        {"lines | grep ^beta", lines({BETA})},
        {"lines | g ^beta", lines({BETA})},
        {"lines | grep -i ^beta", lines({BETA, BETA_UPPER})},
        {"lines | grep -vi e", lines({EMPTY, BLANKS})},
        {"lines | grep -v -i e", lines({EMPTY, BLANKS})},
        // The section's last word is the pattern, never an option; -e ends the options.
        {"lines | grep -i", lines({OPTION})},
        {"lines | grep -e -i", lines({OPTION})},
        {"lines | grep -v -e -i", lines({ALPHA, BETA, EMPTY, BLANKS, GAMMA, BETA_UPPER, DELTA})},
        {"lines | grep -x here", lines({})},
        // Basic syntax takes "+" literally, extended as a repetition.
        {"lines | grep ha+ one", lines({})},
        {"lines | egrep ha+ one", lines({ALPHA})},
        {"lines | egrep \"^(alpha|gamma)\"", lines({ALPHA, GAMMA})},
        {"lines | begin gamma", lines({GAMMA, BETA_UPPER, OPTION, DELTA})},
        {"lines | between beta gamma", lines({BETA, EMPTY, BLANKS, GAMMA})},
        {"lines | bet alpha alpha", lines({ALPHA})},
        {"lines | count", "6\r\n"},
        {"lines | include eta | count", "2\r\n"},
        {"lines | exclude eta | include a", lines({ALPHA, GAMMA, DELTA})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.line), c.printed) << c.line;
    }
}

// Each case expects the message alone, with no sample line, so the filters must all be checked
// before the command runs. That holds for a later one too: in "count | foo" the valid first filter
// prints no count. Unlike command words, filter names must match in case, so "Include" is invalid.
TEST_F(Filters, ReportMistakesAndDoNotRunTheCommand)
{
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"lines | grep [", "Invalid pattern \"[\"\r\n"},
        {"lines | egrep a (", "Invalid pattern \"a (\"\r\n"},
        {"lines |", "Missing filter\r\n"},
        {"lines | | count", "Missing filter\r\n"},
        {"lines | b x", "Ambiguous filter \"b\" (begin, between)\r\n"},
        {"lines | be x", "Ambiguous filter \"be\" (begin, between)\r\n"},
        {"lines | e x", "Ambiguous filter \"e\" (egrep, exclude)\r\n"},
        {"lines | foo", "Invalid filter \"foo\"\r\n"},
        {"lines | Include x", "Invalid filter \"Include\"\r\n"},
        {"lines | include", "Match filter requires an argument\r\n"},
        {"lines | exclude", "Match filter requires an argument\r\n"},
        {"lines | grep", "Match filter requires an argument\r\n"},
        {"lines | egrep", "Match filter requires an argument\r\n"},
        {"lines | begin", "Begin filter requires an argument\r\n"},
        {"lines | between x", "Between filter requires 2 arguments\r\n"},
        {"lines | count x", "Count filter does not take arguments\r\n"},
        {"lines | count | foo", "Invalid filter \"foo\"\r\n"},
    };
    for (const auto& c : cases) {
        int result = 99;
        EXPECT_EQ(run(c.line, &result), c.printed) << c.line;
        // A mistake in a filter is reported but does not end the shell.
        EXPECT_EQ(result, CLI_OK) << c.line;
    }
}

// A "?" joined to the filter's name lists all the filters, without narrowing them to the letters
// typed. After a complete name it tells what may follow: WORD for an argument, <cr> where the line
// may end. So "grep ?" offers only WORD, "grep x ?" offers both, and "count ?" only <cr>.
TEST_F(Filters, QuestionMarkExplainsTheFilters)
{
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"lines | ?",
         "  begin                Begin with lines that match\r\n"
         "  between              Between lines that match\r\n"
         "  count                Count of lines\r\n"
         "  exclude              Exclude lines that match\r\n"
         "  include              Include lines that match\r\n"
         "  grep                 Include lines that match regex (options: -v, -i, -e)\r\n"
         "  egrep                Include lines that match extended regex\r\n"},
        {"lines | gr?",
         "  begin                Begin with lines that match\r\n"
         "  between              Between lines that match\r\n"
         "  count                Count of lines\r\n"
         "  exclude              Exclude lines that match\r\n"
         "  include              Include lines that match\r\n"
         "  grep                 Include lines that match regex (options: -v, -i, -e)\r\n"
         "  egrep                Include lines that match extended regex\r\n"},
        {"lines | grep ?", "  WORD\r\n"},
        {"lines | grep x ?", "  WORD\r\n  <cr>\r\n"},
        {"lines | count ?", "  <cr>\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.line), c.printed) << c.line;
    }
}

}  // namespace
