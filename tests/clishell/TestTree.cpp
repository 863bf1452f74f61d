/*
 * Builds the command trees that shell tests drive, from callbacks whose output shows which command
 * ran and with which words. registerTestTree gives the engine its host name, help notes and
 * overlong-line report, then registers the words through add, a parent before its children because
 * each child needs the parent's pointer. The flood and paged trees call it first and append their
 * own commands. Callbacks answer through cli_print or, where the output has to bypass the filters,
 * through printf. The expected prompt, notes and listing stand beside the tree and have to change
 * together with it.
 */
#include "TestTree.h"

#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

// A comma goes before each word but the first, so "a" and "b" give "a,b" and no arguments give an
// empty text.
std::string joined(char** argv, int argc)
{
    std::string text;
    for (int i = 0; i < argc; ++i) {
        text += (i ? "," : "") + std::string(argv[i]);
    }
    return text;
}

int record(cli_def* cli, char* command, char** argv, int argc)
{
    cli_print(cli, "%s(%s)", command, joined(argv, argc).c_str());
    return CLI_OK;
}

int recordSecret(cli_def* cli, char* command, char** argv, int argc)
{
    if (argc > 0) {
        // The words after the command are the secret itself, so the line stays out of the history;
        // without arguments there is nothing to hide.
        cli_omit_from_history(cli);
    }
    return record(cli, command, argv, argc);
}

int sampleLines(cli_def* cli, char*, char**, int)
{
    // One print carries all the lines, among them an empty one, one of blanks alone, "beta" and
    // "Beta" differing in case, and an "-i" that looks like an option.
    cli_print(cli, "alpha one\nbeta two\n\n   \ngamma three\nBeta four\nopt -i here\ndelta five");
    return CLI_OK;
}

int bye(cli_def*, char*, char**, int)
{
    return CLI_QUIT;
}

int raiseAlarm(cli_def* cli, char* command, char** argv, int argc)
{
    // raise returns only after a handler installed for the signal has run, so the recorded line
    // follows whatever the handler did.
    raise(SIGALRM);
    return record(cli, command, argv, argc);
}

// Like the program's own commands: straight to standard output, past the filters.
int printDirect(cli_def*, char*, char** argv, int argc)
{
    printf("said %s\n", argc > 0 ? argv[0] : "");
    return CLI_OK;
}

// Many numbered lines, more than a pipe holds, and an unfinished last one.
int flood(cli_def*, char*, char** argv, int argc)
{
    // atoi gives 0 for a word that is no number, and then "end" is all that is printed.
    const int rows = argc > 0 ? atoi(argv[0]) : 0;
    for (int row = 1; row <= rows; ++row) {
        printf("row %d\n", row);
    }
    printf("end");
    return CLI_OK;
}

// The idle alarm's seconds left, rounded up: one armed a moment ago shows the whole span it
// was armed for, read without disturbing it.
int showTimer(cli_def* cli, char*, char**, int)
{
    struct itimerval left {};
    if (getitimer(ITIMER_REAL, &left) != 0) {
        return CLI_ERROR;
    }
    // With 299 s and 999990 us left this gives 300. An armed timer with less than a second left
    // gives 1, so 0 stands for a disarmed timer alone.
    const long seconds = left.it_value.tv_sec + (left.it_value.tv_usec > 0 ? 1 : 0);
    if (seconds == 0) {
        cli_print(cli, "timer(off)");
    } else {
        cli_print(cli, "timer(%ld)", seconds);
    }
    return CLI_OK;
}

// Indexed by the SecretLineEnd value, so the texts must keep the order of its enumerators.
const char* const SECRET_LINE_ENDS[] = {"entered", "interrupted", "ended"};

// Prompts for a secret line of at most 8 characters and prints how it ended and what it held.
int readSecret(cli_def* cli, char*, char**, int)
{
    // Eight characters and the terminating zero.
    char secret[9];
    const SecretLineEnd end = cli_read_secret_line("Secret: ", secret, sizeof secret);
    cli_print(cli, "secret(%s:%s)", SECRET_LINE_ENDS[end], secret);
    return CLI_OK;
}

const char* const ANSWER_LINE_ENDS[] = {"entered", "refused", "ended"};

// Asks a question and prints how the answer ended and what it was.
int readAnswer(cli_def* cli, char*, char**, int)
{
    std::string answer;
    const AnswerLineEnd end = cli_read_answer_line(cli, "Answer: ", answer);
    cli_print(cli, "answer(%s:%s)", ANSWER_LINE_ENDS[end], answer.c_str());
    return CLI_OK;
}

