/*
 * Carries a typed line to the callback of one command. The line is split into words in a buffer
 * local to cli_run_command, and the positions of the "|" words go into a list ended by 0 that is
 * handed down unchanged. cli_find_command then descends one tree level per word until it meets a
 * node without children, and runCallback puts the output filters around that node's callback. The
 * words point into the local buffer, so they last only until cli_run_command returns.
 */
#include "cli_dispatch.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "FilteredStdout.h"
#include "RegisteredSecret.h"
#include "cli_command_tree.h"
#include "cli_filters.h"
#include "cli_help.h"
#include "cli_output.h"
#include "cli_shell.h"

namespace {

bool isBlank(char c)
{
    return isspace(static_cast<unsigned char>(c));
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// Both ends may be the same byte, so "?" alone counts, while "sh?" does not.
bool isHelpRequest(const char* word)
{
    const size_t length = strlen(word);
    return length > 0 && word[0] == '?' && word[length - 1] == '?';
}

// Two comparisons make a match: the first demands at least `unique_len` characters, the second
// that nothing typed departs from the name. With "show" at 3, "sh" fails the first, "sho" passes
// both and "shoe" fails the second. Case is ignored.
cli_command* matchNode(cli_def* cli, cli_command* nodes, const char* word)
{
    const size_t typed = strlen(word);
    for (cli_command* node = nodes; node; node = node->next) {
        const char* name = node->command.c_str();
        if (node->privilege > cli->privilege ||
            strncasecmp(name, word, size_t(node->unique_len)) != 0 ||
            strncasecmp(name, word, typed) != 0) {
            continue;
        }
        // From a mode above MODE_CONFIG a configuration command can be typed directly: the shell
        // is put back into configuration mode first, and the test below reads the mode again.
        if (cli->mode > MODE_CONFIG && node->mode == MODE_CONFIG) {
            cli_set_configmode(cli, MODE_CONFIG, "(config)");
        }
        if (node->mode == cli->mode || node->mode == MODE_ANY) {
            return node;
        }
    }
    return nullptr;
}

int runCallback(cli_def* cli, cli_command* node, int num_words, char** words, int start_word,
                int* filters, int commandWords)
{
    int result = CLI_ERROR;
    const cli_filter_setup setup = cli_setup_filters(cli, num_words, words, filters);
    bool ran = false;
    if (setup == FILTERS_READY) {
        // Ends with this block, before cli_release_filters reports on the filters and destroys
        // them.
        std::optional<FilteredStdout> filtered;
        if (!cli->filters.empty()) {
            filtered.emplace(cli);
        }
        if (!filtered || filtered->ready()) {
            // The callback gets only the words between its own and the first "|". For "show
            // version brief | count", with "version" the last node, `start_word` is 1 and
            // `commandWords` 3, so it gets one argument, "brief".
            result = node->callback(cli, cli_command_name(cli, node), words + start_word + 1,
                                    commandWords - start_word - 1);
            ran = true;
        } else {
            cli_error(cli, "Cannot filter the output");
        }
    } else if (setup == FILTERS_HELP_SHOWN) {
        result = CLI_OK;
    }
    // Reached on every outcome, since a set-up that failed midway may have left filters behind;
    // they report only when the callback ran.
    cli_release_filters(cli, ran);
    return result;
}

}  // namespace

size_t cli_words_size(const char* line)
{
    // Each word takes at least one byte of the line for its own bytes and its null byte.
    return 2 * strlen(line) + 1;
}

int cli_parse_line(const char* line, char* words[], int max_words, char* text)
{
    int count = 0;
    const char* p = line;
    // One entry stays free for the closing null; words beyond the limit are dropped without a
    // message.
    while (*p && count < max_words - 1) {
        if (isBlank(*p)) {
            ++p;
            continue;
        }
        const char* start = p;
        size_t length = 0;
        if (isQuote(*p)) {
            const char quote = *p++;
            start = p;
            // A quote left open takes the rest of the line. A quoted word may be empty, and still
            // counts as a word.
            while (*p && *p != quote) {
                ++p;
            }
            length = size_t(p - start);
            if (*p) {
                ++p;
            }
        } else if (*p == '|') {
            length = 1;
            ++p;
        } else {
            while (*p && !isBlank(*p) && *p != '|' && !isQuote(*p)) {
                ++p;
            }
            // A quote inside an unquoted word starts a quoted word; what came before is dropped.
            if (isQuote(*p)) {
                continue;
            }
            length = size_t(p - start);
        }
        memcpy(text, start, length);
        text[length] = '\0';
        words[count++] = text;
        text += length + 1;
    }
    words[count] = nullptr;
    return count;
}

int cli_run_command(cli_def* cli, const char* line)
{
    if (!cli || !line) {
        return CLI_OK;
    }
    while (isBlank(*line)) {
        ++line;
    }
    if (!*line) {
        return CLI_OK;
    }
    // The words may carry a secret: held while the command runs, wiped once it has returned.
    std::vector<char> text(cli_words_size(line));
    // Declared after `text`, so it is destroyed first and wipes the bytes while the vector still
    // owns them.
    const RegisteredSecret textHeld(text.data(), text.size());
    char* words[MAX_WORDS];
    const int count = cli_parse_line(line, words, MAX_WORDS, text.data());
    // A "|" first on the line leaves no command word; it fails as a command, not a filter.
    int filters[MAX_WORDS] = {};
    int filterCount = 0;
    // Starting at 1 keeps 0 free to end the list, and as `count` is at most MAX_WORDS - 1, a zero
    // entry is left after the last position.
    for (int i = 1; i < count; ++i) {
        if (words[i][0] == '|') {
            filters[filterCount++] = i;
        }
    }
    const int result = count > 0 ? cli_find_command(cli, cli->commands, count, words, 0, filters)
                                 : CLI_OK;
    // A failed command must not end the shell, so every result but CLI_QUIT becomes CLI_OK.
    return result == CLI_QUIT ? CLI_QUIT : CLI_OK;
}

int cli_find_command(cli_def* cli, cli_command* nodes, int num_words, char** words,
                     int start_word, int* filters)
{
    const int commandWords = filters[0] ? filters[0] : num_words;
    if (start_word < 0 || start_word >= commandWords) {
        return CLI_ERROR;
    }
    const char* word = words[start_word];
    if (isHelpRequest(word)) {
        return cli_show_level_help(cli, nodes, word);
    }
    cli_command* node = matchNode(cli, nodes, word);
    if (!node) {
        cli_error(cli, "Invalid %s \"%s\"", start_word > 0 ? "argument" : "command", word);
        return CLI_ERROR;
    }
    // A node with children only leads further down: its own callback, if it has one, is not called
    // from here.
    if (node->children) {
        if (start_word == commandWords - 1) {
            cli_error(cli, "Incomplete command");
            return CLI_ERROR;
        }
        return cli_find_command(cli, node->children, num_words, words, start_word + 1, filters);
    }
    if (!node->callback) {
        cli_error(cli, "No callback for \"%s\"", cli_command_name(cli, node));
        return CLI_ERROR;
    }
    return runCallback(cli, node, num_words, words, start_word, filters, commandWords);
}
