/*
 * Formats printf-style text and writes it line by line to the session's client. Both entry points
 * build the complete text before splitting it, and differ only in whether the filters may hold a
 * line back.
 */
#include "cli_output.h"

#include <cstdarg>

#include "cli_filters.h"

namespace {

std::string formatText(const char* format, va_list args)
{
    // Measuring uses up a va_list, so it works on a copy and leaves args for the real formatting.
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        return std::string();
    }
    // vsnprintf also writes a final null: "abc" needs 4 bytes, and the resize then cuts the string
    // back to 3.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

void printLines(cli_def* cli, const std::string& text, bool filtered)
{
    if (!cli || !cli->client) {
        return;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        // On a filtered standard output the lines meet the filters there, once.
        const bool filterHere = filtered && !(cli->stdout_filtered && cli->client == stdout);
        // The filters are called only when they apply here: a counting filter would count a line
        // twice if it met it twice.
        if (!filterHere || cli_filters_pass(cli, line.c_str())) {
            fwrite(line.data(), 1, line.size(), cli->client);
            fputs("\r\n", cli->client);
        }
        // Tested after printing, so an empty text still gives one empty line.
        if (end == std::string::npos) {
            return;
        }
        start = end + 1;
    }
}

}  // namespace

void cli_error(cli_def* cli, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    printLines(cli, text, false);
}

void cli_print(cli_def* cli, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    printLines(cli, text, true);
}
