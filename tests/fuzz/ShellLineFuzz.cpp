// The shell engine's handling of typed text: each input line run as a command line against a
// tree shaped like the program's (prefixes, containers, hidden forms, filters after "|"), every
// byte fed as a key to the line editor (counting bytes, and UTF-8 characters), and the bytes
// read as answers to secret-line prompts.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "LineEditor.h"
#include "clishell/TestTree.h"
#include "clishell.h"

namespace {

// Less than a pipe holds, so that it is written whole before it is read; more than a line takes.
const size_t PIPED_BYTES = 16384;

// The bytes on standard input, as a pipe, answer prompts until they run out.
void answerSecretPrompts(const uint8_t* data, size_t size) {
    int ends[2];
    if (pipe(ends) != 0) {
        return;
    }
    const ssize_t written = write(ends[1], data, std::min(size, PIPED_BYTES));
    (void)written;
    close(ends[1]);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    clearerr(stdin);
    char secret[16];
    while (cli_read_secret_line("", secret, sizeof secret) == SECRET_ENTERED) {
    }
    // Back to no input, as a help pause expects.
    if (freopen("/dev/null", "r", stdin) == nullptr) {
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = freopen("/dev/null", "r", stdin) != nullptr;  // a help pause reads no key
    (void)quiet;
    cli_def* cli = cli_init();
    registerTestTree(cli);
    FILE* sink = fopen("/dev/null", "w");
    cli->client = sink;
    for (const std::string& line : fuzzWords(data, size)) {
        cli_run_command(cli, line.c_str());
    }
    // As on a terminal without IUTF8 and on one with it, where a character may be several bytes.
    for (bool utf8 : {false, true}) {
        LineEditor editor(cli, utf8);
        editor.begin("");
        for (size_t i = 0; i < size; ++i) {
            if (editor.handleKey(data[i])) {
                editor.begin(editor.line().substr(0, 20));
            }
        }
    }
    cli->client = nullptr;
    fclose(sink);
    cli_done(cli);
    answerSecretPrompts(data, size);
    return 0;
}
