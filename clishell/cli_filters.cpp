/*
 * Turns the words after each "|" into a chain of filter objects in cli->filters, which decides
 * line by line what a command's output shows. cli_setup_filters builds the chain from left to
 * right, cli_filters_pass asks it about each line, and cli_release_filters lets the filters report
 * and then destroys them. Some filters remember earlier lines, so a chain serves one command and
 * has to see its lines in order. Release is needed after a failed set-up too, because the filters
 * built before the failure are already in the chain.
 */
#include "cli_filters.h"

#include <regex.h>

#include <cctype>
#include <cstring>

#include "cli_output.h"

namespace {

const char* const MATCH_NEEDS_ARGUMENT = "Match filter requires an argument\r\n";

// Set-up failures go to the shell's output as they are, not as engine lines.
void writeDirect(cli_def* cli, const std::string& text)
{
    if (cli->client) {
        fputs(text.c_str(), cli->client);
    }
}

// Takes the words from `from` up to but not including `to`. Blanks between words shrink to one;
// those inside a quoted word stay.
std::string joinWords(char** words, int from, int to)
{
    std::string text;
    for (int i = from; i < to; ++i) {
        if (i > from) {
            text += ' ';
        }
        text += words[i];
    }
    return text;
}

// Plain substring search, with case. An empty text is found in every line, so including it passes
// all lines and excluding it passes none.
class TextMatchFilter : public cli_filter {
public:
    TextMatchFilter(std::string text, bool invert) : text_(std::move(text)), invert_(invert) {}
    bool passes(const char* line) override
    {
        return (strstr(line, text_.c_str()) != nullptr) != invert_;
    }

private:
    std::string text_;
    bool invert_;
};

class RegexMatchFilter : public cli_filter {
public:
    explicit RegexMatchFilter(bool invert) : invert_(invert) {}
    ~RegexMatchFilter() override
    {
        // Only a successful regcomp leaves something that regfree may release.
        if (compiled_) {
            regfree(&expression_);
        }
    }
    bool compile(const std::string& pattern, int flags)
    {
        // Only whether a line matches is of interest, so no match positions are kept; passes()
        // accordingly asks regexec for none.
        compiled_ = regcomp(&expression_, pattern.c_str(), flags | REG_NOSUB) == 0;
        return compiled_;
    }
    bool passes(const char* line) override
    {
        return (regexec(&expression_, line, 0, nullptr, 0) == 0) != invert_;
    }

private:
    regex_t expression_{};
    bool compiled_ = false;
    bool invert_;
};

// "begin" (no end text) and "between": passes lines from one that holds the start text,
// through one that holds the end text.
class RangeFilter : public cli_filter {
public:
    RangeFilter(std::string from, std::string to, bool hasEnd)
        : from_(std::move(from)), to_(std::move(to)), hasEnd_(hasEnd)
    {
    }
    // The end text is looked for in the opening line too, so a line that holds both texts passes
    // alone. After an end the filter waits for the start text again, so several ranges can pass.
    // Without an end text everything from the first match on passes.
    bool passes(const char* line) override
    {
        if (!matched_) {
            if (!strstr(line, from_.c_str())) {
                return false;
            }
            matched_ = true;
        }
        if (hasEnd_ && strstr(line, to_.c_str())) {
            matched_ = false;
        }
        return true;
    }

private:
    std::string from_;
    std::string to_;
    bool hasEnd_;
    bool matched_ = false;
};

// Lets no line through and counts those that hold more than white space; the total appears only
// when report() is called at the chain's release.
class CountFilter : public cli_filter {
public:
    bool passes(const char* line) override
    {
        while (isspace(static_cast<unsigned char>(*line))) {
            ++line;
        }
        if (*line) {
            ++count_;
        }
        return false;
    }
    void report(cli_def* cli) override
    {
        writeDirect(cli, std::to_string(count_) + "\r\n");
    }

private:
    int count_ = 0;
};

// `argv[0]` is the filter's own word and counts in `argc`, so a filter with one argument has an
// `argc` of 2. A null answer means that the set-up has failed and its message is already written.
typedef std::unique_ptr<cli_filter> (*FilterSetUp)(cli_def* cli, int argc, char** argv);

std::unique_ptr<cli_filter> setUpBegin(cli_def* cli, int argc, char** argv)
{
    if (argc < 2) {
        writeDirect(cli, "Begin filter requires an argument\r\n");
        return nullptr;
    }
    return std::make_unique<RangeFilter>(joinWords(argv, 1, argc), std::string(), false);
}

std::unique_ptr<cli_filter> setUpBetween(cli_def* cli, int argc, char** argv)
{
    if (argc < 3) {
        writeDirect(cli, "Between filter requires 2 arguments\r\n");
        return nullptr;
    }
    // Only the first word is the start text, the rest is the end text: "between a b c" runs from
    // "a" to "b c". A start text of several words has to be quoted.
    return std::make_unique<RangeFilter>(argv[1], joinWords(argv, 2, argc), true);
}

std::unique_ptr<cli_filter> setUpCount(cli_def* cli, int argc, char**)
{
    if (argc > 1) {
        writeDirect(cli, "Count filter does not take arguments\r\n");
        return nullptr;
    }
    return std::make_unique<CountFilter>();
}

std::unique_ptr<cli_filter> setUpText(cli_def* cli, int argc, char** argv, bool invert)
{
    if (argc < 2) {
        writeDirect(cli, MATCH_NEEDS_ARGUMENT);
        return nullptr;
    }
    return std::make_unique<TextMatchFilter>(joinWords(argv, 1, argc), invert);
}

std::unique_ptr<cli_filter> setUpInclude(cli_def* cli, int argc, char** argv)
{
    return setUpText(cli, argc, argv, false);
}

std::unique_ptr<cli_filter> setUpExclude(cli_def* cli, int argc, char** argv)
{
    return setUpText(cli, argc, argv, true);
}

// "-" followed only by the option letters v, i and e.
bool isOptionWord(const char* word)
{
    return word[0] == '-' && word[1] && strspn(word + 1, "vie") == strlen(word + 1);
}

// In "grep -v -i foo bar" the loop takes "-v" and "-i", stops at "foo" and leaves "foo bar" as the
// pattern.
std::unique_ptr<cli_filter> setUpRegex(cli_def* cli, int argc, char** argv, int syntax)
{
    if (argc < 2) {
        writeDirect(cli, MATCH_NEEDS_ARGUMENT);
        return nullptr;
    }
    bool invert = false;
    int flags = syntax;
    int first = 1;
    // The section's last word is always the pattern, even when it looks like an option.
    while (first < argc - 1 && isOptionWord(argv[first])) {
        const char* option = argv[first++];
        invert = invert || strchr(option, 'v');
        if (strchr(option, 'i')) {
            flags |= REG_ICASE;
        }
        // Ends the options, so that a pattern of several words can begin with a dash: "grep -e -v
        // x" looks for "-v x". The other letters of the same word have been taken by now.
        if (strchr(option, 'e')) {
            break;
        }
    }
    const std::string pattern = joinWords(argv, first, argc);
    auto filter = std::make_unique<RegexMatchFilter>(invert);
    if (!filter->compile(pattern, flags)) {
        writeDirect(cli, "Invalid pattern \"" + pattern + "\"\r\n");
        return nullptr;
    }
    return filter;
}

std::unique_ptr<cli_filter> setUpGrep(cli_def* cli, int argc, char** argv)
{
    return setUpRegex(cli, argc, argv, 0);
}

std::unique_ptr<cli_filter> setUpEgrep(cli_def* cli, int argc, char** argv)
{
    return setUpRegex(cli, argc, argv, REG_EXTENDED);
}

struct FilterKind {
    const char* name;
    const char* help;
    FilterSetUp setUp;
};

// In the order of the "?" listing.
const FilterKind FILTER_KINDS[] = {
    {"begin", "Begin with lines that match", setUpBegin},
    {"between", "Between lines that match", setUpBetween},
    {"count", "Count of lines", setUpCount},
    {"exclude", "Exclude lines that match", setUpExclude},
    {"include", "Include lines that match", setUpInclude},
    {"grep", "Include lines that match regex (options: -v, -i, -e)", setUpGrep},
    {"egrep", "Include lines that match extended regex", setUpEgrep},
};

// A shortened filter word selects the first of these whose name it begins.
const char* const SELECTION_ORDER[] = {"include", "exclude", "grep", "egrep",
                                       "begin", "between", "count"};

// Compares with case, unlike command words. "g" gives grep and "eg" egrep; where several names
// fit, the first in SELECTION_ORDER wins, so ambiguityOf has to be asked before.
const FilterKind* selectFilter(const char* word)
{
    const size_t length = strlen(word);
    for (const char* name : SELECTION_ORDER) {
        if (strncmp(name, word, length) == 0) {
            for (const FilterKind& kind : FILTER_KINDS) {
                if (strcmp(kind.name, name) == 0) {
                    return &kind;
                }
            }
        }
    }
    return nullptr;
}

// The shared beginnings are written out by hand. A new filter whose name shares one with another
// needs an entry here, or selectFilter quietly takes whichever comes first.
const char* ambiguityOf(const char* word)
{
    if (strcmp(word, "b") == 0 || strcmp(word, "be") == 0) {
        return "begin, between";
    }
    if (strcmp(word, "e") == 0) {
        return "egrep, exclude";
    }
    return nullptr;
}

void showFilterHelp(cli_def* cli, int argc, char** argv)
{
    // The question mark is in the filter word itself, as in "| ?" or "| inc?": all kinds are
    // listed, whatever was typed before it.
    if (argc == 1) {
        for (const FilterKind& kind : FILTER_KINDS) {
            cli_error(cli, "  %-20s %s", kind.name, kind.help);
        }
        return;
    }
    const bool countsOnly = argv[0][0] == 'c';
    if (!countsOnly) {
        cli_error(cli, "  WORD");
    }
    // The line may end here once an argument stands before the "?": "include ?" shows only WORD,
    // "include up ?" shows both. For count, the only name with a "c" first, no argument is
    // offered.
    if (argc > 2 || countsOnly) {
        cli_error(cli, "  <cr>");
    }
}

bool endsWithQuestionMark(const char* word)
{
    const size_t length = strlen(word);
    return length > 0 && word[length - 1] == '?';
}

}  // namespace

