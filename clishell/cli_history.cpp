/*
 * Keeps a bounded list of entered lines, oldest in slot 0, and lets a caller browse it in a ring.
 * The browsing position belongs to the caller; adding a line does not adjust it.
 */
#include "cli_history.h"

#include <algorithm>

#include "cli_output.h"

namespace {

// With nothing stored, the position keeps moving but stays near the slots.
const std::string* noLine(int& position)
{
    position = std::clamp(position, -1, MAX_HISTORY);
    return nullptr;
}

}  // namespace

int cli_add_history(cli_def* cli, const char* line)
{
    if (!cli || !line) {
        return CLI_ERROR;
    }
    if (cli->history.size() >= size_t(MAX_HISTORY)) {
        // Dropping the oldest moves every remaining line down one slot, so listed numbers shift
        // once the history is full.
        cli->history.pop_front();
    }
    cli->history.emplace_back(line);
    return CLI_OK;
}

int cli_int_history(cli_def* cli, char*, char**, int)
{
    cli_error(cli, "\nCommand history:");
    for (size_t slot = 0; slot < cli->history.size(); ++slot) {
        cli_error(cli, "%3zu. %s", slot, cli->history[slot].c_str());
    }
    return CLI_OK;
}

void cli_omit_from_history(cli_def* cli)
{
    if (cli) {
        cli->omit_line_from_history = true;
    }
}

const std::string* cli_history_back(cli_def* cli, int& position)
{
    const int stored = static_cast<int>(cli->history.size());
    if (stored == 0) {
        return noLine(--position);
    }
    // With 3 lines stored, position 0 steps to -1 and wraps to 2, so the first step back shows the
    // newest line.
    if (--position < 0 || position >= stored) {
        position = stored - 1;
    }
    return &cli->history[size_t(position)];
}

const std::string* cli_history_forward(cli_def* cli, int& position)
{
    const int stored = static_cast<int>(cli->history.size());
    if (stored == 0) {
        return noLine(++position);
    }
    // With 3 lines stored, position 2 steps to 3 and wraps to 0.
    if (++position < 0 || position >= stored) {
        position = 0;
    }
    return &cli->history[size_t(position)];
}