void reportOverlongLine(int kept)
{
    fprintf(stderr, "overlong(%d)\n", kept);
}

cli_command* add(cli_def* cli, cli_command* parent, const char* word, cli_callback callback,
                 const char* help)
{
    return cli_register_command(cli, parent, word, callback, PRIVILEGE_UNPRIVILEGED, MODE_EXEC,
                                help);
}

}  // namespace

// A const at namespace scope is private to its source file unless an extern declaration came
// first, so the header has to stay included above for the tests to link to these texts.
const char* const PROMPT = "\r\nT> ";

const char* const TEST_TREE_NOTES_SHOWN = "\r\nNote 1: first.\r\nNote 2: second.\r\n";

// Differs from the registered help on purpose: two blanks in a row come out as one, long help is
// wrapped, and hidden words and bare containers have no line of their own.
const char* const TEST_TREE_LISTING =
    "  help                      Show available commands\r\n"
    "  quit                      Disconnect\r\n"
    "  history                   Show a list of previously run commands\r\n"
    "  show version              Display version.\r\n"
    "  show device               Display the device.\r\n"
    "  set password              Change password.\r\n"
    "  set isi                   Set Input Stream Identifier (ISI) value. *See Note 4\r\n"
    "                            below.\r\n"
    "  update firmware           Update firmware.\r\n"
    "  login                     Connect and log in.\r\n"
    "  list                      List everything.\r\n"
    "  save                      Save to a file. save <file-name>\r\n"
    "  echo                      Print the words.\r\n"
    "  cam watchdog              Set the watchdog interval in seconds. This help text\r\n"
    "                            is long enough to wrap onto a second line of the\r\n"
    "                            listing.\r\n"
    "  lines                     Print sample lines.\r\n"
    "  bye                       Leave the shell.\r\n"
    "  alarm                     Raise the idle alarm.\r\n";

void registerTestTree(cli_def* cli)
{
    cli_set_hostname(cli, "T");
    cli_set_help_notes(cli, "\nNote 1: first.\nNote 2: second.");
    cli_set_overlong_line_report(cli, reportOverlongLine);
    cli_command* show = add(cli, nullptr, "show", nullptr, nullptr);
    add(cli, show, "version", record, "Display version.");
    add(cli, show, "device", record, "Display the device.");
    cli_command* set = add(cli, nullptr, "set", nullptr, nullptr);
    add(cli, set, "password", recordSecret, "Change password.");
    add(cli, set, "isi", record, "Set Input Stream Identifier (ISI) value.  *See Note 4 below.");
    cli_command* update = add(cli, nullptr, "update", nullptr, nullptr);
    add(cli, nullptr, "server", nullptr, nullptr);
    add(cli, nullptr, "login", record, "Connect and log in.");
    cli_hide_from_help(add(cli, nullptr, "li", record, "Connect and log in."));
    add(cli, nullptr, "list", record, "List everything.");
    add(cli, nullptr, "save", record, "Save to a file.  save <file-name>");
    add(cli, nullptr, "echo", record, "Print the words.");
    cli_command* cam = add(cli, nullptr, "cam", nullptr, nullptr);
    add(cli, cam, "watchdog", record,
        "Set the watchdog interval in seconds. This help text is long enough to wrap onto a "
        "second line of the listing.");
    add(cli, nullptr, "lines", sampleLines, "Print sample lines.");
    add(cli, nullptr, "bye", bye, "Leave the shell.");
    add(cli, nullptr, "alarm", raiseAlarm, "Raise the idle alarm.");
    cli_hide_from_help(add(cli, nullptr, "printf", printDirect, "Print with printf."));
    cli_hide_from_help(add(cli, nullptr, "timer", showTimer, "Show the idle timer."));
    cli_hide_from_help(add(cli, nullptr, "readsecret", readSecret, "Read a secret line."));
    cli_hide_from_help(add(cli, nullptr, "readanswer", readAnswer, "Read an answer line."));
    // Has to stay the last registration here, long after "update" itself, for the recomputing of
    // prefixes that the header describes.
    add(cli, update, "firmware", record, "Update firmware.");
}

void registerFloodTree(cli_def* cli)
{
    registerTestTree(cli);
    add(cli, nullptr, "flood", flood, "Print many lines.");
}

void registerPagedTree(cli_def* cli)
{
    registerTestTree(cli);
    add(cli, nullptr, "zmore", record, "More.");
    add(cli, nullptr, "zlast", record, "Last.");
}