cli_filter_setup cli_setup_filters(cli_def* cli, int num_words, char** words, const int* filters)
{
    for (int k = 0; filters[k]; ++k) {
        // A section runs from after its "|" to the next one or the end of the words. For "show
        // version | include up | count" `filters` holds 2, 5 and 0: the first section is words 3
        // and 4, the second word 6. Two bars in a row, or one at the end, give an `argc` of 0.
        const int first = filters[k] + 1;
        const int end = filters[k + 1] ? filters[k + 1] : num_words;
        const int argc = end - first;
        char** argv = words + first;
        if (argc <= 0) {
            cli_error(cli, "Missing filter");
            return FILTERS_FAILED;
        }
        // Comes before the name is checked, so that help is given for an ambiguous or unknown word
        // as well.
        if (endsWithQuestionMark(argv[argc - 1])) {
            showFilterHelp(cli, argc, argv);
            return FILTERS_HELP_SHOWN;
        }
        if (const char* choices = ambiguityOf(argv[0])) {
            cli_error(cli, "Ambiguous filter \"%s\" (%s)", argv[0], choices);
            return FILTERS_FAILED;
        }
        const FilterKind* kind = selectFilter(argv[0]);
        if (!kind) {
            cli_error(cli, "Invalid filter \"%s\"", argv[0]);
            return FILTERS_FAILED;
        }
        std::unique_ptr<cli_filter> filter = kind->setUp(cli, argc, argv);
        if (!filter) {
            return FILTERS_FAILED;
        }
        cli->filters.push_back(std::move(filter));
    }
    return FILTERS_READY;
}

// Stops at the first refusal, so later filters never see that line: "include up | count" counts
// only lines that hold "up". An empty chain passes everything.
bool cli_filters_pass(cli_def* cli, const char* line)
{
    for (const std::unique_ptr<cli_filter>& filter : cli->filters) {
        if (!filter->passes(line)) {
            return false;
        }
    }
    return true;
}

void cli_release_filters(cli_def* cli, bool report)
{
    if (report) {
        for (const std::unique_ptr<cli_filter>& filter : cli->filters) {
            filter->report(cli);
        }
    }
    // Destroys the filters, so that the next command starts with an empty chain.
    cli->filters.clear();
}
