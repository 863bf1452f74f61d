#ifndef CLI_TYPES_H
#define CLI_TYPES_H

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct cli_def;

// A command's callback: the shell, the command's full name, the words typed after the
// command's last word (ended by a null entry) and how many of them stand before the first
// "|". A result of CLI_QUIT ends the shell; other results are not passed on.
typedef int (*cli_callback)(cli_def* cli, char* command, char** argv, int argc);
// Says, in the program's words, that a line was refused: it was longer than the `kept` bytes
// the line editor keeps, so it is not what was typed, and it was not used.
typedef void (*cli_overlong_line_report)(int kept);

const int CLI_OK = 0;
const int CLI_ERROR = -1;
const int CLI_QUIT = -2;

const int PRIVILEGE_UNPRIVILEGED = 0;
const int PRIVILEGE_PRIVILEGED = 15;

const int MODE_ANY = -1;
const int MODE_EXEC = 0;
const int MODE_CONFIG = 1;

const int MAX_HISTORY = 256;
const int MAX_WORDS = 128;  // size of a word array: at most MAX_WORDS - 1 words and a null end

// One node of the command tree; siblings are chained by `next` in registration order.
struct cli_command {
    std::string command;
    cli_callback callback = nullptr;
    int unique_len = 1;  // leading characters a typed word needs to select this node
    std::string help;
    int privilege = PRIVILEGE_UNPRIVILEGED;
    int mode = MODE_EXEC;
    bool hidden_from_help = false;
    cli_command* next = nullptr;
    cli_command* children = nullptr;
    cli_command* parent = nullptr;
};

// One output filter of the chain that is active while one command runs.
struct cli_filter {
    virtual ~cli_filter() = default;
    // Answers whether the line is to be printed; a filter may also just take note of it.
    virtual bool passes(const char* line) = 0;
    // Called once when the command has run, before the filter is released.
    virtual void report(cli_def*) {}
};

struct cli_def {
    cli_command* commands = nullptr;  // first top-level node
    std::string banner;               // empty: none
    std::string help_notes;           // printed after the "help" listing; empty: none
    std::deque<std::string> history;  // oldest first, at most MAX_HISTORY lines
    bool showprompt = false;
    std::string promptchar;
    std::string hostname;             // empty: none
    std::string modestring;           // empty: none
    int privilege = PRIVILEGE_UNPRIVILEGED;
    int mode = MODE_EXEC;
    std::vector<std::unique_ptr<cli_filter>> filters;
    FILE* client = nullptr;           // where the engine prints; none outside the loop
    bool stdout_filtered = false;     // standard output runs through the filters (FilteredStdout)
    bool omit_line_from_history = false;
    int output_errno = 0;             // why standard output could not be written (cli_loop)
    cli_overlong_line_report overlong_line_report = nullptr;  // none: the bell alone says it
};

#endif
