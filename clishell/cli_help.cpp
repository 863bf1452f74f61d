/*
 * Prints the command tree as indented, word-wrapped text and answers the "?" request. A
 * depth-first walk shares one running count through its recursion, so pauses fall across the whole
 * listing and do not restart at each level. Lines go out through cli_error, so output filters do
 * not apply to them.
 */
#include "cli_help.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "cli_command_tree.h"
#include "cli_input.h"
#include "cli_output.h"

namespace {

const size_t HELP_COLUMNS = 80;
const size_t NAME_INDENT = 2;
const size_t NAME_WIDTH = 25;
const size_t CONTINUATION_INDENT = NAME_INDENT + NAME_WIDTH;
const int ENTRIES_PER_PAGE = 18;
const size_t LONG_HELP = 40;

bool available(const cli_def* cli, const cli_command* node)
{
    return node->privilege <= cli->privilege && (node->mode == cli->mode || node->mode == MODE_ANY);
}

// A node without a callback is not listed itself, but listNodes still walks its children.
bool listed(const cli_def* cli, const cli_command* node)
{
    return !node->command.empty() && node->callback && available(cli, node) &&
           !node->hidden_from_help;
}

std::string padded(std::string text, size_t width)
{
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

void printEntry(cli_def* cli, cli_command* node)
{
    const std::string indent(CONTINUATION_INDENT, ' ');
    std::string line = std::string(NAME_INDENT, ' ') + padded(cli_command_name(cli, node), NAME_WIDTH);
    const std::string& help = node->help;
    size_t start = 0;
    while ((start = help.find_first_not_of(' ', start)) != std::string::npos) {
        // The last word has no space after it: find gives npos, min turns that into the text's
        // size, and the next search ends the loop. Runs of spaces shrink to one.
        const size_t end = std::min(help.find(' ', start), help.size());
        const std::string word = help.substr(start, end - start);
        // A continuation line starts with 27 spaces, so a word of up to 52 characters still fits:
        // 27 + 1 + 52 = 80.
        start = end;
        // A word too long for any line stands alone rather than leaving an empty line.
        if (line != indent && line.size() + word.size() + 1 > HELP_COLUMNS) {
            cli_error(cli, "%s", line.c_str());
            line = indent;
        }
        line += ' ';
        line += word;
    }
    cli_error(cli, "%s", padded(line, CONTINUATION_INDENT).c_str());
}

void waitForKey(cli_def* cli)
{
    cli_error(cli, "-- More --");
    if (cli->client) {
        fflush(cli->client);
    }
    // The key itself is ignored. At the end of input EOF comes back at once, and the listing runs
    // on without waiting.
    cli_read_key();
}

void listNodes(cli_def* cli, cli_command* nodes, int& lineCount)
{
    for (cli_command* node = nodes; node; node = node->next) {
        if (listed(cli, node)) {
            if (!node->help.empty()) {
                printEntry(cli, node);
            }
            lineCount += node->help.size() > LONG_HELP ? 2 : 1;
            // With short help texts the count passes 18 at the nineteenth entry, and the pause
            // follows it.
            if (lineCount > ENTRIES_PER_PAGE) {
                lineCount = 0;
                waitForKey(cli);
            }
        }
        listNodes(cli, node->children, lineCount);
    }
}

}  // namespace

int cli_show_help(cli_def* cli, cli_command* nodes)
{
    int lineCount = 0;
    listNodes(cli, nodes, lineCount);
    return CLI_OK;
}

int cli_show_level_help(cli_def* cli, cli_command* nodes, const char* word)
{
    cli_error(cli, "\nCommands available:");
    cli_show_help(cli, cli->commands);
    // For "sh?" this is 2, so "sh" is compared; for "?" alone it is 0, which matches every name.
    // The word must hold at least one character.
    const size_t typed = strlen(word) - 1;
    for (cli_command* node = nodes; node; node = node->next) {
        // Unlike the full listing, this also shows nodes that only have children, and does not
        // look at hidden_from_help.
        if ((node->callback || node->children) && available(cli, node) &&
            strncasecmp(node->command.c_str(), word, typed) == 0) {
            cli_error(cli, "  %-20s %s", node->command.c_str(), node->help.c_str());
        }
    }
    return CLI_OK;
}
