// The shell engine's handling of typed text: each input line run as a command line against a
// tree shaped like the program's (prefixes, containers, hidden forms, filters after "|"), and
// every byte fed as a key to the line editor.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "LineEditor.h"
#include "clishell/TestTree.h"
#include "clishell.h"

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
    {
        LineEditor editor(cli);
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
    return 0;
}
